#!/usr/bin/env node
'use strict';

// The hub server stand-in for the tests: an external component (XEP-0114) of the test XMPP server
// that answers the hub's eight requests (get-hub-jid, open/join/leave-workspace, open/close-board,
// open/close-file) from a hub directory and a per-test script, and pushes any event to any
// address on command.
//
//   node hub-component.js --service xmpp://127.0.0.1:<component port> --domain hub.<domain>
//                         --secret <component secret> --namespace <hub namespace URI> [--record]
//
// --record keeps the stanzas it receives and sends for the tests to read back (a person's hub
// server, scripts/run, keeps none): the latest STANZAS_KEPT of each within STANZA_BYTES_KEPT of
// their text, a stanza longer than STANZA_TEXT_KEPT by its start and its length.
// When online it prints one line: READY {"control": port}. The control interface (plain HTTP on
// loopback, JSON bodies) answers the run that started it only (../lib/controlguard.js): each request
// carries the secret the run put in the environment as TESSARY_HUB_CONTROL_SECRET, names a
// loopback host, comes from no web page and is JSON; else it is refused unread (401, 403, 415):
//   POST   /hubs      {"<hub id>": {"jid", "name", "status"}}  adds to the hub directory
//   POST   /script    a rule of lib/hubserver/script.js;  DELETE /script clears them ({"tag"}: those
//                    of the tag), and sends the copies they hold back at once. A rule with "event"
//                    holds back one hub's copy of a service event (below, POST /events) until the
//                    next event the rule matches has been sent to that hub, or its holdMs (at most
//                    60 s) has passed: a later event overtakes it on that hub only. At most
//                    HELD_MAX (100) copies are held; past them the oldest goes at once.
//   POST   /push      {"to", "xml" (the kind's element), "type" ("set"), "count" (1), "from", "id"}
//                    sends the event(s) inside the hub wrapper; answers {"sent": n}
//   GET    /received  every stanza received, as XML text;  DELETE /received clears it (404 without
//                     --record)
//   GET    /sent      every stanza sent (answers and pushes) once written, as XML text;
//                     DELETE /sent clears it (404 without --record)
//   POST   /workspaces {"enabled", "limit"}  keeps the workspaces' hubs (from now on, starting
//                    empty): without a rule, open, join and leave then follow them: a workspace
//                    another hub holds is "ongoing" for an open, a join beyond "limit" hubs (2 unless
//                    given) is "full" (lib/hubserver/answers.js); otherwise every open and join
//                    succeeds. While it keeps them, it also keeps the board each hub has open and
//                    tells the workspace's other hubs, as the service does: "workspace-joined" and
//                    "workspace-left" after a join and a leave, "board-opened" and "board-closed"
//                    after an open and a close of a board, and an open-board answer lists the
//                    hubs that have that board open. It keeps the files each hub has open too:
//                    an open-file answer lists the hubs that have that file open already, and the
//                    workspace's other hubs hear "file-opened" and "file-closed" after an open and a
//                    close of a file, and "file-closed" for each file a hub had open when it leaves
//                    When a hub's XMPP session ends (the server sends an unavailable presence from
//                    its address) while it is in a workspace, the others there hear "file-closed"
//                    for each file it had open, "board-closed" for the board it had open and
//                    "workspace-left", and it is out.
//   POST   /service   {"url", "secret"}: the cloud service stand-in's control address and the secret
//                    its control requests carry, told "POST /hub-left" {"workspace", "hub"} after a
//                    hub leaves a workspace or its session ends there
//   GET    /workspaces the hubs in each workspace
//   GET    /boards    the board each hub has open: {"<hub id>": {"workspace", "board"}}
//   GET    /presence  the hubs in each workspace, on each board and with each file open, as the
//                    cloud service's records list them: {"kept" (the workspaces are kept), "workspaces": {"<id>": [{"hubId",
//                    "hubName"}]}, "boards": {"<workspace> <board>": [...]}, "files":
//                    {"<workspace> <file>": [...]}}
//   POST   /events    [{"audience", "workspace", "board", "hub", "xml"}] the cloud service's
//                    events of a stored change (tests/peers/cloud/lib/events.js), sent in order
//                    to the hubs that hear them: "all" the workspace's hubs, "others" all but
//                    "hub", "board" those with the board open (a copy an event rule holds back
//                    aside); answers {"sent": n, "held": n}
// It ends when its standard input closes (the test that started it is gone) or on SIGTERM.

const http = require('http');
const { component } = require('@xmpp/component');

