'use strict';

// How many requests of each kind ("<METHOD> <path under the API base>") are under way at once:
// from the arrival of a request's headers to the moment the server ends its answer (before any
// byte of the answer's end can reach the client, so a client that sends its next request on the
// answer is never counted twice) or to the end of its connection. The peak tells a test whether
// a client ever had two of a kind in flight.
class Concurrency {
    constructor() {
        this.kinds = new Map();
    }

    begin(kind, res) {
        const entry = this.kinds.get(kind) || { active: 0, peak: 0, total: 0 };
        entry.active += 1;
        entry.total += 1;
        entry.peak = Math.max(entry.peak, entry.active);
        this.kinds.set(kind, entry);
        let ended = false;
        const finish = () => {
            if (!ended) {
                ended = true;
                entry.active -= 1;
            }
        };
        const end = res.end;
        res.end = function (...args) {
            finish();
            return end.apply(this, args);
        };
        res.once('close', finish);
    }

    list() {
        return Object.fromEntries(this.kinds);
    }

    clear() {
        // Requests still under way are counted again from now.
        for (const [kind, entry] of this.kinds) {
            if (entry.active === 0)
                this.kinds.delete(kind);
            else
                Object.assign(entry, { peak: entry.active, total: entry.active });
        }
    }
}

module.exports = { Concurrency };
