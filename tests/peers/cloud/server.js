#!/usr/bin/env node
'use strict';

// The cloud service stand-in for the tests: the REST interface over HTTPS on loopback, with the
// client certificate required and checked, every request recorded, and answers scriptable per
// test through a control interface.
//
//   TESSARY_CLOUD_CONTROL_SECRET=<secret> node server.js --pki <folder made by make-pki.sh>
//       [--record] [--record-bodies] [--request-log <file>] [--channel-script <qwebchannel.js>]
//
// The secret (at least 16 characters, made by the run that starts the service and given through
// its environment, not its command line, which every user of the machine can read) is what every
// control request must carry (lib/control.js); the service takes it out of its environment before
// it starts any program.
// When ready it prints one line:
//   READY {"rest": port, "untrusted": port, "content": port, "control": port, "proxy": port, "web": port}
//   rest       the service, under the API base "/canvas/api", with the test CA's server certificate
//   untrusted  the same service behind a certificate from a CA the client does not trust
//   content    a content server on another host, which asks for a client certificate but does not
//              require one and records whether one came: it serves only what such a server holds,
//              the page previews, timed uploads, releases and documents' pages (and what a test's
//              rules answer); anything else is 404, its body unread
//   control    plain HTTP, the control interface (lib/control.js)
//   proxy      a plain HTTP proxy that asks for Basic credentials (lib/proxy.js)
//   web        plain HTTP: the connection-check host and PAC files (lib/web.js)
// --record keeps what only the tests read back (control "/requests", "/history", "/writes",
// "/concurrency", "/events"), each within its bounds (lib/limits.js); --record-bodies keeps the
// requests' bodies in that record too. A person's local service (scripts/run) keeps none of it.
// With --request-log every request is also appended to the file, one JSON line each, so that the
// requests of whole test runs can be compared.
// --channel-script names Qt's qwebchannel.js, which the documents' pages load (lib/documents.js).
// A GET of /test-marker on a service listener is a test's own request (CloudStandIn::waitForMarker):
// it is answered 204 in its turn and kept out of the record and the log.
// It ends when its standard input closes (the test that started it is gone) or on SIGTERM.

const fs = require('fs');
const http = require('http');
const https = require('https');
const path = require('path');

const { Concurrency } = require('./lib/concurrency');
const { Recorder, describe } = require('./lib/recorder');
const { MultipartSpool } = require('./lib/spool');
const { boundaryOf } = require('./lib/multipart');
const { Script } = require('./lib/script');
const { WriteLog } = require('./lib/writes');
const { CloudService } = require('./lib/service');
const { createControlHandler } = require('./lib/control');
const { createProxyHandler } = require('./lib/proxy');
const { createWebHandler } = require('./lib/web');
const { readBody, refuse, send, sendAnswer } = require('./lib/http');
const { argument, endWithTheTest, flag } = require('../lib/peer');

const API_BASE = '/canvas/api';
// The most of a body read from a request not known to come from a hub (no client certificate,
// or no valid API token where one is needed): ample for any such request a hub makes, too little
// to matter. Known hubs' bodies are bounded by the service's upload limit.
const UNTRUSTED_BODY_LIMIT = 64 * 1024;
const MARKER_PATH = '/test-marker';
// What the content listener serves (under the API base): public page previews, timed uploads
// and releases, and documents' pages.
const CONTENT_PATH = /^\/(previews|uploads|pub)\//;

const pki = argument('--pki');
const controlSecret = process.env.TESSARY_CLOUD_CONTROL_SECRET || '';
delete process.env.TESSARY_CLOUD_CONTROL_SECRET;
if (!pki || controlSecret.length < 16) {
    console.error('usage: TESSARY_CLOUD_CONTROL_SECRET=<16 characters or more> server.js --pki <folder> [--record-bodies]');
    process.exit(2);
}
const read = (name) => fs.readFileSync(path.join(pki, name));

const keepRecords = flag('--record');
const service = new CloudService({ keepRecords });
const limits = () => service.limits;
const recorder = new Recorder(argument('--request-log'), { keep: keepRecords, keepBodies: flag('--record-bodies'), limits });
const concurrency = new Concurrency({ keep: keepRecords, limits });
const script = new Script();
const writes = new WriteLog({ keep: keepRecords, limits });
service.channelScript = argument('--channel-script') || null;
const proxySettings = { proxyUser: 'proxy-user', proxyPassword: 'proxy-pass' };
// Sockets the stand-in holds open on purpose ("stall"), closed when it ends.
const stalled = new Set();
let cookieCounter = 0;
// Requests being handled: from their arrival until the service is done with them, also when the
// client gave up waiting meanwhile (a late answer still stores its change).
let underWay = 0;