const { REQUESTS, answerStanza, senderHubId, hubInfo, attributes, WORKSPACE_LIMIT } = require('./lib/hubserver/answers');
const { HubScript, matchesEvent, holdMsOf } = require('./lib/hubserver/script');
const { escape } = require('./lib/hubserver/xmltext');
const { argument, flag } = require('../lib/peer');
const { guardedControl, controlSecretFrom } = require('../lib/controlguard');

const service = argument('--service');
const domain = argument('--domain');
const secret = argument('--secret');
const namespace = argument('--namespace');
if (!service || !domain || !secret || !namespace) {
    console.error('usage: hub-component.js --service <uri> --domain <domain> --secret <secret> --namespace <uri>');
    process.exit(2);
}
const controlSecret = controlSecretFrom('TESSARY_HUB_CONTROL_SECRET', 'hub-component.js');

const directory = new Map();
const workspaces = new Map();
let workspacesKept = false;
let workspaceLimit = WORKSPACE_LIMIT;
// hub id -> {workspace, board}: the board each hub has open, while the workspaces are kept.
const openBoards = new Map();
// "<workspace> <file>" -> [hub ids, in the order they opened it]: the files open on the hubs, while
// the workspaces are kept.
const openFiles = new Map();
const script = new HubScript();
// The cloud service stand-in's control address and secret (POST /service): told when a hub
// leaves a workspace, so that its sessions of the workspace's documents end.
let serviceUrl = null;
let serviceSecret = '';
// The copies of service events held back for one hub by an event rule, oldest first: {hubId, name,
// xml, rule, timer}; at most HELD_MAX.
const held = [];
const HELD_MAX = 100;
const STANZAS_KEPT = 10000;
const STANZA_BYTES_KEPT = 32 * 1024 * 1024;
const STANZA_TEXT_KEPT = 64 * 1024;

// The stanzas of one way, as the tests read them back: the latest STANZAS_KEPT within
// STANZA_BYTES_KEPT, the oldest going first; nothing without --record.
class StanzaLog {
    constructor(keep) {
        this.keep = keep;
        this.clear();
    }

    add(text) {
        if (!this.keep)
            return;
        // A copy of the start: a slice would hold the whole stanza.
        const kept = text.length > STANZA_TEXT_KEPT
            ? `${Buffer.from(text.slice(0, 4096), 'utf8').toString('utf8')}... [${text.length} characters]` : text;
        this.stanzas.push(kept);
        this.bytes += kept.length;
        let drop = 0;
        while (drop < this.stanzas.length - 1 && (this.stanzas.length - drop > STANZAS_KEPT || this.bytes > STANZA_BYTES_KEPT))
            this.bytes -= this.stanzas[drop++].length;
        if (drop > 0)
            this.stanzas.splice(0, drop);
    }

    clear() {
        this.stanzas = [];
        this.bytes = 0;
    }
}
const received = new StanzaLog(flag('--record'));
const sent = new StanzaLog(flag('--record'));
let pushCounter = 0;
// A request to the cloud service stand-in not answered in this time is given up, with a log line.
const SERVICE_TIMEOUT_MS = 10000;

const xmpp = component({ service, domain, password: secret });
xmpp.on('error', (error) => {
    if (!announced && /host-unknown|EPIPE/.test(error.message)) return; // the start is tried again
    console.error('hub component:', error.message);
});

xmpp.on('stanza', (stanza) => {
    received.add(stanza.toString());
    if (stanza.is('presence') && stanza.attrs.type === 'unavailable')
        sessionEnded(stanza.attrs.from).catch((error) => console.error('hub component:', error.message));
});

async function send(stanza) {
    await xmpp.write(stanza);
    sent.add(String(stanza));
}

function wait(ms) {
    return new Promise((resolve) => setTimeout(resolve, ms));
}

// Sends an event (its element as XML text) inside the hub wrapper to each hub id that has an
// address in the directory; the number sent.
async function sendEvent(hubIds, xml) {
    let count = 0;
    for (const hubId of hubIds) {
        const entry = directory.get(hubId);
        if (!entry || !entry.jid) continue;
        await send(`<iq type="set" id="event-${++pushCounter}" to="${escape(entry.jid)}" from="${escape(domain)}">` +
            `<hub xmlns="${escape(namespace)}" ts="${Date.now()}">${xml}</hub></iq>`);
        ++count;
    }
    return count;
}

