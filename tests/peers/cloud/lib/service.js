'use strict';

const crypto = require('crypto');
const { CloudModel } = require('./model');
const { ServiceEvents } = require('./events');
const { Router, splitPath } = require('./router');
const { Renderings } = require('./render');
const { Storage } = require('./storage');
const { DEFAULT_LIMITS } = require('./limits');

const API_BASE = '/canvas/api';
const FAMILIES = ['./login', './workspaces', './boards', './items', './files', './documents', './sharing', './releases'];

// The cloud service as the hub sees it: hubs with their credentials, API tokens, and the
// endpoints under the API base. Endpoint families register their routes on the service's router.
class CloudService {
    // keepRecords: whether the records only tests read (the item history, the record of events)
    // are kept (--record).
    constructor({ keepRecords = false } = {}) {
        this.router = new Router();
        this.events = new ServiceEvents();
        this.events.keepLog = keepRecords;
        this.renderings = new Renderings();
        this.storage = new Storage((make) => (make ? this.renderings.folder : this.renderings.madeFolder));
        this.reset();
        this.model.keepHistory = keepRecords;
        for (const family of FAMILIES)
            require(family).register(this);
    }

    reset() {
        if (this.model)
            this.model.reset();
        else
            this.model = new CloudModel();
        // The bounds of the service's state and work (limits.js); a request body longer than
        // uploadLimit is refused with 413 before or while it is read, never buffered whole.
        this.limits = { ...DEFAULT_LIMITS };
        this.model.setLimits(this.limits);
        this.events.setLimits(this.limits);
        this.renderings.setLimits(this.limits);
        this.hubs = new Map();
        this.tokens = new Map();
        this.tokenDuration = 3600;
        this.previewHost = null;
        this.feedbackFileLimit = 20 * 1024 * 1024;
        // 0: documents are rendered; n > 0: each document uploaded from then on gets n stand-in pages.
        this.previewPages = 0;
        this.renderings.clear();
        this.storage.clear();
        if (this.documentSessions)
            this.documentSessions.clear();
        this.addHub({ serialNumber: 'TSY-TEST-0001', password: 'test-password', hubId: 'hub-test-1', hubName: 'Test hub' });
        this.addHub({ serialNumber: 'TSY-TEST-0002', password: 'second-password', hubId: 'hub-test-2', hubName: 'Second hub' });
        this.release = null;
        this.events.clear();
    }

    get uploadLimit() {
        return this.limits.uploadLimit;
    }

    // An answer refusing to store `added` more bytes in the workspace (null: none) where `freed`
    // go (a replaced document's): 413 past the workspace's quota, 507 past the service's; null
    // when they fit.
    // Takes an upload's part into storage when checked() allows it ({answer} when not: the
    // workspace gone, a quota reached), before the bytes are stored and again after (another change
    // may have come meanwhile, and then the stored bytes go): {answer}, or what checked() gave
    // with the stored part.
    async storeChecked(part, checked) {
        const first = checked();
        if (first.answer)
            return first;
        let stored;
        try {
            stored = await this.storage.take(part);
        } catch (error) {
            return { answer: this.storageRefusal(error) };
        }
        const again = checked();
        if (again.answer) {
            this.storage.remove(stored);
            return again;
        }
        return { ...again, stored };
    }

    quotaRefusal(workspace, added, freed = 0) {
        const { workspaceQuota, totalQuota } = this.limits;
        if (workspace && this.model.workspaceUsage(workspace) - freed + added > workspaceQuota)
            return { status: 413, json: { error: `a workspace stores at most ${workspaceQuota} bytes of files` } };
        if (this.model.totalUsage() - freed + added > totalQuota)
            return { status: 507, json: { error: `the service stores at most ${totalQuota} bytes of files` } };
        return null;
    }

    // The answer to a store that failed (storage.js): 507 when the disk is full.
    storageRefusal(error) {
        if (!error.noRoom)
            throw error;
        console.error(`cloud: ${error.message}`);
        return { status: 507, json: { error: error.message } };
    }

    // A document goes (removed, or with its workspace): its rendering ends (files gone, programs
    // killed), its stored bytes go and so do its pages' sessions.
    removeFile(file) {
        this.model.files.delete(file.uuid);
        this.renderings.forget(file.uuid);
        this.storage.remove(file.stored);
        if (this.documentSessions)
            this.documentSessions.endAll(file.uuid);
    }

    // The hubs that no longer have access to the workspace (they left it through the service, or
    // it is gone) lose their sessions of its documents. How many ended.
    endSessionsWithoutAccess(workspaceId, fileIds) {
        if (!this.documentSessions)
            return 0;
        let ended = 0;
        for (const fileId of fileIds) {
            for (const hubId of this.documentSessions.members(fileId)) {
                const hub = [...this.hubs.values()].find((candidate) => candidate.hubId === hubId);
                if (!hub || this.model.workspaceFor(hub, workspaceId).status)
                    ended += this.documentSessions.endMember(fileId, hubId) ? 1 : 0;
            }
        }
        return ended;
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
    async pageAnswer(file, pageText, context) {
        const match = /^([1-9][0-9]{0,8})\.png$/.exec(pageText);
        const page = match ? parseInt(match[1], 10) : 0;
        const preview = file.preview;
        if (!(preview.state === 'ready' && page >= 1 && page <= preview.count))
            return { status: 404, json: { error: 'no such page' } };
        const headers = { 'Content-Type': 'image/png', 'Cache-Control': 'no-store' };
        if (preview.standIn)
            return { status: 200, headers, body: this.previewImage(file.uuid, page) };
        let pageFile;
        try {
            pageFile = await this.renderings.page(file.uuid, page, { hub: context.hub ? context.hub.hubId : '', signal: context.signal });
        } catch (error) {
            if (error.queueFull)
                return { status: 503, headers: { 'Retry-After': '1' }, json: { error: error.message } };
            // The client went away before its page was rendered: nobody reads the answer.
            return { status: 499, json: { error: error.message } };
        }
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
        // Expired tokens are forgotten now and then, so that signing in again and again does not
        // grow the service.
        if (this.tokens.size >= 1000) {
            const now = Date.now();
            for (const [token, entry] of this.tokens)
                if (entry.expiresAt < now)
                    this.tokens.delete(token);
        }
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
    // signal: aborted once the client has gone. Addresses the service gives (a document's, a
    // page's, a thumbnail's) are on its own origin, the listener's address, whatever the request's
    // Host header says.
    handle(req, body, apiPath, signal = null) {
        const segments = splitPath(apiPath);
        if (!segments)
            return { status: 400, json: { error: 'bad path encoding' } };
        const origin = `https://127.0.0.1:${req.socket.localPort}`;
        const context = { req, body, params: {}, hub: null, origin, baseUrl: `${origin}${API_BASE}`, events: [], signal };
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