function wait(ms) {
    return new Promise((resolve) => setTimeout(resolve, ms));
}

async function handleRest(listener, req, res) {
    const rawPath = req.url.split('?')[0];
    const underBase = rawPath.startsWith(API_BASE + '/');
    const apiPath = underBase ? rawPath.slice(API_BASE.length) : rawPath;
    // Counted from the request's arrival to the end of its answer or connection.
    concurrency.begin(`${req.method} ${apiPath}`, res);
    // Taken before the body: a rule may say how fast the body is read.
    const requester = underBase ? service.authenticate(req) : null;
    const rule = underBase ? script.take(req.method, apiPath, listener, requester ? requester.hubId : '') : null;
    // A content server holds pages and previews, not the service: nothing else is read there.
    if (listener === 'content' && !rule && req.url !== MARKER_PATH
        && !(underBase && (CONTENT_PATH.test(apiPath) || DOCUMENT_PAGE.test(rawPath)))) {
        recorder.add(() => ({ ...describe(req, Buffer.alloc(0), listener), refused: 404 }));
        refuse(req, res, { status: 404, json: { error: 'the content server holds page previews and documents\' pages only' } });
        return;
    }

    // Check first, then read: who sends the request decides how much of its body is read at all.
    // A body beyond that is refused as soon as its length says so, or once that much has come,
    // and never read further: 401 when a needed API token is missing or unknown, else 413.
    const needsToken = underBase && apiPath.startsWith('/sec/');
    const tokenKnown = !needsToken || service.authenticate(req) !== null;
    const trusted = req.socket.authorized && tokenKnown;
    const limit = trusted ? service.uploadLimit : UNTRUSTED_BODY_LIMIT;
    const refusal = tokenKnown ? { status: 413, json: { error: `request bodies are limited to ${limit} bytes` } }
        : { status: 401, json: { error: 'invalid or missing API token' } };
    const declared = req.headers['content-length'] === undefined ? 0 : Number(req.headers['content-length']);
    if (!(declared <= limit)) {
        recorder.add(() => ({ ...describe(req, Buffer.alloc(0), listener), refused: refusal.status }));
        refuse(req, res, refusal);
        return;
    }
    // A multipart body (an upload) is taken part by part as it comes, its long parts straight to
    // disk: never whole in memory.
    const boundary = boundaryOf(req.headers['content-type']);
    const spool = boundary ? new MultipartSpool(boundary, () => service.storage.newIncoming()) : null;
    res.on('close', () => spool && spool.cleanup());
    let body;
    try {
        body = await readBody(req, rule && rule.readBytesPerSecond, limit, spool);
    } catch (e) {
        // Ended early (the client went away, or the body passed the limit): nothing of it stays.
        if (spool)
            spool.cleanup();
        if (e.tooLarge && !res.destroyed) {
            recorder.add(() => ({ ...describe(req, Buffer.alloc(0), listener), refused: refusal.status }));
            refuse(req, res, refusal);
        }
        return;
    }
    if (spool) {
        req.multipart = spool.finish();
        body = req.multipart.raw || Buffer.alloc(0);
    }
    // Requests are recorded as they arrive: once the marker is answered, whatever came before it
    // is in the record.
    if (req.method === 'GET' && req.url === MARKER_PATH) {
        send(res, { status: 204 });
        return;
    }
    recorder.add(() => describe(req, body, listener, req.multipart));
    const write = underBase && listener === 'rest' ? writes.begin(req.method, apiPath, body, requester) : null;
    // The write is told answered with the status its client is sent (none: 0).
    const answered = (status) => {
        if (write) {
            write.at = write.at || Date.now();
            write.status = status;
        }
    };

    if (!underBase) {
        send(res, { status: 404, json: { error: 'not under the API base' } });
        return;
    }

    // Like the service's load balancer, every answer sets a session cookie.
    cookieCounter += 1;
    const cookie = { 'Set-Cookie': `cloudsession=s${cookieCounter}; Path=/; Secure; HttpOnly` };

    if (rule && rule.delayMs)
        await wait(rule.delayMs);
    if (write)
        write.at = Date.now();
    if (rule && rule.action === 'drop') {
        req.socket.destroy();
        return;
    }
    if (rule && rule.action === 'truncate') {
        // Declares the whole body, sends its first truncateAt bytes, then ends the connection.
        const payload = Buffer.from(rule.bodyBase64 || '', 'base64');
        res.writeHead(rule.status || 200, { ...cookie, 'Content-Length': String(payload.length) });
        res.write(payload.subarray(0, rule.truncateAt || 0), () => req.socket.destroy());
        return;
    }
    if (rule && rule.action === 'stall') {
        stalled.add(req.socket);
        req.socket.on('close', () => stalled.delete(req.socket));
        return;
    }
    if (rule && rule.action === 'stream') {
        // A body of rule.size bytes (an endless one: a size beyond any test) made as it is sent:
        // rule.head (text) first, then a filler; rule.contentLength "none" sends no length.
        sendAnswer(res, { status: rule.status || 200, headers: rule.headers,
            stream: { size: rule.size, head: Buffer.from(rule.head || '', 'utf8'), contentLength: rule.contentLength } }, cookie);
        return;
    }
    if (rule && rule.action === 'respond') {
        answered(rule.status || 200);
        send(res, { status: rule.status || 200, headers: rule.headers, json: rule.json, body: rule.body,
            bodyBase64: rule.bodyBase64 }, cookie);
        return;
    }
    // Aborted once the client goes before its answer: work queued for it is dropped.
    const gone = new AbortController();
    res.on('close', () => {
        if (!res.writableFinished)
            gone.abort();
    });
    const answer = await service.handle(req, body, apiPath, gone.signal);
    answered(answer.status || 200);
    // The parts the answer did not take are gone before it leaves: a client that looks finds none.
    if (spool)
        spool.cleanup();
    // "pass" with answerDelayMs: the change is made at once and its answer comes late; a client
    // that gives up meanwhile leaves a change stored that it does not know of yet.
    const answerDelay = rule && rule.answerDelayMs ? wait(rule.answerDelayMs) : Promise.resolve();
    // The hub server tells the hubs once the answer has left, as the service does after storing,
    // in the order the changes were stored: the events of a change stored later wait for these.
    if (answer.events && !answer.takeOver)
        service.events.send(answer.events, answerDelay.then(() => new Promise((resolve) => {
            // A request its hub gave up on (a late answer) is closed already: nothing waits.
            if (res.destroyed || res.writableFinished || req.socket.destroyed)
                return resolve();
            res.on('finish', resolve);
            res.on('close', resolve);
        })));
    await answerDelay;
    // An answer that stays open (a document page's event stream) writes itself.
    if (answer.takeOver) {
        answer.takeOver(res);
        return;
    }
    sendAnswer(res, answer, cookie);
}

