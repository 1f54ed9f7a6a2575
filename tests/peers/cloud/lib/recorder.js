'use strict';

const crypto = require('crypto');
const fs = require('fs');
const { boundaryOf, parseMultipart, describePart } = require('./multipart');

// Bodies above this size are recorded by their length and digest only.
const RECORDED_BODY_LIMIT = 1024 * 1024;

// Every request the stand-in receives, in arrival order, as the tests read them back.
class Recorder {
    // logFile: where every entry is appended as one JSON line as well (optional).
    constructor(logFile) {
        this.entries = [];
        this.sequence = 0;
        this.logFile = logFile;
    }

    add(entry) {
        this.sequence += 1;
        const recorded = { seq: this.sequence, ...entry };
        this.entries.push(recorded);
        if (this.logFile)
            fs.appendFileSync(this.logFile, JSON.stringify(recorded) + '\n');
    }

    list() {
        return this.entries;
    }

    clear() {
        this.entries = [];
    }
}

// The form a recorded request takes: raw header pairs in the order received, the body as base64
// (it may be binary; up to RECORDED_BODY_LIMIT), its length and SHA-256, and the parts of a
// multipart body.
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
    let parts = null;
    const boundary = boundaryOf(req.headers['content-type']);
    if (boundary) {
        try {
            parts = parseMultipart(body, boundary).map(describePart);
        } catch (e) {
            parts = { error: String(e.message) };
        }
    }
    return {
        listener,
        method: req.method,
        path: req.url,
        headers,
        body: body.length <= RECORDED_BODY_LIMIT ? body.toString('base64') : null,
        bodyLength: body.length,
        bodySha256: crypto.createHash('sha256').update(body).digest('hex'),
        parts,
        clientCertificate,
    };
}

module.exports = { Recorder, describe };
