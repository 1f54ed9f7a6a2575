'use strict';

const crypto = require('crypto');
const { CloudModel } = require('./model');
const { ServiceEvents } = require('./events');
const { Router, splitPath } = require('./router');
const { Renderings } = require('./render');

const API_BASE = '/canvas/api';
// The largest request body the service reads (uploads of documents, thumbnails, feedback): a
// longer one is refused with 413 before or while it is read, never buffered whole.
const UPLOAD_LIMIT = 100 * 1024 * 1024;
const FAMILIES = ['./login', './workspaces', './boards', './items', './files', './documents', './sharing', './releases'];

// The cloud service as the hub sees it: hubs with their credentials, API tokens, and the
// endpoints under the API base. Endpoint families register their routes on the service's router.
class CloudService {
    constructor() {
        this.router = new Router();
        this.events = new ServiceEvents();
        this.renderings = new Renderings();
        this.reset();
        for (const family of FAMILIES)
            require(family).register(this);
    }

    reset() {
        if (this.model)
            this.model.reset();
        else
            this.model = new CloudModel();
        this.hubs = new Map();
        this.tokens = new Map();
        this.tokenDuration = 3600;
        this.previewHost = null;
        this.feedbackFileLimit = 20 * 1024 * 1024;
        // 0: documents are rendered; n > 0: each document uploaded from then on gets n stand-in pages.
        this.previewPages = 0;
        this.uploadLimit = UPLOAD_LIMIT;
        this.renderings.clear();
        this.addHub({ serialNumber: 'TSY-TEST-0001', password: 'test-password', hubId: 'hub-test-1', hubName: 'Test hub' });
        this.addHub({ serialNumber: 'TSY-TEST-0002', password: 'second-password', hubId: 'hub-test-2', hubName: 'Second hub' });
        this.release = null;
        this.events.clear();
    }

    // A stand-in page image (previewPages): the same bytes for the same page every time.
    previewImage(fileId, page) {
        const seed = crypto.createHash('sha256').update(`${fileId}/${page}`).digest();
        return Buffer.concat([Buffer.from('\x89PNG\r\n\x1a\n', 'latin1'), seed, Buffer.alloc(4096, page)]);
    }

    // The hub left the workspace (the hub server says so): its sessions of the workspace's
    // documents end. How many ended.
    hubLeft(workspaceId, hubId) {
        const workspace = this.model.workspaces.get(workspaceId);
        if (!workspace || !this.documentSessions)
            return 0;
        let ended = 0;
        for (const fileId of workspace.fileIds)
            ended += this.documentSessions.endMember(fileId, hubId) ? 1 : 0;
        return ended;
    }

    // The answer to a request for page n of a file's previews (pageText "<n>.png"): the stand-in
    // page, or the rendered page's file (rendered now if it was not yet), or 404.
    async pageAnswer(file, pageText) {
        const match = /^([1-9][0-9]{0,8})\.png$/.exec(pageText);
        const page = match ? parseInt(match[1], 10) : 0;
        const preview = file.preview;
        if (!(preview.state === 'ready' && page >= 1 && page <= preview.count))
            return { status: 404, json: { error: 'no such page' } };
        const headers = { 'Content-Type': 'image/png', 'Cache-Control': 'no-store' };
        if (preview.standIn)
            return { status: 200, headers, body: this.previewImage(file.uuid, page) };
        const pageFile = await this.renderings.page(file.uuid, page);
        if (!pageFile)
            return { status: 404, json: { error: 'the page could not be rendered' } };
        return { status: 200, headers, file: pageFile };
    }

    // An event of a change that the service finishes after its request has been answered (a
    // document's previews): sent after the events of every change stored before it.
    announceLater(hub, audience, workspaceId, boardId, xml) {
        this.events.send([eventOf(hub, audience, workspaceId, boardId, xml)]);
    }

    addHub(hub) {
        this.hubs.set(hub.serialNumber, { hubId: '', hubName: '', ...hub });
    }

    issueToken(serialNumber) {
        const token = crypto.randomBytes(24).toString('base64url');
        this.tokens.set(token, { serialNumber, expiresAt: Date.now() + this.tokenDuration * 1000 });
        return token;
    }

    // The hub that a request's "X-Api-Token" names, or null.
    authenticate(req) {
        const token = req.headers['x-api-token'];
        const entry = token ? this.tokens.get(token) : undefined;
        if (!entry || entry.expiresAt < Date.now())
            return null;
        return this.hubs.get(entry.serialNumber) || null;
    }

    // Answers one request: { status, headers, json | body, events }, where events are the hub
    // server's events that the change made (lib/events.js), to be sent once the answer is.
    handle(req, body, apiPath) {
        const segments = splitPath(apiPath);
        if (!segments)
            return { status: 400, json: { error: 'bad path encoding' } };
        const context = { req, body, params: {}, hub: null, baseUrl: `https://${req.headers.host}${API_BASE}`, events: [] };
        // An event of this request's change: who hears it ("all", "others", "board"), where, and
        // its element; the hub that made the change is the request's.
        context.announce = (audience, workspaceId, boardId, xml) => {
            context.events.push(eventOf(context.hub, audience, workspaceId, boardId, xml));
        };
        if (segments[0] === 'sec') {
            context.hub = this.authenticate(req);
            if (!context.hub)
                return { status: 401, json: { error: 'invalid or missing API token' } };
        }
        const route = this.router.match(req.method, segments);
        if (!route)
            return { status: 404, json: { error: 'no such endpoint' } };
        if (route.methodNotAllowed)
            return { status: 405, json: { error: 'method not allowed' } };
        context.params = route.params;
        const withEvents = (answer) => (answer && context.events.length ? Object.assign(answer, { events: context.events }) : answer);
        const answer = route.handler(context);
        return answer && typeof answer.then === 'function' ? answer.then(withEvents) : withEvents(answer);
    }
}

// An event of a change: who hears it ("all", "others", "board"), where, and its element; the hub
// that made the change.
function eventOf(hub, audience, workspaceId, boardId, xml) {
    return { audience, workspace: workspaceId, board: boardId || '', hub: hub ? hub.hubId : '', kind: /^<([a-z-]+)/.exec(xml)[1], xml };
}

module.exports = { CloudService, API_BASE };