function hubsIn(workspaceId) {
    const workspace = workspaces.get(workspaceId);
    return workspace ? workspace.hubs.slice() : [];
}

function hubsOnBoard(workspaceId, boardId) {
    return [...openBoards].filter(([, open]) => open.workspace === workspaceId && open.board === boardId).map(([hubId]) => hubId);
}

function fileKey(workspaceId, fileUuid) {
    return `${workspaceId} ${fileUuid}`;
}

function hubsWithFile(workspaceId, fileUuid) {
    return (openFiles.get(fileKey(workspaceId, fileUuid)) || []).slice();
}

// Takes the hub off the file's list; whether it was on it.
function dropOpenFile(key, hubId) {
    const hubs = openFiles.get(key) || [];
    if (!hubs.includes(hubId)) return false;
    const rest = hubs.filter((each) => each !== hubId);
    if (rest.length > 0) openFiles.set(key, rest);
    else openFiles.delete(key);
    return true;
}

// The hub closes every file it has open in the workspace: the workspace's other hubs hear each.
async function closeFilesOf(hubId, workspaceId) {
    for (const key of [...openFiles.keys()]) {
        const [workspace, fileUuid] = key.split(' ');
        if (workspace !== workspaceId || !dropOpenFile(key, hubId)) continue;
        await sendEvent(hubsIn(workspaceId).filter((each) => each !== hubId),
            hubEvent('file-closed', workspaceId, hubId, [['file-uuid', fileUuid]]));
    }
}

function infoOf(hubId) {
    const entry = directory.get(hubId);
    return { id: hubId, name: entry ? entry.name : hubId };
}

// An event of the workspace about one of its hubs (the hub-info child names it), as XML text.
function hubEvent(element, workspaceId, hubId, extra) {
    return `<${element}${attributes([['workspace-id', workspaceId], ...extra])}>${hubInfo(infoOf(hubId))}</${element}>`;
}

// What the hub server tells the workspace's other hubs after it answered a hub's request.
async function followRequest(name, attrs, sender, heldBefore) {
    const workspaceId = attrs['workspace-id'];
    const others = (hubIds) => hubIds.filter((hubId) => hubId !== sender);
    const presenceEvent = (element, extra) => hubEvent(element, workspaceId, sender, extra);
    switch (name) {
    case 'open-workspace':
    case 'join-workspace':
        if (!heldBefore.includes(sender) && hubsIn(workspaceId).includes(sender))
            await sendEvent(others(hubsIn(workspaceId)), presenceEvent('workspace-joined', []));
        break;
    case 'leave-workspace':
        if (heldBefore.includes(sender)) {
            openBoards.delete(sender);
            await closeFilesOf(sender, workspaceId);
            await sendEvent(hubsIn(workspaceId), presenceEvent('workspace-left', []));
            await tellService(workspaceId, sender);
        }
        break;
    case 'open-board': {
        const previous = openBoards.get(sender);
        openBoards.set(sender, { workspace: workspaceId, board: attrs['board-id'] });
        if (previous && previous.board !== attrs['board-id'])
            await sendEvent(others(hubsIn(previous.workspace)), `<board-closed${attributes([['workspace-id', previous.workspace],
                ['board-id', previous.board]])}>${hubInfo(infoOf(sender))}</board-closed>`);
        await sendEvent(others(hubsIn(workspaceId)), presenceEvent('board-opened', [['board-id', attrs['board-id']]]));
        break;
    }
    case 'close-board': {
        const open = openBoards.get(sender);
        if (open && open.workspace === workspaceId && open.board === attrs['board-id'])
            openBoards.delete(sender);
        await sendEvent(others(hubsIn(workspaceId)), presenceEvent('board-closed', [['board-id', attrs['board-id']]]));
        break;
    }
    case 'open-file': {
        const key = fileKey(workspaceId, attrs['file-uuid']);
        if (!hubsWithFile(workspaceId, attrs['file-uuid']).includes(sender))
            openFiles.set(key, [...hubsWithFile(workspaceId, attrs['file-uuid']), sender]);
        await sendEvent(others(hubsIn(workspaceId)), presenceEvent('file-opened', [['file-uuid', attrs['file-uuid']]]));
        break;
    }
    case 'close-file':
        dropOpenFile(fileKey(workspaceId, attrs['file-uuid']), sender);
        await sendEvent(others(hubsIn(workspaceId)), presenceEvent('file-closed', [['file-uuid', attrs['file-uuid']]]));
        break;
    default:
        break;
    }
}

