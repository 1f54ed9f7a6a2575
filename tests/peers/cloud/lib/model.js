'use strict';

const crypto = require('crypto');

// The service's data: workspaces with their boards and items, files with their page previews,
// timed uploads, thumbnails, shares and feedback. Views turn them into the JSON the service sends.
class CloudModel {
    constructor() {
        this.reset();
    }

    // Empties the service in place: the endpoint families keep their reference to the model.
    reset() {
        this.workspaces = new Map();
        this.boards = new Map();
        this.files = new Map();
        this.uploads = new Map();
        this.shares = [];
        this.feedback = [];
        this.feedbackBytes = 0;
        this.lastTime = 0;
        // What happened to each item record, by record id, for a test's report; the requests
        // that changed records are numbered, so that one request's changes are told as one.
        this.history = new Map();
        this.historyCount = 0;
        this.historyBytes = 0;
        this.requestCount = 0;
    }

    // The service's bounds (limits.js), set by the service.
    setLimits(limits) {
        this.limits = limits;
    }

    // A number for a request that changes records, to give each of its notes.
    nextRequest() {
        this.requestCount += 1;
        return this.requestCount;
    }

    // One change of an item record: which hub's request (and its number) made it on which board,
    // what it did and, when the record stays, its creation and modification times and what its
    // content shows (the shape's id, type, place, size, turn, scale, style, text, background, picture
    // address and a stroke's number of points). Noted only when the run asks for it (keepHistory:
    // a person's local service notes nothing), within the bounds of limits.js: a string field
    // longer than historyTextBytes is noted by its length ("<field>Length"), and past historySteps
    // notes or historyBytes of their fields the oldest records' notes go.
    note(recordId, hub, request, change, state, board, requestNo) {
        if (!this.keepHistory)
            return;
        const step = { at: Date.now(), hub: hub ? hub.hubId : '', request, requestNo, change, board: board || '' };
        if (state) {
            step.creationTs = state.creationTs;
            step.lastModificationTs = state.lastModificationTs;
            let content = null;
            try {
                content = JSON.parse(state.content);
            } catch (e) {
                // Content that is no JSON has nothing to report.
            }
            if (content && typeof content === 'object') {
                if (content.position)
                    step.position = { x: content.position.x, y: content.position.y };
                for (const key of ['uuid', 'type', 'size', 'rotation', 'scale', 'lineColor', 'lineWidth', 'brushColor', 'text',
                    'backgroundcolor', 'url'])
                    if (content[key] !== undefined)
                        step[key] = content[key];
                // A stroke's points are many: their number stands for them.
                if (Array.isArray(content.points))
                    step.points = content.points.length;
            }
        }
        let bytes = 0;
        for (const [key, value] of Object.entries(step)) {
            const text = typeof value === 'string' ? value : JSON.stringify(value);
            if (text !== undefined && text.length > this.limits.historyTextBytes) {
                step[`${key}Length`] = text.length;
                delete step[key];
            } else {
                bytes += key.length + (text === undefined ? 0 : text.length);
            }
        }
        step.bytes = bytes;
        if (!this.history.has(recordId))
            this.history.set(recordId, []);
        this.history.get(recordId).push(step);
        // Bounded: the oldest records' notes go first.
        this.historyCount += 1;
        this.historyBytes += bytes;
        for (const [id, steps] of this.history) {
            if (this.historyCount <= this.limits.historySteps && this.historyBytes <= this.limits.historyBytes)
                break;
            this.history.delete(id);
            this.historyCount -= steps.length;
            this.historyBytes -= steps.reduce((sum, each) => sum + each.bytes, 0);
        }
    }

    // Records a step of the board's undo history ({before, after}: item states by id) and keeps
    // the history, undo and redo together, within its bounds: the oldest steps go first (a step
    // larger than the whole bound keeps none).
    pushUndo(board, step) {
        board.undo.push({ ...step, bytes: stepBytes(step) });
        board.redo = [];
        this.trimUndo(board);
    }

    trimUndo(board) {
        const limits = this.limits;
        let bytes = [...board.undo, ...board.redo].reduce((sum, step) => sum + step.bytes, 0);
        while (board.undo.length + board.redo.length > limits.undoSteps || (bytes > limits.undoBytes && board.undo.length + board.redo.length > 0)) {
            const dropped = board.undo.length > 0 ? board.undo.shift() : board.redo.shift();
            bytes -= dropped.bytes;
        }
    }

