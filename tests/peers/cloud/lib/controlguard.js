'use strict';

const crypto = require('crypto');

// What every control port of the local peers asks of a request (the cloud service stand-in's and
// the hub server stand-in's): only the run that started the peer and its own tools use it. A
// request carries the secret the run gave the peer ("Authorization: Bearer <secret>", else 401),
// names a loopback host ("127.0.0.1", "localhost" or "[::1]", with or without the port; else 403,
// so that a name rebound to loopback reads nothing), comes from no web page (an "Origin" header:
// 403) and, unless it is a GET without a body, is "application/json" (else 415): a browser sends a
// page's form or plain text anywhere without asking, JSON it does not.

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

// The headers of a control request of the run's own to a port whose secret is secret.
function controlHeaders(secret) {
    return secret ? { Authorization: `Bearer ${secret}` } : {};
}

module.exports = { controlGuard, controlHeaders };
