'use strict';

const { DEFAULT_LIMITS } = require('./limits');

// How many requests of each kind ("<METHOD> <path under the API base>") are under way at once:
// from the arrival of a request's headers to the moment the server ends its answer (before any
// byte of the answer's end can reach the client, so a client that sends its next request on the
// answer is never counted twice) or to the end of its connection. The peak tells a test whether
// a client ever had two of a kind in flight. Kept only when the run asks for it (a person's local
// service counts nothing), and bounded (limits.js): a kind's path is cut at concurrencyPathBytes,
// and past concurrencyKinds kinds those with none under way go, the longest unused first.
class Concurrency {
    // limits(): the service's bounds as they stand.
    constructor({ keep = false, limits = () => DEFAULT_LIMITS } = {}) {
        this.keep = keep;
        this.limits = limits;
        this.kinds = new Map();
    }

    begin(kind, res) {
        if (!this.keep)
            return;
        const { concurrencyKinds, concurrencyPathBytes } = this.limits();
        // A copy, cut: a slice of the request's path would hold the whole path.
        kind = Buffer.from(kind.slice(0, concurrencyPathBytes), 'utf8').toString('utf8');
        const entry = this.kinds.get(kind) || { active: 0, peak: 0, total: 0 };
        // The latest used last: the first of the map is the longest unused.
        this.kinds.delete(kind);
        this.kinds.set(kind, entry);
        for (const [other, counted] of this.kinds) {
            if (this.kinds.size <= concurrencyKinds)
                break;
            if (counted.active === 0 && other !== kind)
                this.kinds.delete(other);
        }
        entry.active += 1;
        entry.total += 1;
        entry.peak = Math.max(entry.peak, entry.active);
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
