'use strict';

const fs = require('fs');

// Small helpers shared by the listeners.

// A body longer than a reader's limit: the reader stops at the limit.
class BodyTooLarge extends Error {
    constructor(limit) {
        super(`the body is longer than ${limit} bytes`);
        this.tooLarge = true;
    }
}

// The whole body; with bytesPerSecond, read no faster than that (a slice every 100 ms), so that
// the client's upload takes its time. Fails when the client goes away first, and with
// BodyTooLarge once more than limit bytes have come (nothing more is read then). With a sink,
// each piece goes to sink.write(piece) as it comes, and the promise resolves with the sink.
function readBody(req, bytesPerSecond, limit = Infinity, sink = null) {
    return new Promise((resolve, reject) => {
        const chunks = [];
        let received = 0;
        let allowed = Infinity;
        let timer = null;
        if (bytesPerSecond > 0) {
            const slice = Math.max(1, Math.floor(bytesPerSecond / 10));
            allowed = slice;
            timer = setInterval(() => {
                allowed += slice;
                if (received < allowed)
                    req.resume();
            }, 100);
        }
        const stop = () => {
            if (timer)
                clearInterval(timer);
        };
        const onData = (chunk) => {
            received += chunk.length;
            if (received > limit) {
                stop();
                req.pause();
                req.removeListener('data', onData);
                chunks.length = 0;
                reject(new BodyTooLarge(limit));
                return;
            }
            if (sink)
                sink.write(chunk);
            else
                chunks.push(chunk);
            if (received >= allowed)
                req.pause();
        };
        req.on('data', onData);
        req.on('end', () => {
            stop();
            resolve(sink || Buffer.concat(chunks));
        });
        req.on('error', (e) => {
            stop();
            reject(e);
        });
        req.on('close', () => {
            stop();
            if (!req.complete)
                reject(new Error('the client went away'));
        });
    });
}

// Answers a request whose body is not to be read (refused before or while reading it): the
// answer says the connection closes, the sending half is closed once it has left, and the
// connection ends a little later whatever the client still sends; nothing more of the body is
// read meanwhile.
function refuse(req, res, answer, extraHeaders = {}) {
    req.pause();
    const socket = req.socket;
    res.shouldKeepAlive = false;
    res.on('finish', () => {
        socket.end();
        setTimeout(() => socket.destroy(), 2000).unref();
    });
    send(res, answer, { ...extraHeaders, Connection: 'close' });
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
// its body a slice every 100 ms at that pace, until done or the client goes away. One with a
// stream is made as it is sent (see sendStream).
function sendAnswer(res, answer, extraHeaders = {}) {
    if (answer.file) {
        sendFile(res, answer, extraHeaders);
        return;
    }
    if (answer.stream) {
        sendStream(res, answer, extraHeaders);
        return;
    }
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

// A body read from answer.file as it is sent (a page on the service's disk): never whole in
// memory.
function sendFile(res, answer, extraHeaders) {
    fs.promises.stat(answer.file).then((stat) => {
        res.writeHead(answer.status, { ...extraHeaders, ...(answer.headers || {}), 'Content-Length': String(stat.size) });
        const stream = fs.createReadStream(answer.file);
        stream.on('error', () => res.destroy());
        res.on('close', () => stream.destroy());
        stream.pipe(res);
    }, () => send(res, { status: 404, json: { error: 'gone' } }, extraHeaders));
}

// A body of stream.size bytes that never exists whole: stream.head, a filler pattern, then
// stream.tail, written as fast as the client takes them until done or the client goes away.
// stream.contentLength is the declared length (default the size; "none": chunked, no length).
function sendStream(res, answer, extraHeaders) {
    const { size } = answer.stream;
    const head = (answer.stream.head || Buffer.alloc(0)).subarray(0, size);
    const tail = (answer.stream.tail || Buffer.alloc(0)).subarray(0, Math.max(0, size - head.length));
    const fillEnd = size - tail.length;
    const headers = { ...extraHeaders, ...(answer.headers || {}) };
    if (answer.stream.contentLength !== 'none')
        headers['Content-Length'] = String(answer.stream.contentLength !== undefined ? answer.stream.contentLength : size);
    res.writeHead(answer.status, headers);
    const filler = Buffer.alloc(64 * 1024, 'tessary-stream-');
    let offset = 0;
    const pump = () => {
        while (!res.destroyed && offset < size) {
            let chunk;
            if (offset < head.length)
                chunk = head.subarray(offset);
            else if (offset < fillEnd)
                chunk = filler.subarray(0, Math.min(filler.length, fillEnd - offset));
            else
                chunk = tail.subarray(offset - fillEnd);
            offset += chunk.length;
            if (!res.write(chunk)) {
                res.once('drain', pump);
                return;
            }
        }
        if (!res.destroyed)
            res.end();
    };
    res.on('error', () => {});
    pump();
}

function hasHeader(headers, name) {
    return Object.keys(headers).some((key) => key.toLowerCase() === name);
}

module.exports = { readBody, refuse, parseJson, send, sendAnswer };
