#!/usr/bin/env node
'use strict';

// The hub server stand-in for the tests: an external component (XEP-0114) of the test XMPP server
// that answers the hub's eight requests (get-hub-jid, open/join/leave-workspace, open/close-board,
// open/close-file) from a hub directory and a per-test script, and pushes any event to any
// address on command.
//
//   node hub-component.js --service xmpp://127.0.0.1:<component port> --domain hub.<domain>
//                         --secret <component secret> --namespace <hub namespace URI>
//
// When online it prints one line: READY {"control": port}. The control interface (plain HTTP on
// loopback, JSON bodies):
//   POST   /hubs      {"<hub id>": {"jid", "name", "status"}}  adds to the hub directory
//   POST   /script    a rule of lib/hubserver/script.js;  DELETE /script clears them
//   POST   /push      {"to", "xml" (the kind's element), "type" ("set"), "count" (1), "from", "id"}
//                    sends the event(s) inside the hub wrapper; answers {"sent": n}
//   GET    /received  every stanza received, as XML text;  DELETE /received clears it
//   GET    /sent      every stanza sent (answers and pushes) once written, as XML text;
//                     DELETE /sent clears it
//   POST   /workspaces {"enabled"}  keeps the workspaces' hubs (from now on, starting empty):
//                    without a rule, open, join and leave then follow them: a workspace another
//                    hub holds is "ongoing" for an open, a join beyond two hubs is "full"
//                    (lib/hubserver/answers.js); otherwise every open and join succeeds
//   GET    /workspaces the hubs in each workspace
// It ends when its standard input closes (the test that started it is gone) or on SIGTERM.

const http = require('http');
const { component } = require('@xmpp/component');

const { REQUESTS, answerStanza } = require('./lib/hubserver/answers');
const { HubScript } = require('./lib/hubserver/script');
const { escape } = require('./lib/hubserver/xmltext');
const { argument } = require('../lib/peer');

const service = argument('--service');
const domain = argument('--domain');
const secret = argument('--secret');
const namespace = argument('--namespace');
if (!service || !domain || !secret || !namespace) {
    console.error('usage: hub-component.js --service <uri> --domain <domain> --secret <secret> --namespace <uri>');
    process.exit(2);
}

const directory = new Map();
const workspaces = new Map();
let workspacesKept = false;
const script = new HubScript();
let received = [];
let sent = [];
let pushCounter = 0;

const xmpp = component({ service, domain, password: secret });
xmpp.on('error', (error) => console.error('hub component:', error.message));

xmpp.on('stanza', (stanza) => {
    received.push(stanza.toString());
});

async function send(stanza) {
    await xmpp.write(stanza);
    sent.push(String(stanza));
}

function wait(ms) {
    return new Promise((resolve) => setTimeout(resolve, ms));
}

async function answer(ctx) {
    const request = ctx.stanza;
    const wrapper = ctx.element;
    const element = wrapper.getChildElements()[0];
    if (!element || !REQUESTS.has(element.name)) return undefined; // the library answers service-unavailable
    const rule = script.take(element.name);
    if (rule && rule.delayMs) await wait(rule.delayMs);
    const stanza = answerStanza({
        request, name: element.name, attrs: element.attrs, directory, rule, namespace, component: domain,
        workspaces: workspacesKept ? workspaces : null,
    });
    if (stanza) await send(stanza);
    // Answered (or not, on purpose) above: the library adds nothing.
    return new Promise(() => {});
}
xmpp.iqCallee.get(namespace, 'hub', answer);
xmpp.iqCallee.set(namespace, 'hub', answer);

function readJson(req) {
    return new Promise((resolve, reject) => {
        const chunks = [];
        req.on('data', (chunk) => chunks.push(chunk));
        req.on('end', () => {
            const text = Buffer.concat(chunks).toString('utf8');
            try {
                resolve(text ? JSON.parse(text) : {});
            } catch (e) {
                reject(e);
            }
        });
        req.on('error', reject);
    });
}

async function push(body) {
    const count = body.count || 1;
    const type = body.type || 'set';
    const from = body.from || domain;
    for (let i = 0; i < count; i++) {
        const id = body.id || `push-${++pushCounter}`;
        await send(`<iq type="${escape(type)}" id="${escape(id)}" to="${escape(body.to)}" from="${escape(from)}">` +
            `<hub xmlns="${escape(namespace)}" ts="${Date.now()}">${body.xml}</hub></iq>`);
    }
    return { sent: count };
}

const control = http.createServer(async (req, res) => {
    const reply = (status, value) => {
        const text = JSON.stringify(value === undefined ? {} : value);
        res.writeHead(status, { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(text) });
        res.end(text);
    };
    try {
        const body = await readJson(req);
        const route = `${req.method} ${req.url}`;
        if (route === 'POST /hubs') {
            for (const [hubId, entry] of Object.entries(body)) directory.set(hubId, entry);
            return reply(200, {});
        }
        if (route === 'POST /script') {
            script.add(body);
            return reply(200, {});
        }
        if (route === 'DELETE /script') {
            script.clear();
            return reply(200, {});
        }
        if (route === 'POST /push') return reply(200, await push(body));
        if (route === 'GET /received') return reply(200, received);
        if (route === 'GET /workspaces')
            return reply(200, Object.fromEntries([...workspaces].map(([id, w]) => [id, w.hubs])));
        if (route === 'POST /workspaces') {
            workspaces.clear();
            workspacesKept = body.enabled !== false;
            return reply(200, {});
        }
        if (route === 'DELETE /received') {
            received = [];
            return reply(200, {});
        }
        if (route === 'GET /sent') return reply(200, sent);
        if (route === 'DELETE /sent') {
            sent = [];
            return reply(200, {});
        }
        return reply(404, { error: 'no such control' });
    } catch (e) {
        return reply(500, { error: e.message });
    }
});

function stop() {
    control.close();
    xmpp.stop().catch(() => {}).finally(() => process.exit(0));
    setTimeout(() => process.exit(0), 2000).unref();
}
process.stdin.on('end', stop);
process.stdin.on('close', stop);
process.stdin.resume();
process.on('SIGTERM', stop);

let announced = false;
xmpp.on('online', () => {
    if (announced) return;
    announced = true;
    control.listen(0, '127.0.0.1', () => {
        process.stdout.write(`READY ${JSON.stringify({ control: control.address().port })}\n`);
    });
});
xmpp.start().catch((error) => {
    console.error('hub component cannot connect:', error.message);
    process.exit(1);
});
