'use strict';

// What the room server saw, in order, for the tests that read it back (control "/received"):
// engine connections, namespace connects and disconnects, events, and the proxy's CONNECT
// requests. Kept only when the run asks for it (--record: the tests' servers; a person's room
// server, scripts/run, keeps nothing), and then bounded: the latest ENTRIES, at most BYTES of
// their JSON text in all; the oldest go first.
const ENTRIES = 10000;
const BYTES = 32 * 1024 * 1024;

class Recorder {
    constructor({ keep = false } = {}) {
        this.keep = keep;
        this.entries = [];
        this.sizes = [];
        this.bytes = 0;
    }

    add(entry) {
        if (!this.keep)
            return;
        const recorded = { time: Date.now(), ...entry };
        const size = JSON.stringify(recorded).length;
        this.entries.push(recorded);
        this.sizes.push(size);
        this.bytes += size;
        let drop = 0;
        while (drop < this.entries.length && (this.entries.length - drop > ENTRIES || this.bytes > BYTES))
            this.bytes -= this.sizes[drop++];
        if (drop > 0) {
            this.entries.splice(0, drop);
            this.sizes.splice(0, drop);
        }
    }

    list() {
        return this.entries;
    }

    clear() {
        this.entries = [];
        this.sizes = [];
        this.bytes = 0;
    }
}

module.exports = { Recorder };
