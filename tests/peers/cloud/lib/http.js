'use strict';

// Small helpers shared by the listeners.

function readBody(req) {
    return new Promise((resolve, reject) => {
        const chunks = [];
        req.on('data', (chunk) => chunks.push(chunk));
        req.on('end', () => resolve(Buffer.concat(chunks)));
        req.on('error', reject);
    });
}

// The body as a JSON value, or undefined when it is not JSON.
function parseJson(body) {
    try {
        return JSON.parse(body.toString('utf8'));
    } catch (e) {
        return undefined;
    }
}

// Writes an answer { status, headers, json | body | bodyBase64 }.
function send(res, answer, extraHeaders = {}) {
    let payload = Buffer.alloc(0);
    const headers = { ...extraHeaders, ...(answer.headers || {}) };
    if (answer.json !== undefined) {
        payload = Buffer.from(JSON.stringify(answer.json), 'utf8');
        if (!hasHeader(headers, 'content-type'))
            headers['Content-Type'] = 'application/json';
    } else if (answer.bodyBase64 !== undefined) {
        payload = Buffer.from(answer.bodyBase64, 'base64');
    } else if (answer.body !== undefined) {
        payload = Buffer.isBuffer(answer.body) ? answer.body : Buffer.from(String(answer.body), 'utf8');
    }
    headers['Content-Length'] = String(payload.length);
    res.writeHead(answer.status, headers);
    res.end(payload);
}

// Writes an answer; one with throttleBytesPerSecond declares its whole length and then sends
// its body a slice every 100 ms at that pace, until done or the client goes away.
function sendAnswer(res, answer, extraHeaders = {}) {
    if (!answer.throttleBytesPerSecond) {
        send(res, answer, extraHeaders);
        return;
    }
    const payload = Buffer.isBuffer(answer.body) ? answer.body : Buffer.from(String(answer.body || ''), 'utf8');
    res.writeHead(answer.status, { ...extraHeaders, ...(answer.headers || {}), 'Content-Length': String(payload.length) });
    const slice = Math.max(1, Math.floor(answer.throttleBytesPerSecond / 10));
    let offset = 0;
    const timer = setInterval(() => {
        if (res.destroyed || offset >= payload.length) {
            clearInterval(timer);
            if (!res.destroyed)
                res.end();
            return;
        }
        res.write(payload.subarray(offset, offset + slice));
        offset += slice;
    }, 100);
    res.on('close', () => clearInterval(timer));
}

function hasHeader(headers, name) {
    return Object.keys(headers).some((key) => key.toLowerCase() === name);
}

module.exports = { readBody, parseJson, send, sendAnswer };
