'use strict';

const crypto = require('crypto');
const fs = require('fs');
const { boundaryOf, parseMultipart, describePart } = require('./multipart');
const { DEFAULT_LIMITS } = require('./limits');

// A kept body above this size is recorded by its length and digest only.
const RECORDED_BODY_LIMIT = 1024 * 1024;
// Headers that carry a credential: recorded by their digest, never as sent.
const SECRET_HEADERS = new Set(['x-api-token', 'authorization', 'proxy-authorization']);

// The recorded form of a secret: "sha256:<hex>" of its bytes (empty stays empty), so that a test
// can tell which token a request carried without the record showing it. A header's value comes as
// one character a byte (latin1), a JSON text's as UTF-8.
function secretDigest(value, encoding = 'latin1') {
    return value === '' ? '' : `sha256:${crypto.createHash('sha256').update(Buffer.from(value, encoding)).digest('hex')}`;
}

// A sign-in's body as recorded: its JSON with the password by its digest (null when it is no JSON
// object), so that the record tells who signed in, not with what.
function signInBody(body) {
    let value;
    try {
        value = JSON.parse(body.toString('utf8'));
    } catch (e) {
        return null;
    }
    if (!value || typeof value !== 'object' || Array.isArray(value))
        return null;
    if (value.password !== undefined)
        value.password = typeof value.password === 'string' ? secretDigest(value.password, 'utf8') : null;
    return Buffer.from(JSON.stringify(value), 'utf8');
}

// Every request the stand-in receives, in arrival order, as the tests read them back: kept only
// when the run asks for it (keep: the tests' stand-ins; a person's local service, scripts/run,
// keeps no record), bodies only when keepBodies too: the latest recordEntries, with at most
// recordBytes of their JSON text (headers, path, kept bodies, parts) in all (limits.js); the
// oldest go first. Requests are counted (sequence) either way.
class Recorder {
    // logFile: where every entry is appended as one JSON line as well (optional, kept or not).
    // limits(): the service's bounds (limits.js) as they stand.
    constructor(logFile, { keep = false, keepBodies = false, limits = () => DEFAULT_LIMITS } = {}) {
        this.entries = [];
        this.sizes = [];
        this.bytes = 0;
        this.sequence = 0;
        this.logFile = logFile;
        this.keep = keep;
        this.keepBodies = keep && keepBodies;
        this.limits = limits;
    }

    // Counts a request and records it: entry is the recorded form (describe()), or a function
    // that makes it, called only when the entry is kept or logged.
    add(entry) {
        this.sequence += 1;
        if (!this.keep && !this.logFile)
            return;
        const recorded = { seq: this.sequence, ...(typeof entry === 'function' ? entry() : entry) };
        if (!this.keepBodies) {
            recorded.body = null;
            if (Array.isArray(recorded.parts))
                recorded.parts = recorded.parts.map((part) => ({ ...part, text: null }));
        }
        const text = JSON.stringify(recorded);
        if (this.logFile)
            fs.appendFileSync(this.logFile, text + '\n');
        if (!this.keep)
            return;
        this.entries.push(recorded);
        this.sizes.push(text.length);
        this.bytes += text.length;
        this.trim();
    }

    trim() {
        const { recordEntries, recordBytes } = this.limits();
        let drop = 0;
        while (drop < this.entries.length && (this.entries.length - drop > recordEntries || this.bytes > recordBytes))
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

// The form a recorded request takes: raw header pairs in the order received (a credential's by
// its digest), the body as base64 (it may be binary; up to RECORDED_BODY_LIMIT; a sign-in's, POST
// /login, with its password by its digest), its length and SHA-256 (of the body as sent), and the
// parts of a multipart body.
// A multipart body taken as it came (spool.js) is described from what was counted on the way.
function describe(req, body, listener, spooled = null) {
    const headers = [];
    for (let i = 0; i < req.rawHeaders.length; i += 2) {
        const name = req.rawHeaders[i];
        const value = req.rawHeaders[i + 1];
        headers.push([name, SECRET_HEADERS.has(name.toLowerCase()) ? secretDigest(value) : value]);
    }
    let clientCertificate = null;
    if (typeof req.socket.getPeerCertificate === 'function') {
        const peer = req.socket.getPeerCertificate();
        if (peer && peer.subject)
            clientCertificate = peer.subject.CN || '';
    }
    let parts = null;
    const boundary = boundaryOf(req.headers['content-type']);
    if (spooled) {
        parts = spooled.error ? { error: String(spooled.error.message) } : spooled.parts.map(describePart);
        body = spooled.raw;
    } else if (boundary) {
        try {
            parts = parseMultipart(body, boundary).map(describePart);
        } catch (e) {
            parts = { error: String(e.message) };
        }
    }
    const signIn = req.method === 'POST' && /\/login(\?|$)/.test(req.url);
    return {
        listener,
        method: req.method,
        path: req.url,
        headers,
        body: body && body.length <= RECORDED_BODY_LIMIT ? (signIn ? signInBody(body) || Buffer.alloc(0) : body).toString('base64') : null,
        bodyLength: spooled ? spooled.length : body.length,
        bodySha256: spooled ? spooled.sha256 : crypto.createHash('sha256').update(body).digest('hex'),
        parts,
        clientCertificate,
    };
}

module.exports = { Recorder, describe, secretDigest };