// Documents' pages and what they load, which the hubs' web views fetch: they present no client
// certificate (the API token goes with each request instead).
const DOCUMENT_PAGE = /^\/canvas\/api\/sec\/hub\/workspaces\/[^/?]+\/files\/[^/?]+\/document(\/[^?]*)?(\?.*)?$/;

// certificateRequired: every request but those of documents' pages needs a client certificate of
// the test CA; a connection without one is closed unanswered, and unrecorded, before such a
// request is read, as a failed handshake would end it. (The handshake itself must let pages in.)
function restServer(listener, keyFile, certFile, certificateRequired = true) {
    const server = https.createServer({
        key: read(keyFile),
        cert: read(certFile),
        ca: [read('ca.crt')],
        requestCert: true,
        rejectUnauthorized: false,
    }, (req, res) => {
        if (certificateRequired && !req.socket.authorized && !DOCUMENT_PAGE.test(req.url)) {
            req.socket.destroy();
            return;
        }
        underWay += 1;
        handleRest(listener, req, res).catch((e) => {
            console.error(e);
            if (!res.headersSent)
                send(res, { status: 500, json: { error: String(e) } });
        }).finally(() => { underWay -= 1; });
    });
    server.on('tlsClientError', () => {}); // refused handshakes are the point of some tests
    return server;
}

function listen(server) {
    return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server.address().port)));
}

async function main() {
    const rest = restServer('rest', 'server.key', 'server.crt');
    const untrusted = restServer('untrusted', 'untrusted.key', 'untrusted.crt');
    const content = restServer('content', 'server.key', 'server.crt', false);
    const control = http.createServer(createControlHandler({ recorder, script, service, proxySettings, concurrency, writes,
        underWay: () => underWay, secret: controlSecret }));
    service.controlPort = () => control.address().port;
    const proxy = http.createServer(createProxyHandler({ recorder, settings: proxySettings }));
    const web = http.createServer(createWebHandler({ recorder, script, stalled }));
    const ports = {
        rest: await listen(rest),
        untrusted: await listen(untrusted),
        content: await listen(content),
        control: await listen(control),
        proxy: await listen(proxy),
        web: await listen(web),
    };

    const stop = () => {
        for (const socket of stalled)
            socket.destroy();
        // Renderings end with the service, and so do their folders with the uploaded documents.
        service.renderings.close();
        process.exit(0);
    };
    endWithTheTest(stop);
    process.stdout.write(`READY ${JSON.stringify(ports)}\n`);
}

main().catch((e) => {
    console.error(e);
    process.exit(1);
});
