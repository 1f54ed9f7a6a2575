'use strict';

const { readBody, refuse, send } = require('./http');

// Connection checks and PAC files are small: a longer body is refused unread.
const BODY_LIMIT = 1024 * 1024;
const { describe } = require('./recorder');

// A plain HTTP server on loopback, as the hub meets them outside the cloud service: the
// connection-check host and a server of PAC files. Every request is recorded (listener "web");
// rules with listener "web" (script.js) answer it, pass it on after a delay, stall it or drop it;
// without a rule it answers 200 with an empty body.
function createWebHandler({ recorder, script, stalled }) {
    return async (req, res) => {
        let body;
        try {
            body = await readBody(req, 0, BODY_LIMIT);
        } catch (e) {
            if (e.tooLarge)
                refuse(req, res, { status: 413, json: { error: 'body too large' } });
            return;
        }
        recorder.add(() => describe(req, body, 'web'));
        // An absolute URL comes from a proxy that forwards; its path is what counts.
        const path = req.url.replace(/^[a-z]+:\/\/[^/]*/i, '').split('?')[0];
        const rule = script.take(req.method, path, 'web');
        if (rule && rule.delayMs)
            await new Promise((resolve) => setTimeout(resolve, rule.delayMs));
        if (rule && rule.action === 'drop') {
            req.socket.destroy();
            return;
        }
        if (rule && rule.action === 'stall') {
            stalled.add(req.socket);
            req.socket.on('close', () => stalled.delete(req.socket));
            return;
        }
        if (rule && rule.action === 'respond') {
            send(res, { status: rule.status || 200, headers: rule.headers, json: rule.json, body: rule.body,
                bodyBase64: rule.bodyBase64 });
            return;
        }
        send(res, { status: 200, headers: { 'Content-Type': 'text/plain' }, body: '' });
    };
}

module.exports = { createWebHandler };