// A hub's XMPP session ended without its leaving the workspace (the XMPP server tells of every
// session that ends: tests/peers/prosody/modules/mod_hub_sessions.lua): as the service does, the
// hub is out of its workspaces, and their other hubs hear that it closed its board and left.
async function sessionEnded(from) {
    if (!workspacesKept || !from) return;
    const sender = senderHubId(from, directory);
    const open = openBoards.get(sender);
    openBoards.delete(sender);
    for (const [workspaceId, workspace] of workspaces) {
        if (!workspace.hubs.includes(sender)) continue;
        workspace.hubs = workspace.hubs.filter((hubId) => hubId !== sender);
        await closeFilesOf(sender, workspaceId);
        if (open && open.workspace === workspaceId)
            await sendEvent(hubsIn(workspaceId), hubEvent('board-closed', workspaceId, sender, [['board-id', open.board]]));
        await sendEvent(hubsIn(workspaceId), hubEvent('workspace-left', workspaceId, sender, []));
        await tellService(workspaceId, sender);
    }
}

// Tells the cloud service that the hub left the workspace.
function tellService(workspaceId, hubId) {
    if (!serviceUrl) return Promise.resolve();
    return new Promise((resolve) => {
        const text = JSON.stringify({ workspace: workspaceId, hub: hubId });
        const request = http.request(`${serviceUrl}/hub-left`, {
            method: 'POST', headers: { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(text),
                Authorization: `Bearer ${serviceSecret}` },
        }, (response) => {
            if (response.statusCode !== 200)
                console.error(`hub component: the service refused to hear that a hub left: HTTP ${response.statusCode}`);
            response.resume();
            response.on('end', resolve);
        });
        const timer = setTimeout(() => request.destroy(new Error(`no answer within ${SERVICE_TIMEOUT_MS} ms`)), SERVICE_TIMEOUT_MS);
        request.on('close', () => {
            clearTimeout(timer);
            resolve();
        });
        request.on('error', (error) => {
            console.error('hub component: the service did not hear that a hub left:', error.message);
            resolve();
        });
        request.end(text);
    });
}

async function answer(ctx) {
    const request = ctx.stanza;
    const wrapper = ctx.element;
    const element = wrapper.getChildElements()[0];
    if (!element || !REQUESTS.has(element.name)) return undefined; // the library answers service-unavailable
    let rule = script.take(element.name);
    if (rule && rule.delayMs) await wait(rule.delayMs);
    const sender = senderHubId(request.attrs.from, directory);
    const scripted = !!rule;
    const heldBefore = hubsIn(element.attrs['workspace-id']);
    // The hubs that have the board open already, the asking hub aside.
    if (!rule && workspacesKept && element.name === 'open-board')
        rule = { presence: hubsOnBoard(element.attrs['workspace-id'], element.attrs['board-id']).filter((hubId) => hubId !== sender).map(infoOf) };
    // The hubs that have the file open already, the asking hub aside.
    if (!rule && workspacesKept && element.name === 'open-file')
        rule = { presence: hubsWithFile(element.attrs['workspace-id'], element.attrs['file-uuid']).filter((hubId) => hubId !== sender).map(infoOf) };
    const stanza = answerStanza({
        request, name: element.name, attrs: element.attrs, directory, rule, namespace, component: domain,
        workspaces: workspacesKept ? workspaces : null, limit: workspaceLimit,
    });
    if (stanza) await send(stanza);
    if (stanza && !scripted && workspacesKept && stanza.startsWith('<iq type="result"'))
        await followRequest(element.name, element.attrs, sender, heldBefore);
    // Answered (or not, on purpose) above: the library adds nothing.
    return new Promise(() => {});
}

// Who is where, as the service's records list the hubs of a workspace, of a board and of a file:
// every hub in each workspace (when the workspaces are kept), the hubs with each board open and
// those with each file open.
function presence() {
    const entry = (hubId) => ({ hubId, hubName: infoOf(hubId).name });
    const boards = {};
    for (const [hubId, open] of openBoards)
        (boards[`${open.workspace} ${open.board}`] = boards[`${open.workspace} ${open.board}`] || []).push(entry(hubId));
    const files = Object.fromEntries([...openFiles].map(([key, hubIds]) => [key, hubIds.map(entry)]));
    return { kept: workspacesKept, workspaces: Object.fromEntries([...workspaces].map(([id, w]) => [id, w.hubs.map(entry)])), boards, files };
}

