'use strict';

// Every request the stand-in receives, in arrival order, as the tests read them back.
class Recorder {
    constructor() {
        this.entries = [];
        this.sequence = 0;
    }

    add(entry) {
        this.sequence += 1;
        this.entries.push({ seq: this.sequence, ...entry });
    }

    list() {
        return this.entries;
    }

    clear() {
        this.entries = [];
    }
}

// The form a recorded request takes: raw header pairs in the order received, the body as
// base64 (it may be binary) and, for convenience, as text when it is valid UTF-8.
function describe(req, body, listener) {
    const headers = [];
    for (let i = 0; i < req.rawHeaders.length; i += 2)
        headers.push([req.rawHeaders[i], req.rawHeaders[i + 1]]);
    let clientCertificate = null;
    if (typeof req.socket.getPeerCertificate === 'function') {
        const peer = req.socket.getPeerCertificate();
        if (peer && peer.subject)
            clientCertificate = peer.subject.CN || '';
    }
    return {
        listener,
        method: req.method,
        path: req.url,
        headers,
        body: body.toString('base64'),
        bodyLength: body.length,
        clientCertificate,
    };
}

module.exports = { Recorder, describe };
