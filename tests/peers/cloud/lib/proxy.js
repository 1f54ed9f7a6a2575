'use strict';

const { readBody, refuse, send } = require('./http');
const { describe } = require('./recorder');

// A plain HTTP proxy as deployments put in front of the service: it wants Basic credentials
// and, once given the right ones, answers in place of the origin (the tests look at the
// authentication, not at the forwarding).
function createProxyHandler({ recorder, settings }) {
    return async (req, res) => {
        let body;
        try {
            // Checked requests are small: a longer body is refused unread.
            body = await readBody(req, 0, 1024 * 1024);
        } catch (e) {
            if (e.tooLarge)
                refuse(req, res, { status: 413, body: 'body too large' });
            return;
        }
        recorder.add(() => describe(req, body, 'proxy'));
        const expected = 'Basic ' + Buffer.from(`${settings.proxyUser}:${settings.proxyPassword}`).toString('base64');
        if (req.headers['proxy-authorization'] !== expected) {
            send(res, {
                status: 407,
                headers: { 'Proxy-Authenticate': 'Basic realm="tessary-test-proxy"' },
                body: 'proxy authentication required',
            });
            return;
        }
        send(res, { status: 200, headers: { 'Content-Type': 'text/plain' }, body: `proxied ${req.url}` });
    };
}

module.exports = { createProxyHandler };
