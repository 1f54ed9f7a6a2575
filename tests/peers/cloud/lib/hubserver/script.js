'use strict';

// Scripted answers per request element: the first rule for the element applies, `times` times
// (every time when absent). A rule may set: status, hubJid, hubInfo {id, name}, workspaceId,
// presence [{id, name}], error {type, condition, code, withElement}, delayMs, silent, wrongId,
// type (the answer's IQ type), from (the answer's sender, inside the component's domain).
//
// A rule with "event" instead of "element" holds back one hub's copy of a service event:
//   { event: "item-created",          the event's element
//     hub: "<hub id>",                only that hub's copy (the other hubs hear it at once)
//     contains: "text",               only events whose XML text holds this (a shape's id)
//     holdMs: 5000,                   the longest it is held (at most HOLD_MS_MAX)
//     times: 1 }                      as for the requests' rules
// The copy held goes to the hub right after the next event the same rule matches has been sent to
// it (that later event overtakes it on that hub only), once holdMs has passed, or once its rule is
// dropped. Every rule may carry a tag, by which DELETE /script {tag} drops it (without one, every
// rule goes).
const HOLD_MS_MAX = 60000;

class HubScript {
    constructor() {
        this.rules = [];
    }

    add(rule) {
        this.rules.push(Object.assign({}, rule));
    }

    // Drops every rule, or those of a tag.
    clear(tag) {
        this.rules = tag === undefined ? [] : this.rules.filter((rule) => rule.tag !== tag);
    }

    take(element) {
        return this._take((rule) => rule.element === element);
    }

    // The rule that holds back the hub's copy of an event (its element name and XML text), or null.
    takeEvent(name, hubId, xml) {
        return this._take((rule) => matchesEvent(rule, name, hubId, xml));
    }

    _take(matches) {
        const index = this.rules.findIndex(matches);
        if (index < 0) return null;
        const rule = this.rules[index];
        if (rule.times !== undefined) {
            rule.times -= 1;
            if (rule.times <= 0) this.rules.splice(index, 1);
        }
        return rule;
    }
}

// Whether an event rule takes the hub's copy of the event.
function matchesEvent(rule, name, hubId, xml) {
    return rule.event !== undefined && rule.event === name && (rule.hub === undefined || rule.hub === hubId)
        && (rule.contains === undefined || xml.includes(String(rule.contains)));
}

// How long a rule holds an event back: its holdMs, within 0 and HOLD_MS_MAX (5 s unless given).
function holdMsOf(rule) {
    const ms = Number.isFinite(rule.holdMs) ? rule.holdMs : 5000;
    return Math.min(Math.max(ms, 0), HOLD_MS_MAX);
}

module.exports = { HubScript, matchesEvent, holdMsOf };
