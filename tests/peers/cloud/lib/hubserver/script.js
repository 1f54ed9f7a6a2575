'use strict';

// Scripted answers per request element: the first rule for the element applies, `times` times
// (every time when absent). A rule may set: status, hubJid, hubInfo {id, name}, workspaceId,
// presence [{id, name}], error {type, condition, code, withElement}, delayMs, silent, wrongId,
// type (the answer's IQ type), from (the answer's sender, inside the component's domain).
class HubScript {
    constructor() {
        this.rules = [];
    }

    add(rule) {
        this.rules.push(Object.assign({}, rule));
    }

    clear() {
        this.rules = [];
    }

    take(element) {
        const index = this.rules.findIndex((rule) => rule.element === element);
        if (index < 0) return null;
        const rule = this.rules[index];
        if (rule.times !== undefined) {
            rule.times -= 1;
            if (rule.times <= 0) this.rules.splice(index, 1);
        }
        return rule;
    }
}

module.exports = { HubScript };
