'use strict';

const { guardedControl } = require('../../lib/controlguard');
const { readBody, parseJson, send } = require('./http');
const { applyLimits } = require('./limits');

// The control interface of a test: plain HTTP on loopback, JSON in and out. Only the run that
// started the service and its own tools use it (../../lib/controlguard.js: the run's secret, a
// loopback host, no web page, JSON); a refused request's body is not read. The record of requests
// shows no credential (recorder.js).
//
// The records only tests read ("/requests", "/history", "/writes", "/concurrency", "/events") are
// kept only when the service was started with --record; without it each answers 404.
//
//   GET    /requests            the requests received so far (the latest 10,000 within 64 MiB; bodies
//                                only when the service was started with --record-bodies, the
//                                sign-ins' never; credentials' headers by their SHA-256, "sha256:<hex>")
//   GET    /counts              how many: {requests (received since the start), events (made since the start),
//                                underWay (requests still being handled, a late one whose client
//                                gave up included), eventsWaiting: {events, bytes (waiting for the
//                                hub server), dropped (given up since the start: the oldest waiting
//                                past their bound, or with a request the hub server did not answer)}}
//   DELETE /requests            forgets them
//   POST   /script              adds one rule or an array of rules (see script.js)
//   DELETE /script              drops every rule, or with {tag} those of that tag
//   POST   /hubs                adds or replaces a hub {serialNumber, password, hubId, hubName}
//   POST   /tokens              issues a token for {serialNumber} without a sign-in: {token}
//   POST   /config              {tokenDuration, proxyUser, proxyPassword, previewHost, feedbackFileLimit,
//                                 previewPages (0: documents are rendered, the start; n > 0: each
//                                 document uploaded from then on gets n stand-in pages at once),
//                                 and any bound of limits.js by its name: uploadLimit, renderings ...}
//   POST   /release             publishes a release of the release service (releases.js); {} none
//   GET    /state               the service's data (files by length and SHA-256)
//   GET    /history             what happened to each item record, by record id: [{at, hub,
//                                request, requestNo (the same for one request's changes), change ("created", "updated", "deleted"), board, and
//                                for a record that stays its creationTs, lastModificationTs and
//                                what its content shows (uuid, type, position, size, rotation,
//                                scale, lineColor, lineWidth, brushColor, text, backgroundcolor, url,
//                                points: a stroke's number of points)}], in order;
//                                a board's deletion deletes each of its items
//   GET    /concurrency         per "<METHOD> <path>": requests under way, the most at once, and
//                                how many came since the last reset (lib/concurrency.js)
//   DELETE /concurrency         counts again from now
//   GET    /renderings          the renderings of documents: {folder (the service's own, removed when
//                                it ends), limit, running, queued, peak (the most at once), documents,
//                                programs (the process ids of the programs running), pages: {limit,
//                                running, queued, rendered (since the start)}}
//   POST   /hub-left            {workspace, hub}: the hub server says that the hub left the workspace
//                                (or its session ended): its sessions of the workspace's documents end
//   POST   /hub-server          {url, secret}: the hub server stand-in's control address and its
//                                control secret, to which the service hands the events of every
//                                stored change (events.js)
//   GET    /writes              every item write asked of the service (lib/writes.js), in order of
//                                arrival; DELETE /writes forgets them
//   GET    /events              every event the service made: {audience, workspace, board, hub,
//                                kind, xml}, in order;  DELETE /events forgets them
//   POST   /reset               back to the start state: no requests, rules or data, every bound
//                                at its start (the hub server stays connected)
function createControlHandler({ recorder, script, service, proxySettings, concurrency, writes, underWay, secret }) {
    // A route of a record: 404 when the service keeps none.
    const recorded = (kept, what, route) => (input) => {
        if (!kept)
            throw new NotKept(`the service keeps no ${what}: it was started without --record`);
        return route(input);
    };
    const routes = {
        'GET /requests': recorded(recorder.keep, 'record of requests', () => recorder.list()),
        'GET /counts': () => ({ requests: recorder.sequence, events: service.events.made,
            underWay: underWay ? underWay() : 0, eventsWaiting: service.events.status() }),
        'DELETE /requests': recorded(recorder.keep, 'record of requests', () => { recorder.clear(); return {}; }),
        'POST /script': (input) => {
            for (const rule of Array.isArray(input) ? input : [input])
                script.add(rule);
            return {};
        },
        'DELETE /script': (input) => { script.clear(input.tag); return {}; },
        'POST /hubs': (input) => { service.addHub(input); return {}; },
        'POST /tokens': (input) => ({ token: service.issueToken(input.serialNumber) }),
        'POST /config': (input) => {
            if (input.tokenDuration !== undefined)
                service.tokenDuration = input.tokenDuration;
            if (input.previewHost !== undefined)
                service.previewHost = input.previewHost;
            if (input.feedbackFileLimit !== undefined)
                service.feedbackFileLimit = input.feedbackFileLimit;
            if (input.previewPages !== undefined)
                service.previewPages = input.previewPages;
            const wrong = applyLimits(service.limits, input);
            if (wrong)
                throw new BadInput(wrong);
            service.renderings.setLimits(service.limits);
            for (const key of ['proxyUser', 'proxyPassword'])
                if (input[key] !== undefined)
                    proxySettings[key] = input[key];
            return {};
        },
        'POST /release': (input) => { service.setRelease(input); return {}; },
        'GET /state': () => service.model.dump(service.storage),
        'GET /history': recorded(service.model.keepHistory, 'item history', () => service.model.historyView()),
        'POST /hub-server': (input) => {
            service.events.connect(input.url, typeof input.secret === 'string' ? input.secret : '',
                                   `http://127.0.0.1:${service.controlPort()}`, secret);
            return {};
        },
        'GET /writes': recorded(writes.keep, 'write log', () => writes.list()),
        'DELETE /writes': recorded(writes.keep, 'write log', () => { writes.clear(); return {}; }),
        'GET /events': recorded(service.events.keepLog, 'record of events', () => service.events.log),
        'DELETE /events': recorded(service.events.keepLog, 'record of events', () => { service.events.clear(); return {}; }),
        'GET /renderings': () => service.renderings.status(),
        'POST /hub-left': (input) => ({ ended: service.hubLeft(String(input.workspace || ''), String(input.hub || '')) }),
        'GET /concurrency': recorded(concurrency.keep, 'count of requests under way', () => concurrency.list()),
        'DELETE /concurrency': recorded(concurrency.keep, 'count of requests under way', () => { concurrency.clear(); return {}; }),
        'POST /reset': () => {
            recorder.clear();
            writes.clear();
            script.clear();
            concurrency.clear();
            service.reset();
            proxySettings.proxyUser = 'proxy-user';
            proxySettings.proxyPassword = 'proxy-pass';
            return {};
        },
    };

    return guardedControl(secret, 'cloud', async (req, res) => {
        let body;
        try {
            body = await readBody(req, 0, 64 * 1024 * 1024);
        } catch (e) {
            if (e.tooLarge)
                send(res, { status: 413, json: { error: 'control bodies are limited to 64 MB' } });
            return;
        }
        const input = body.length ? parseJson(body) : {};
        const path = req.url.split('?')[0];
        const route = routes[`${req.method} ${path}`];
        if (!route) {
            send(res, { status: 404, json: { error: `no control route ${req.method} ${path}` } });
            return;
        }
        if (input === undefined || input === null || typeof input !== 'object') {
            send(res, { status: 400, json: { error: 'the control body is not a JSON object or array' } });
            return;
        }
        try {
            send(res, { status: 200, json: route(input) });
        } catch (e) {
            if (e.badInput)
                send(res, { status: 400, json: { error: e.message } });
            else if (e.notKept)
                send(res, { status: 404, json: { error: e.message } });
            else
                send(res, { status: 500, json: { error: String(e && e.stack || e) } });
        }
    });
}

class NotKept extends Error {
    constructor(message) {
        super(message);
        this.notKept = true;
    }
}

class BadInput extends Error {
    constructor(message) {
        super(message);
        this.badInput = true;
    }
}

module.exports = { createControlHandler };
