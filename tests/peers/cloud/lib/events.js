'use strict';

const http = require('http');
const { controlHeaders } = require('../../lib/controlguard');
const { escape } = require('./hubserver/xmltext');
const { DEFAULT_LIMITS } = require('./limits');

// The hub server's events that follow a stored change. The service says what happened (the
// event's element as XML text, its workspace and board, the hub that made the change) and who
// hears it; the hub server stand-in (hub-component.js), which knows the workspaces' hubs and the
// boards they have open, sends it to them. Who hears what:
//   "all"     every hub in the workspace: the board items' events (the hub that stored an item
//             waits for its creation before it sends the changes it made meanwhile, and the last
//             event of an item that reaches any hub is the item as stored, whoever changed it
//             last, undo and redo included), and files, whose lists take the service's record
//   "others"  every hub in the workspace but the one that made the change, which has its answer
//             already: boards, thumbnails, the workspace's own events
//   "board"   every hub with the board open: the board's undo and redo status
// Events leave in the order they were made, one request to the hub server at a time. A request to
// the hub server that is not answered within hubServerTimeoutMs is given up with a log line (its
// events are not sent), and the events waiting behind it are bounded (eventsWaiting events,
// eventsWaitingBytes of their text): past them the oldest waiting go, with a log line. The record
// of the events made (control "/events") is kept only when the run asks for it (keepLog: a
// person's local service keeps none), within eventLogEntries and eventLogBytes.
class ServiceEvents {
    constructor() {
        this.hubServer = null;
        this.hubServerSecret = '';
        this.keepLog = false;
        this.log = [];
        this.logBytes = 0;
        // Every event made since the start (the log keeps the latest).
        this.made = 0;
        // The changes' events not yet handed to the hub server, oldest first: {events, answered (the
        // change's answer has left), bytes, url, secret (the hub server's)}; and how many were given
        // up (dropped as the oldest waiting, or with a request the hub server did not answer).
        this.waiting = [];
        this.waitingEvents = 0;
        this.waitingBytes = 0;
        this.dropped = 0;
        this.sending = false;
        this.limits = DEFAULT_LIMITS;
    }

    // The bounds of the log, of the events waiting and of the time the hub server is given
    // (limits.js).
    setLimits(limits) {
        this.limits = limits;
    }

    // The hub server stand-in's control address ("http://127.0.0.1:<port>") and the secret its
    // control port asks for; null: none, and events are only recorded. ownControl: this service's
    // control address and secret, which the hub server uses to tell when a hub leaves a workspace
    // (the hub's document sessions end).
    connect(url, secret, ownControl, ownSecret) {
        this.hubServer = url || null;
        this.hubServerSecret = secret || '';
        if (this.hubServer && ownControl)
            post(this.hubServer, this.hubServerSecret, '/service', { url: ownControl, secret: ownSecret },
                this.limits.hubServerTimeoutMs).catch((error) => {
                console.error('cloud: the hub server did not take the service\'s address:', error.message);
            });
    }

    clear() {
        this.log = [];
        this.logBytes = 0;
    }

    record(event) {
        this.made += 1;
        if (!this.keepLog)
            return;
        this.log.push(event);
        this.logBytes += event.xml.length;
        let drop = 0;
        while (drop < this.log.length && (this.log.length - drop > this.limits.eventLogEntries || this.logBytes > this.limits.eventLogBytes))
            this.logBytes -= this.log[drop++].xml.length;
        if (drop > 0)
            this.log.splice(0, drop);
    }

    // The hubs the hub server has in each workspace and on each board, as the records list them:
    // {kept (whether it keeps the workspaces' hubs), workspaces: {<id>: [{hubId, hubName}]},
    // boards: {"<workspace> <board>": [...]}}; null without a hub server, or when it does not
    // answer within presenceTimeoutMs (the answer that waits for it is given without it).
    async presence() {
        if (!this.hubServer)
            return null;
        try {
            return await getJson(this.hubServer, this.hubServerSecret, '/presence', this.limits.presenceTimeoutMs);
        } catch (error) {
            console.error('cloud: the hub server did not say who is where:', error.message);
            return null;
        }
    }

    // What waits for the hub server: {events, bytes, dropped (since the start)}.
    status() {
        return { events: this.waitingEvents, bytes: this.waitingBytes, dropped: this.dropped };
    }

