'use strict';

// What the room server saw, in order: engine connections, namespace connects and disconnects,
// events, and the proxy's CONNECT requests.
class Recorder {
    constructor() {
        this.entries = [];
    }

    add(entry) {
        this.entries.push({ time: Date.now(), ...entry });
    }

    list() {
        return this.entries;
    }

    clear() {
        this.entries = [];
    }
}

module.exports = { Recorder };