    // Bytes stored for the workspace: its documents and its boards' thumbnails.
    workspaceUsage(workspace) {
        let bytes = 0;
        for (const id of workspace.fileIds)
            bytes += this.files.get(id).stored.size;
        for (const id of workspace.boardIds) {
            const thumbnail = this.boards.get(id).thumbnail;
            bytes += thumbnail ? thumbnail.stored.size : 0;
        }
        return bytes;
    }

    // Bytes stored by the whole service: every workspace's, the timed uploads and shared files.
    totalUsage() {
        let bytes = 0;
        for (const workspace of this.workspaces.values())
            bytes += this.workspaceUsage(workspace);
        for (const upload of this.uploads.values())
            bytes += upload.stored.size;
        for (const share of this.shares)
            bytes += share.stored.size;
        return bytes;
    }

    historyView() {
        return Object.fromEntries([...this.history].map(([id, steps]) => [id, steps.map(({ bytes, ...step }) => step)]));
    }

    newId() {
        return crypto.randomUUID();
    }

    // Milliseconds since the epoch, strictly increasing so that every change is told apart.
    now() {
        this.lastTime = Math.max(Date.now(), this.lastTime + 1);
        return this.lastTime;
    }

    ownerOf(hub) {
        return { serialNumber: hub.serialNumber, hubId: hub.hubId, hubName: hub.hubName, userId: hub.userId || '' };
    }

    createWorkspace(hub, { title, description, width, height, draft = true }) {
        const time = this.now();
        const workspace = {
            uuid: this.newId(), title, description, width, height, draft,
            creationTs: time, lastModificationTs: time,
            owner: this.ownerOf(hub), access: new Map(), boardIds: [], fileIds: [],
        };
        this.workspaces.set(workspace.uuid, workspace);
        return workspace;
    }

    createBoard(workspace, { title, description }) {
        const time = this.now();
        const board = {
            uuid: this.newId(), workspaceId: workspace.uuid, title, description,
            creationTs: time, lastModificationTs: time, items: new Map(), undo: [], redo: [],
            lockedBy: null, thumbnail: null,
        };
        this.boards.set(board.uuid, board);
        workspace.boardIds.push(board.uuid);
        workspace.lastModificationTs = time;
        return board;
    }

    // The source board's items copied onto the target board: each a record of its own (a new id,
    // the same times) whose content names the target board and its workspace ("boardid",
    // "canvasid"), so that nothing of the copy is taken for the source's. The copies, in order.
    copyItems(source, target) {
        const copies = [];
        for (const item of source.items.values()) {
            const copy = { ...item, uuid: this.newId(), content: contentOnBoard(item.content, target) };
            target.items.set(copy.uuid, copy);
            copies.push(copy);
        }
        return copies;
    }

    boardsOf(workspace) {
        return workspace.boardIds.map((id) => this.boards.get(id));
    }

    // The workspace when the hub owns it or was granted access: { workspace } or { status }.
    workspaceFor(hub, id) {
        const workspace = this.workspaces.get(id);
        if (!workspace)
            return { status: 404 };
        if (workspace.owner.serialNumber !== hub.serialNumber && !workspace.access.has(hub.hubId))
            return { status: 403 };
        return { workspace };
    }

    // { workspace, file } when the hub may see the workspace and the file is in it, or { answer }.
    fileFor(hub, workspaceId, fileId) {
        const { workspace, status } = this.workspaceFor(hub, workspaceId);
        if (!workspace)
            return { answer: { status, json: { error: 'no such workspace' } } };
        const file = this.files.get(fileId);
        if (!file || file.workspaceId !== workspace.uuid)
            return { answer: { status: 404, json: { error: 'no such file' } } };
        return { workspace, file };
    }

    boardFor(hub, workspaceId, boardId) {
        const found = this.workspaceFor(hub, workspaceId);
        if (!found.workspace)
            return found;
        const board = this.boards.get(boardId);
        if (!board || board.workspaceId !== workspaceId)
            return { status: 404 };
        return { workspace: found.workspace, board };
    }

    titleTaken(workspace, title, exceptId) {
        return this.boardsOf(workspace).some((board) => board.title === title && board.uuid !== exceptId);
    }

    itemView(item) {
        return { uuid: item.uuid, content: item.content, creationTs: item.creationTs, lastModificationTs: item.lastModificationTs };
    }