    // Records the events of one change, in the order the changes were stored, and hands them to
    // the hub server once `answered` has settled (the change's answer has left) and the events of
    // every earlier change have gone.
    send(events, answered = Promise.resolve()) {
        if (!events || events.length === 0)
            return;
        for (const event of events)
            this.record(event);
        if (!this.hubServer)
            return;
        const bytes = events.reduce((sum, event) => sum + event.xml.length, 0);
        this.waiting.push({ events, answered, bytes, url: this.hubServer, secret: this.hubServerSecret });
        this.waitingEvents += events.length;
        this.waitingBytes += bytes;
        // Bounded: the oldest waiting go (the newest change's events stay, whatever their size).
        let dropped = 0;
        while (this.waiting.length > 1
            && (this.waitingEvents > this.limits.eventsWaiting || this.waitingBytes > this.limits.eventsWaitingBytes)) {
            dropped += this.take().events.length;
        }
        if (dropped > 0) {
            this.dropped += dropped;
            console.error(`cloud: ${dropped} events waiting for the hub server dropped, the oldest first `
                + `(at most ${this.limits.eventsWaiting} events, ${this.limits.eventsWaitingBytes} bytes wait)`);
        }
        this.pump();
    }

    take() {
        const batch = this.waiting.shift();
        this.waitingEvents -= batch.events.length;
        this.waitingBytes -= batch.bytes;
        return batch;
    }

    // Hands the waiting events to the hub server, one change's at a time, in order.
    async pump() {
        if (this.sending)
            return;
        this.sending = true;
        while (this.waiting.length > 0) {
            // Waits for its answer to leave while it still counts as waiting (and may be dropped).
            const first = this.waiting[0];
            await first.answered;
            if (this.waiting[0] !== first)
                continue;
            const batch = this.take();
            try {
                await post(batch.url, batch.secret, '/events', batch.events, this.limits.hubServerTimeoutMs);
            } catch (error) {
                this.dropped += batch.events.length;
                console.error(`cloud: the hub server did not take ${batch.events.length} events: ${error.message}`);
            }
        }
        this.sending = false;
    }
}

// A control request to the hub server, given up (rejected) when it is not answered within
// timeoutMs.
function post(base, secret, path, value, timeoutMs) {
    return new Promise((resolve, reject) => {
        const text = JSON.stringify(value);
        const request = http.request(`${base}${path}`, {
            method: 'POST',
            headers: { ...controlHeaders(secret), 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(text) },
        }, (response) => {
            response.resume();
            response.on('end', () => (response.statusCode === 200 ? resolve() : reject(new Error(`HTTP ${response.statusCode}`))));
        });
        giveUpAfter(request, timeoutMs, reject);
        request.on('error', reject);
        request.end(text);
    });
}

function getJson(base, secret, path, timeoutMs) {
    return new Promise((resolve, reject) => {
        const request = http.get(`${base}${path}`, { headers: controlHeaders(secret) }, (response) => {
            const chunks = [];
            response.on('data', (chunk) => chunks.push(chunk));
            response.on('end', () => {
                try {
                    resolve(JSON.parse(Buffer.concat(chunks).toString('utf8')));
                } catch (error) {
                    reject(error);
                }
            });
            response.on('error', reject);
        });
        giveUpAfter(request, timeoutMs, reject);
        request.on('error', reject);
    });
}

// Ends the request, and fails it, when its answer has not come within timeoutMs of its start.
function giveUpAfter(request, timeoutMs, reject) {
    const timer = setTimeout(() => {
        reject(new Error(`no answer within ${timeoutMs} ms`));
        request.destroy();
    }, timeoutMs);
    request.on('close', () => clearTimeout(timer));
}

// ---- the events' elements, as the hubs read them

function attributes(pairs) {
    return pairs
        .filter(([, value]) => value !== undefined && value !== null)
        .map(([name, value]) => ` ${name}="${escape(String(value))}"`)
        .join('');
}

function hubInfo(hub) {
    return hub ? `<hub-info${attributes([['id', hub.hubId], ['name', hub.hubName]])}/>` : '';
}

function element(name, pairs, children = '') {
    return `<${name}${attributes(pairs)}>${children}</${name}>`;
}

