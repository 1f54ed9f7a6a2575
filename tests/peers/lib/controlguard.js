'use strict';

const crypto = require('crypto');

// What every control port of the local peers asks of a request (the cloud service stand-in's, the
// hub server stand-in's and the room server's): only the run that started the peer and its own
// tools use it. A request carries the secret the run gave the peer ("Authorization: Bearer
// <secret>", else 401), names a loopback host ("127.0.0.1", "localhost" or "[::1]", with or without
// the port; else 403, so that a name rebound to loopback reads nothing), comes from no web page (an
// "Origin" header: 403) and, unless it is a GET without a body, is "application/json" (else 415):
// a browser sends a page's form or plain text anywhere without asking, JSON it does not.

// A loopback name, with or without a port.
const LOOPBACK_HOST = /^(127\.0\.0\.1|localhost|\[::1\])(:[0-9]{1,5})?$/i;

// The check of a control port whose secret is secret: a request's refusal ({status, json}), or
// null for the run's own.
function controlGuard(secret) {
    const expected = crypto.createHash('sha256').update(secret).digest();
    const secretGiven = (req) => {
        const match = /^Bearer (.+)$/.exec(req.headers.authorization || '');
        return !!match && crypto.timingSafeEqual(crypto.createHash('sha256').update(match[1]).digest(), expected);
    };
    return (req) => {
        const bodiless = req.method === 'GET' && (req.headers['content-length'] || '0') === '0' && !req.headers['transfer-encoding'];
        if (!LOOPBACK_HOST.test(req.headers.host || ''))
            return { status: 403, json: { error: 'the control port answers requests to a loopback name only' } };
        if (req.headers.origin !== undefined)
            return { status: 403, json: { error: 'the control port takes no requests from web pages' } };
        if (!secretGiven(req))
            return { status: 401, json: { error: 'the control port needs the secret of the run that started it' } };
        if (!bodiless && !/^application\/json\s*(;.*)?$/i.test(req.headers['content-type'] || ''))
            return { status: 415, json: { error: 'control requests are application/json' } };
        return null;
    };
}

// A control port's handler behind the guard: a request it refuses gets its refusal with a log line
// naming the peer ("<peer>: control <method> <path> refused: <why>"), its body unread (the
// connection closes once the answer has left), and never reaches the handler.
function guardedControl(secret, peer, handler) {
    const refusalOf = controlGuard(secret);
    return (req, res) => {
        const refusal = refusalOf(req);
        if (!refusal)
            return handler(req, res);
        console.error(`${peer}: control ${req.method} ${req.url.split('?')[0]} refused: ${refusal.json.error}`);
        req.pause();
        const socket = req.socket;
        res.shouldKeepAlive = false;
        res.on('finish', () => {
            socket.end();
            setTimeout(() => socket.destroy(), 2000).unref();
        });
        const payload = Buffer.from(JSON.stringify(refusal.json), 'utf8');
        res.writeHead(refusal.status, { 'Content-Type': 'application/json', 'Content-Length': String(payload.length), Connection: 'close' });
        res.end(payload);
        return undefined;
    };
}

// The secret of a control port, taken out of the environment variable the run put it in (so that
// no program the peer starts inherits it); a peer without one (or with one shorter than 16
// characters) does not start.
function controlSecretFrom(variable, peer) {
    const secret = process.env[variable] || '';
    delete process.env[variable];
    if (secret.length < 16) {
        console.error(`${peer}: ${variable} must hold the secret of the control port (16 characters or more)`);
        process.exit(2);
    }
    return secret;
}

// The headers of a control request of the run's own to a port whose secret is secret.
function controlHeaders(secret) {
    return secret ? { Authorization: `Bearer ${secret}` } : {};
}

module.exports = { controlGuard, guardedControl, controlSecretFrom, controlHeaders };