    // presence: the hubs the hub server has in each workspace and on each board (events.js), or
    // null without a hub server, when a workspace's hubs are those granted access and a board's
    // none.
    boardView(board, withItems, baseUrl, presence = null) {
        const workspace = this.workspaces.get(board.workspaceId);
        const view = {
            uuid: board.uuid, title: board.title, description: board.description,
            creationTs: board.creationTs, lastModificationTs: board.lastModificationTs,
            // Positions count from 1, as the service's do.
            pageOrder: workspace.boardIds.indexOf(board.uuid) + 1,
            thumbnailInfo: board.thumbnail ? { url: `${baseUrl}/sec/hub/workspaces/${workspace.uuid}/boards/${board.uuid}/thumbnails` } : null,
            connectedHubs: presence ? (presence.boards[`${board.workspaceId} ${board.uuid}`] || []) : [],
            undoRedoStatus: { undoEnabled: board.undo.length > 0, redoEnabled: board.redo.length > 0 },
        };
        if (withItems)
            view.items = [...board.items.values()].map((item) => this.itemView(item));
        return view;
    }

    workspaceView(workspace, baseUrl, presence = null) {
        return {
            uuid: workspace.uuid, title: workspace.title, description: workspace.description,
            creationTs: workspace.creationTs, lastModificationTs: workspace.lastModificationTs,
            width: workspace.width, height: workspace.height, draft: workspace.draft,
            hubOwner: { hubId: workspace.owner.hubId, hubName: workspace.owner.hubName, userId: workspace.owner.userId },
            connectedHubs: presence ? (presence.workspaces[workspace.uuid] || [])
                : [...workspace.access.values()].map((hub) => ({ hubId: hub.hubId, hubName: hub.hubName })),
            boards: this.boardsOf(workspace).map((board) => this.boardView(board, false, baseUrl, presence)),
        };
    }

    // presence: as for boardView; the file's hubs are those the hub server has with it open.
    fileView(file, presence = null) {
        return {
            uuid: file.uuid, name: encodeURIComponent(file.name), url: file.url, mimeType: file.mimeType,
            creationTs: file.creationTs, fileSize: file.stored.size,
            hubsInDocument: presence && presence.files ? (presence.files[`${file.workspaceId} ${file.uuid}`] || []) : [],
        };
    }

    // What the tests may look at: everything but file contents (sizes and digests instead), and
    // the shared files' bytes read from disk.
    dump(storage) {
        const described = (stored) => ({ length: stored.size, sha256: stored.sha256 });
        return {
            workspaces: [...this.workspaces.values()].map((workspace) => ({
                ...this.workspaceView(workspace, ''),
                owner: workspace.owner.serialNumber,
                files: workspace.fileIds,
            })),
            boards: [...this.boards.values()].map((board) => ({
                ...this.boardView(board, true, ''),
                workspace: board.workspaceId,
                lockedBy: board.lockedBy,
                undo: board.undo.length,
                redo: board.redo.length,
                thumbnail: board.thumbnail ? { name: board.thumbnail.name, ...described(board.thumbnail.stored) } : null,
            })),
            files: [...this.files.values()].map((file) => ({
                uuid: file.uuid, workspace: file.workspaceId, name: file.name, ...described(file.stored),
            })),
            uploads: [...this.uploads.values()].map((upload) => ({ id: upload.id, name: upload.name, ...described(upload.stored) })),
            shares: this.shares.map(({ stored, ...share }) => ({ ...share, fileBase64: storage.read(stored).toString('base64') })),
            feedback: this.feedback.map(({ bytes, ...entry }) => entry),
        };
    }
}

// An item's content (the shape's JSON, as a hub writes it) naming the board and its workspace;
// content that is no JSON object, or names neither, stays as it is.
function contentOnBoard(content, board) {
    let value;
    try {
        value = JSON.parse(content);
    } catch (e) {
        return content;
    }
    if (!value || typeof value !== 'object' || Array.isArray(value) || !('boardid' in value || 'canvasid' in value))
        return content;
    if ('boardid' in value)
        value.boardid = board.uuid;
    if ('canvasid' in value)
        value.canvasid = board.workspaceId;
    return JSON.stringify(value);
}

// The bytes of an undo step: the content of every item state it holds.
function stepBytes(step) {
    let bytes = 0;
    for (const states of [step.before, step.after])
        for (const state of states.values())
            bytes += state ? Buffer.byteLength(state.content) : 0;
    return bytes;
}

module.exports = { CloudModel };