function itemCreated(workspaceId, item, hub) {
    return element('item-created', [['workspace-id', workspaceId], ['item-id', item.uuid], ['creation-ts', item.creationTs],
        ['item-content', item.content]], hubInfo(hub));
}

function itemUpdated(workspaceId, item, hub) {
    return element('item-updated', [['workspace-id', workspaceId], ['item-id', item.uuid], ['creation-ts', item.creationTs],
        ['last-modification-ts', item.lastModificationTs], ['item-content', item.content]], hubInfo(hub));
}

// One item in the single form, several in the batch form.
function itemsCreated(workspaceId, items, hub) {
    if (items.length === 1)
        return itemCreated(workspaceId, items[0], hub);
    return element('items-created', [['workspace-id', workspaceId]],
        hubInfo(hub) + `<items>${items.map((item) => itemCreated(workspaceId, item, hub)).join('')}</items>`);
}

function itemsUpdated(workspaceId, items, hub) {
    if (items.length === 1)
        return itemUpdated(workspaceId, items[0], hub);
    return element('items-updated', [['workspace-id', workspaceId]],
        hubInfo(hub) + `<items>${items.map((item) => itemUpdated(workspaceId, item, hub)).join('')}</items>`);
}

function itemsDeleted(workspaceId, ids, hub) {
    return element('items-deleted', [['workspace-id', workspaceId]],
        `<items>${ids.map((id) => `<item-id>${escape(id)}</item-id>`).join('')}</items>` + hubInfo(hub));
}

function undoRedoStatus(workspaceId, board) {
    return element('undo-redo-status', [['workspace-id', workspaceId], ['undo-enabled', String(board.undo.length > 0)],
        ['redo-enabled', String(board.redo.length > 0)]]);
}

// The workspace's boards in their order, counted from 1 as the service counts them.
function boardsOrder(workspace) {
    return `<boards>${workspace.boardIds.map((id, index) => `<board${attributes([['board-id', id], ['order', index + 1]])}/>`).join('')}</boards>`;
}

function boardCreated(workspace, board, hub) {
    return element('board-created', [['workspace-id', workspace.uuid], ['board-id', board.uuid], ['board-name', board.title]],
        boardsOrder(workspace) + hubInfo(hub));
}

function boardDeleted(workspace, boardId, hub) {
    return element('board-deleted', [['workspace-id', workspace.uuid], ['board-id', boardId]], boardsOrder(workspace) + hubInfo(hub));
}

function boardNameChanged(workspace, board, hub) {
    return element('board-name-changed', [['workspace-id', workspace.uuid], ['board-id', board.uuid], ['board-name', board.title]],
        hubInfo(hub));
}

function boardsOrderUpdated(workspace, hub) {
    return element('boards-order-updated', [['workspace-id', workspace.uuid]], boardsOrder(workspace) + hubInfo(hub));
}

function boardThumbnailGenerated(workspaceId, boardId, url, hub) {
    return element('board-thumbnail-generated', [['workspace-id', workspaceId], ['board-id', boardId], ['url', url]], hubInfo(hub));
}

function workspaceEvent(name, workspace, hub, extra = []) {
    return element(name, [['workspace-id', workspace.uuid], ...extra], hubInfo(hub));
}

function fileEvent(name, file, md5sum) {
    return element(name, [['workspace-id', file.workspaceId], ['creation-ts', file.creationTs]],
        `<file-info${attributes([['uuid', file.uuid], ['name', encodeURIComponent(file.name)], ['url', file.url],
            ['mime-type', file.mimeType], ['file-size', file.stored.size], ['md5sum', md5sum]])}/>`);
}

function fileDeleted(workspaceId, fileId) {
    return element('file-deleted', [['workspace-id', workspaceId], ['file-uuid', fileId]]);
}

function filePreviewUpdated(file) {
    return element('file-preview-updated', [['workspace-id', file.workspaceId], ['file-uuid', file.uuid]]);
}

function filePreviewFailed(file) {
    return element('file-preview-failed', [['workspace-id', file.workspaceId], ['file-uuid', file.uuid]]);
}

module.exports = {
    ServiceEvents,
    itemsCreated, itemsUpdated, itemsDeleted, undoRedoStatus,
    boardCreated, boardDeleted, boardNameChanged, boardsOrderUpdated, boardThumbnailGenerated,
    workspaceEvent, fileEvent, fileDeleted, filePreviewUpdated, filePreviewFailed,
};