// Sends a held copy now (once): taken off the list, its timer stopped.
async function releaseHeld(entry) {
    const index = held.indexOf(entry);
    if (index < 0) return;
    held.splice(index, 1);
    clearTimeout(entry.timer);
    await sendEvent([entry.hubId], entry.xml);
}

function releaseLater(entry) {
    releaseHeld(entry).catch((error) => console.error('hub component: a held event was not sent:', error.message));
}

// Holds the hub's copy of an event back, as the rule says; past HELD_MAX the oldest held goes.
function holdEvent(hubId, name, xml, rule) {
    while (held.length >= HELD_MAX)
        releaseLater(held[0]);
    const entry = { hubId, name, xml, rule };
    entry.timer = setTimeout(() => releaseLater(entry), holdMsOf(rule));
    held.push(entry);
}

// The cloud service's events: each to the hubs its audience names, in the order given; a hub's
// copy that an event rule takes is held back, and the copies held for a hub whose rule this event
// matches go right after it.
async function serviceEvents(list) {
    let sent = 0, holding = 0;
    for (const event of Array.isArray(list) ? list : []) {
        let hubIds = [];
        if (event.audience === 'all')
            hubIds = hubsIn(event.workspace);
        else if (event.audience === 'others')
            hubIds = hubsIn(event.workspace).filter((hubId) => hubId !== event.hub);
        else if (event.audience === 'board')
            hubIds = hubsOnBoard(event.workspace, event.board);
        const xml = String(event.xml);
        const name = (/^<([A-Za-z][\w.-]*)/.exec(xml) || [])[1] || '';
        for (const hubId of hubIds) {
            const rule = script.takeEvent(name, hubId, xml);
            if (rule) {
                holdEvent(hubId, name, xml, rule);
                ++holding;
                continue;
            }
            sent += await sendEvent([hubId], xml);
            for (const entry of held.filter((one) => one.hubId === hubId && matchesEvent(one.rule, name, hubId, xml)))
                await releaseHeld(entry);
        }
    }
    return { sent, held: holding };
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

const control = http.createServer(guardedControl(controlSecret, 'hub server', async (req, res) => {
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
            const tag = typeof body.tag === 'string' ? body.tag : undefined;
            script.clear(tag);
            // The copies its rules hold go now, in the order they were held.
            for (const entry of held.filter((one) => tag === undefined || one.rule.tag === tag))
                await releaseHeld(entry);
            return reply(200, {});
        }
        if (route === 'POST /push') return reply(200, await push(body));
        const unrecorded = () => reply(404, { error: 'the hub server keeps no stanzas: it was started without --record' });
        if (route === 'GET /received') return received.keep ? reply(200, received.stanzas) : unrecorded();
        if (route === 'GET /workspaces')
            return reply(200, Object.fromEntries([...workspaces].map(([id, w]) => [id, w.hubs])));
        if (route === 'POST /workspaces') {
            workspaces.clear();
            openBoards.clear();
            openFiles.clear();
            workspacesKept = body.enabled !== false;
            workspaceLimit = Number.isInteger(body.limit) && body.limit > 0 ? body.limit : WORKSPACE_LIMIT;
            return reply(200, {});
        }
        if (route === 'POST /service') {
            serviceUrl = typeof body.url === 'string' && body.url ? body.url : null;
            serviceSecret = typeof body.secret === 'string' ? body.secret : '';
            return reply(200, {});
        }
        if (route === 'GET /boards') return reply(200, Object.fromEntries(openBoards));
        if (route === 'GET /presence') return reply(200, presence());
        if (route === 'POST /events') return reply(200, await serviceEvents(body));
        if (route === 'DELETE /received') {
            received.clear();
            return received.keep ? reply(200, {}) : unrecorded();
        }
        if (route === 'GET /sent') return sent.keep ? reply(200, sent.stanzas) : unrecorded();
        if (route === 'DELETE /sent') {
            sent.clear();
            return sent.keep ? reply(200, {}) : unrecorded();
        }
        return reply(404, { error: 'no such control' });
    } catch (e) {
        return reply(500, { error: e.message });
    }
}));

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
// The server may open its component port a moment before it serves the component's domain
// ("host-unknown"): the library's reconnection then tries again until it is served.
xmpp.start().catch((error) => {
    if (/host-unknown/.test(error.message)) {
        setTimeout(() => {
            if (!announced) {
                console.error('hub component cannot connect:', error.message);
                process.exit(1);
            }
        }, 15000).unref();
        return;
    }
    console.error('hub component cannot connect:', error.message);
    process.exit(1);
});
