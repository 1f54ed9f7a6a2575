'use strict';

const { guardedControl } = require('../../lib/controlguard');

// The control interface of a test: plain HTTP on loopback, JSON in and out. Only the run that
// started the server and its own tools use it (../../lib/controlguard.js: the run's secret, a
// loopback host, no web page, JSON); a refused request's body is not read, and a body is at most
// CONTROL_BODY_LIMIT bytes (else 413).
//
//   GET    /received     everything recorded so far (see recorder.js); 404 when the server keeps
//                        no record (started without --record)
//   DELETE /received     forgets it
//   GET    /rooms        {room: [socket ids]}
//   GET    /delayed      {commands}: how many commands deliveryDelayMs still holds back
//   POST   /config       {delayMs, relay: "pass" | "blackhole", proxyUser, proxyPassword, confirmJoins,
//                        deliveryDelayMs}
//   POST   /drop         closes every client connection at once, without a goodbye
//   POST   /push         {event, args: [...], room}: emits on "/hub", to a room or to all
//   POST   /push-large   {event, length, room}: emits a string of that many "x"
//   POST   /flood        {event, args, count, room}: emits count events as fast as they are read
//                        ("%N%" in a text argument: the event's number); answers once the
//                        receivers have read them all: {sent, ms}
//   POST   /raw          {data}: sends data as one Engine.IO message to every client
//   POST   /reset        forgets the record and sets the defaults again
const CONTROL_BODY_LIMIT = 1024 * 1024;

function createControlHandler({ recorder, settings, defaults, hub, engine, dropAll, secret }) {
    const routes = {
        'GET /received': () => {
            if (!recorder.keep)
                throw new NotFound('the room server keeps no record: it was started without --record');
            return recorder.list();
        },
        'DELETE /received': () => { recorder.clear(); return {}; },
        'GET /rooms': () => hub.rooms(),
        'GET /delayed': () => ({ commands: hub.delayedCommands() }),
        'POST /config': (input) => {
            for (const key of Object.keys(defaults))
                if (input[key] !== undefined)
                    settings[key] = input[key];
            return {};
        },
        'POST /drop': () => ({ dropped: dropAll() }),
        'POST /push': (input) => { hub.push(input); return {}; },
        'POST /push-large': (input) => { hub.pushLarge(input); return {}; },
        'POST /flood': (input) => hub.flood(input),
        'POST /raw': (input) => {
            let sent = 0;
            for (const client of Object.values(engine.clients)) {
                client.send(String(input.data));
                sent += 1;
            }
            return { sent };
        },
        'POST /reset': () => {
            recorder.clear();
            Object.assign(settings, defaults);
            return {};
        },
    };

    return guardedControl(secret, 'room server', (req, res) => {
        const chunks = [];
        let length = 0;
        const reply = (status, value) => {
            const payload = Buffer.from(JSON.stringify(value), 'utf8');
            res.writeHead(status, { 'Content-Type': 'application/json', 'Content-Length': payload.length });
            res.end(payload);
        };
        const onData = (chunk) => {
            length += chunk.length;
            if (length <= CONTROL_BODY_LIMIT) {
                chunks.push(chunk);
                return;
            }
            req.removeListener('data', onData);
            req.pause();
            res.shouldKeepAlive = false;
            res.on('finish', () => req.socket.destroy());
            reply(413, { error: `control bodies are limited to ${CONTROL_BODY_LIMIT} bytes` });
        };
        req.on('data', onData);
        req.on('end', () => {
            if (res.headersSent)
                return;
            const route = routes[`${req.method} ${req.url.split('?')[0]}`];
            if (!route) {
                reply(404, { error: `no control route ${req.method} ${req.url}` });
                return;
            }
            let input = {};
            try {
                const body = Buffer.concat(chunks).toString('utf8');
                input = body.length ? JSON.parse(body) : {};
            } catch (e) {
                reply(400, { error: 'the control body is not JSON' });
                return;
            }
            Promise.resolve()
                .then(() => route(input))
                .then((value) => reply(200, value),
                    (e) => (e.notFound ? reply(404, { error: e.message }) : reply(500, { error: String(e && e.stack || e) })));
        });
    });
}

class NotFound extends Error {
    constructor(message) {
        super(message);
        this.notFound = true;
    }
}

module.exports = { createControlHandler };
