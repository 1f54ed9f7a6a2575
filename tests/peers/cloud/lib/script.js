'use strict';

// Answers scripted by a test: each rule matches a verb and a path (relative to the API base,
// without the query) and says what to do instead of, or before, the service's own answer.
//
//   { method: "POST", path: "/login",            exact path, or
//     pathPrefix: "/sec/hub/workspaces/",         any path starting with this
//     pathSuffix: "/items/bulk",                  and (either way) ending with this
//     hub: "<hub id>",                            only requests whose API token is that hub's
//     tag: "name",                                a name to drop the rules by (DELETE /script {tag})
//     times: 1,                                   how many requests it takes (-1: all)
//     delayMs: 0,                                 wait before acting
//     answerDelayMs: 0,                           with "pass": the service makes the change at once
//                                                 and answers (and announces) it that much later
//     action: "respond" | "drop" | "stall" | "truncate" | "stream" | "pass",
//     status: 200, headers: {...}, body: "text" | json: {...} | bodyBase64: "...",
//     truncateAt: 0,
//     readBytesPerSecond: 0,                      read the request's body no faster (0: at once)
//     listener: "web" }                          rules of the plain web listener say so
//
// "drop" closes the connection without an answer once the request is read (each request that
// reaches the stand-in is recorded, so a test can count them), "stall" never answers,
// "truncate" declares the length of bodyBase64 but ends the connection after truncateAt bytes,
// "stream" sends a body of `size` bytes made as it goes (`head` text first, then a filler; with
// `contentLength` "none" no length is declared), "pass" lets the service answer after the delay.
class Script {
    constructor() {
        this.rules = [];
    }

    add(rule) {
        const times = rule.times === undefined ? 1 : rule.times;
        this.rules.push({ ...rule, times, action: rule.action || 'respond' });
    }

    // hubId: the hub whose API token the request carries ('' for none).
    take(method, path, listener, hubId = '') {
        const index = this.rules.findIndex((rule) => matches(rule, method, path, listener, hubId));
        if (index < 0)
            return null;
        const rule = this.rules[index];
        if (rule.times > 0) {
            rule.times -= 1;
            if (rule.times === 0)
                this.rules.splice(index, 1);
        }
        return rule;
    }

    // Drops every rule, or those of a tag.
    clear(tag) {
        this.rules = tag === undefined ? [] : this.rules.filter((rule) => rule.tag !== tag);
    }
}

function matches(rule, method, path, listener, hubId) {
    if ((rule.listener === 'web') !== (listener === 'web'))
        return false;
    if (rule.method && rule.method.toUpperCase() !== method.toUpperCase())
        return false;
    if (rule.path !== undefined && rule.path !== path)
        return false;
    if (rule.pathPrefix !== undefined && !path.startsWith(rule.pathPrefix))
        return false;
    if (rule.pathSuffix !== undefined && !path.endsWith(rule.pathSuffix))
        return false;
    if (rule.hub !== undefined && rule.hub !== hubId)
        return false;
    return true;
}

module.exports = { Script };
