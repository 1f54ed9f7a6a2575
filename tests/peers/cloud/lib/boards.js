'use strict';

const { parseJson } = require('./http');
const events = require('./events');
const { itemEvents, announceItems } = require('./items');

const isText = (value) => typeof value === 'string';

// Notes the records a copy of a board made, as created by the copy's request (numbered requestNo).
function noteCopies(model, context, board, copies, requestNo) {
    const request = `${context.req.method} ${context.req.url.split('?')[0]}`;
    for (const item of copies)
        model.note(item.uuid, context.hub, request, 'created', item, board.uuid, requestNo);
}

// Boards of a workspace: read (with items), create, copy, rename and reorder, delete; the board
// lock; undo and redo of item changes.
function register(service) {
    const model = service.model;
    const on = (method, path, handler) => service.router.on(method, path, handler);
    const base = '/sec/hub/workspaces/:workspace/boards';
    const missing = (status) => ({ status, json: { error: 'no such workspace or board' } });

    on('POST', base, (context) => {
        const { hub, params, body, baseUrl } = context;
        const { workspace, status } = model.workspaceFor(hub, params.workspace);
        if (!workspace)
            return missing(status);
        const input = parseJson(body);
        if (!input || !isText(input.title) || !isText(input.description))
            return { status: 400, json: { error: 'title and description are required' } };
        if (model.titleTaken(workspace, input.title))
            return { status: 412, json: { error: 'a board of that title exists' } };
        const board = model.createBoard(workspace, input);
        context.announce('others', workspace.uuid, board.uuid, events.boardCreated(workspace, board, hub));
        return { status: 201, json: model.boardView(board, true, baseUrl) };
    });

    on('POST', `${base}/copy`, (context) => {
        const { hub, params, body, baseUrl } = context;
        const { workspace, status } = model.workspaceFor(hub, params.workspace);
        if (!workspace)
            return missing(status);
        const input = parseJson(body);
        if (!input || !isText(input.sourceBoardUuid) || !isText(input.title) || !isText(input.description))
            return { status: 400, json: { error: 'sourceBoardUuid, title and description are required' } };
        const source = model.boards.get(input.sourceBoardUuid);
        if (!source || source.workspaceId !== workspace.uuid)
            return missing(404);
        if (model.titleTaken(workspace, input.title))
            return { status: 412, json: { error: 'a board of that title exists' } };
        // The copy's thumbnail is a stored file of its own, within the quotas.
        let thumbnail = null;
        if (source.thumbnail) {
            const refused = service.quotaRefusal(workspace, source.thumbnail.stored.size);
            if (refused)
                return refused;
            try {
                thumbnail = { ...source.thumbnail, stored: service.storage.copy(source.thumbnail.stored) };
            } catch (error) {
                return service.storageRefusal(error);
            }
        }
        const copy = model.createBoard(workspace, input);
        noteCopies(model, context, copy, model.copyItems(source, copy), model.nextRequest());
        copy.thumbnail = thumbnail;
        context.announce('others', workspace.uuid, copy.uuid, events.boardCreated(workspace, copy, hub));
        return { status: 201, json: model.boardView(copy, true, baseUrl) };
    });

    on('GET', `${base}/:board`, async ({ hub, params, baseUrl }) => {
        const { board, status } = model.boardFor(hub, params.workspace, params.board);
        return board ? { status: 200, json: model.boardView(board, true, baseUrl, await service.events.presence()) } : missing(status);
    });

    on('PUT', `${base}/:board`, (context) => {
        const { hub, params, body, baseUrl } = context;
        const { workspace, board, status } = model.boardFor(hub, params.workspace, params.board);
        if (!board)
            return missing(status);
        const input = parseJson(body);
        if (!input || !isText(input.title) || !Number.isInteger(input.pageOrder))
            return { status: 400, json: { error: 'title and pageOrder are required' } };
        if (model.titleTaken(workspace, input.title, board.uuid))
            return { status: 412, json: { error: 'a board of that title exists' } };
        const renamed = board.title !== input.title;
        board.title = input.title;
        // Positions count from 1; -1 (or any other below 1) keeps the board where it is.
        const order = workspace.boardIds.join(' ');
        if (input.pageOrder >= 1) {
            workspace.boardIds = workspace.boardIds.filter((id) => id !== board.uuid);
            workspace.boardIds.splice(Math.min(input.pageOrder - 1, workspace.boardIds.length), 0, board.uuid);
        }
        board.lastModificationTs = model.now();
        if (renamed)
            context.announce('others', workspace.uuid, board.uuid, events.boardNameChanged(workspace, board, hub));
        if (workspace.boardIds.join(' ') !== order)
            context.announce('others', workspace.uuid, board.uuid, events.boardsOrderUpdated(workspace, hub));
        return { status: 200, json: model.boardView(board, false, baseUrl) };
    });

    on('DELETE', `${base}/:board`, (context) => {
        const { hub, params } = context;
        const { workspace, board, status } = model.boardFor(hub, params.workspace, params.board);
        if (!board)
            return missing(status);
        workspace.boardIds = workspace.boardIds.filter((id) => id !== board.uuid);
        model.boards.delete(board.uuid);
        if (board.thumbnail)
            service.storage.remove(board.thumbnail.stored);
        // Its items go with it: each record's history says so, with the request.
        const request = `${context.req.method} ${context.req.url.split('?')[0]}`;
        const requestNo = model.nextRequest();
        for (const id of board.items.keys())
            model.note(id, hub, request, 'deleted', null, board.uuid, requestNo);
        context.announce('others', workspace.uuid, board.uuid, events.boardDeleted(workspace, board.uuid, hub));
        return { status: 204 };
    });

    on('PUT', `${base}/:board/lock`, ({ hub, params }) => {
        const { board, status } = model.boardFor(hub, params.workspace, params.board);
        if (!board)
            return missing(status);
        if (board.lockedBy && board.lockedBy !== hub.hubId)
            return { status: 409, json: { error: `locked by ${board.lockedBy}` } };
        board.lockedBy = hub.hubId;
        return { status: 204 };
    });

    on('PUT', `${base}/:board/unlock`, ({ hub, params }) => {
        const { board, status } = model.boardFor(hub, params.workspace, params.board);
        if (!board)
            return missing(status);
        if (board.lockedBy !== hub.hubId)
            return { status: 409, json: { error: 'not locked by this hub' } };
        board.lockedBy = null;
        return { status: 204 };
    });

    // Each step holds the item states before and after one request; undo puts "before" back. Its
    // events are made before anything moves: one that cannot be made leaves the board as it is.
    const step = (from, to, pick) => (context) => {
        const { hub, params } = context;
        const { board, status } = model.boardFor(hub, params.workspace, params.board);
        if (!board)
            return missing(status);
        if (board[from].length === 0)
            return { status: 412, json: { error: `nothing to ${from}` } };
        const change = board[from][board[from].length - 1];
        const changes = new Map();
        for (const [id, state] of change[pick]) {
            const before = board.items.has(id) ? board.items.get(id) : null;
            changes.set(id, [before, state ? { ...state, lastModificationTs: model.now() } : null]);
        }
        const made = itemEvents(board, changes, hub, service.limits.eventLimit);
        if (made.answer)
            return made.answer;
        board[from].pop();
        const requestNo = model.nextRequest();
        for (const [id, [before, after]] of changes) {
            if (after)
                board.items.set(id, after);
            else
                board.items.delete(id);
            model.note(id, hub, `${from} of board ${board.uuid}`, !after ? 'deleted' : before ? 'updated' : 'created', after, board.uuid,
                requestNo);
        }
        board[to].push(change);
        announceItems(context, board, made.events);
        return { status: 204 };
    };
    on('POST', `${base}/:board/undo`, step('undo', 'redo', 'before'));
    on('POST', `${base}/:board/redo`, step('redo', 'undo', 'after'));
}

module.exports = { register, noteCopies };
