'use strict';

// A queue full: the task is refused, not queued.
class QueueFull extends Error {
    constructor(what) {
        super(`too many ${what} are waiting`);
        this.queueFull = true;
    }
}

// The client that asked for the task went away before it started.
class ClientGone extends Error {
    constructor() {
        super('the client went away before its turn');
        this.gone = true;
    }
}

// Runs at most `limit` tasks at once, taking turns between the ones waiting: they wait in lanes
// named by two keys, an outer one (a hub) and an inner one (a document). The outer key served
// longest ago (or never) goes next, and within it the inner key served longest ago, so one hub's
// many documents (or one document's many pages) do not keep another hub's waiting, even behind
// the one of its tasks that runs; within a lane tasks start in the order they came. At most
// outerLimit tasks wait for one outer key, laneLimit in one lane and totalLimit in all: past any,
// a task is refused (QueueFull). A task whose signal aborts before it starts is dropped
// (ClientGone).
class FairQueue {
    constructor(what, limit) {
        this.what = what;
        this.limit = limit;
        this.outerLimit = Infinity;
        this.laneLimit = Infinity;
        this.totalLimit = Infinity;
        // outer key -> Map(inner key -> [entries]).
        this.lanes = new Map();
        // When each key was last served (a turn number), and how many of its tasks run: kept
        // while the key has tasks waiting or running.
        this.turns = 0;
        this.keys = new Map();
        this.waiting = 0;
        this.running = 0;
        this.peak = 0;
    }

    // task(): a promise. Returns {done (settles as the task does), drop(error) (takes the task out
    // of the queue before it starts; whether it did)}.
    add(outerKey, innerKey, task, signal = null) {
        const entry = { task, outerKey, innerKey };
        const done = new Promise((resolve, reject) => Object.assign(entry, { resolve, reject }));
        const inner = this.lanes.get(outerKey);
        const lane = inner && inner.get(innerKey);
        const outerWaiting = inner ? [...inner.values()].reduce((sum, each) => sum + each.length, 0) : 0;
        if ((lane ? lane.length : 0) >= this.laneLimit || outerWaiting >= this.outerLimit || this.waiting >= this.totalLimit) {
            entry.reject(new QueueFull(this.what));
            return { done, drop: () => false };
        }
        if (signal && signal.aborted) {
            entry.reject(new ClientGone());
            return { done, drop: () => false };
        }
        if (!inner)
            this.lanes.set(outerKey, new Map([[innerKey, [entry]]]));
        else if (!lane)
            inner.set(innerKey, [entry]);
        else
            lane.push(entry);
        this.waiting += 1;
        if (signal) {
            const gone = () => this.drop(entry, new ClientGone());
            signal.addEventListener('abort', gone, { once: true });
            entry.forget = () => signal.removeEventListener('abort', gone);
        }
        this.pump();
        return { done, drop: (error) => this.drop(entry, error) };
    }

    drop(entry, error) {
        const lane = this.lanes.get(entry.outerKey)?.get(entry.innerKey);
        const index = lane ? lane.indexOf(entry) : -1;
        if (index < 0)
            return false;
        lane.splice(index, 1);
        this.tidy(entry.outerKey, entry.innerKey);
        this.waiting -= 1;
        if (entry.forget)
            entry.forget();
        entry.reject(error);
        return true;
    }

    // Forgets a lane left empty, and the turns of keys with nothing waiting or running.
    tidy(outerKey, innerKey) {
        const inner = this.lanes.get(outerKey);
        if (inner && inner.get(innerKey) && inner.get(innerKey).length === 0)
            inner.delete(innerKey);
        if (inner && inner.size === 0)
            this.lanes.delete(outerKey);
        for (const [key, waiting] of [[laneKey(outerKey), this.lanes.has(outerKey)],
            [laneKey(outerKey, innerKey), !!this.lanes.get(outerKey)?.has(innerKey)]]) {
            const known = this.keys.get(key);
            if (known && known.running === 0 && !waiting)
                this.keys.delete(key);
        }
    }

    // The key of those given that was served longest ago (never: first), the first given on a tie.
    leastServed(candidates, keyOf) {
        let best = null;
        let bestTurn = Infinity;
        for (const candidate of candidates) {
            const known = this.keys.get(keyOf(candidate));
            const turn = known ? known.turn : -1;
            if (turn < bestTurn) {
                best = candidate;
                bestTurn = turn;
            }
        }
        return best;
    }

    // The next task, whose keys are then served now.
    next() {
        const outerKey = this.leastServed(this.lanes.keys(), (key) => laneKey(key));
        const inner = this.lanes.get(outerKey);
        const innerKey = this.leastServed(inner.keys(), (key) => laneKey(outerKey, key));
        const entry = inner.get(innerKey).shift();
        this.waiting -= 1;
        this.turns += 1;
        for (const key of [laneKey(outerKey), laneKey(outerKey, innerKey)]) {
            const known = this.keys.get(key) || { turn: 0, running: 0 };
            known.turn = this.turns;
            known.running += 1;
            this.keys.set(key, known);
        }
        this.tidy(outerKey, innerKey);
        return entry;
    }

    // A task of those keys ended.
    ended(outerKey, innerKey) {
        for (const key of [laneKey(outerKey), laneKey(outerKey, innerKey)])
            this.keys.get(key).running -= 1;
        this.tidy(outerKey, innerKey);
    }

    pump() {
        while (this.running < this.limit && this.waiting > 0) {
            const entry = this.next();
            if (entry.forget)
                entry.forget();
            this.running += 1;
            this.peak = Math.max(this.peak, this.running);
            Promise.resolve().then(entry.task).then(entry.resolve, entry.reject).finally(() => {
                this.running -= 1;
                this.ended(entry.outerKey, entry.innerKey);
                this.pump();
            });
        }
    }
}

function laneKey(outerKey, innerKey) {
    return innerKey === undefined ? JSON.stringify([outerKey]) : JSON.stringify([outerKey, innerKey]);
}

module.exports = { FairQueue, QueueFull, ClientGone };
