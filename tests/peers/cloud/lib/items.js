'use strict';

const { parseJson } = require('./http');
const events = require('./events');

// The hub server's events of one change of a board's items ({id: [state before, state after]},
// null for no item): creations, updates and deletions, to every hub of the workspace, then the
// board's undo and redo status to the hubs that have it open.
function announceItems(context, board, changes) {
    const created = [], updated = [], deleted = [];
    for (const [id, [before, after]] of changes) {
        if (!after) {
            if (before)
                deleted.push(id);
        } else if (!before) {
            created.push(after);
        } else {
            updated.push(after);
        }
    }
    const workspaceId = board.workspaceId;
    const hub = context.hub;
    if (deleted.length)
        context.announce('all', workspaceId, board.uuid, events.itemsDeleted(workspaceId, deleted, hub));
    if (created.length)
        context.announce('all', workspaceId, board.uuid, events.itemsCreated(workspaceId, created, hub));
    if (updated.length)
        context.announce('all', workspaceId, board.uuid, events.itemsUpdated(workspaceId, updated, hub));
    context.announce('board', workspaceId, board.uuid, events.undoRedoStatus(workspaceId, board));
}

// Items of a board, one at a time or many in one request. Every change is one undo step.
function register(service) {
    const model = service.model;
    const on = (method, path, handler) => service.router.on(method, path, handler);
    const base = '/sec/hub/workspaces/:workspace/boards/:board/items';
    const missing = (status) => ({ status, json: { error: 'no such workspace, board or item' } });

    // Applies the new states ({id: state or null}), records the step and announces it.
    const change = (context, board, after) => {
        const before = new Map();
        const changes = new Map();
        const request = `${context.req.method} ${context.req.url.split('?')[0]}`;
        const requestNo = model.nextRequest();
        for (const [id, state] of after) {
            before.set(id, board.items.has(id) ? { ...board.items.get(id) } : null);
            changes.set(id, [before.get(id), state]);
            model.note(id, context.hub, request, !state ? 'deleted' : before.get(id) ? 'updated' : 'created', state, board.uuid, requestNo);
            if (state)
                board.items.set(id, state);
            else
                board.items.delete(id);
        }
        board.undo.push({ before, after });
        board.redo = [];
        board.lastModificationTs = model.now();
        announceItems(context, board, changes);
    };

    // Registered before "/:item" so that "bulk" is not taken for an item id.
    on('PUT', `${base}/bulk`, (context) => {
        const { hub, params, body } = context;
        const { board, status } = model.boardFor(hub, params.workspace, params.board);
        if (!board)
            return missing(status);
        const input = parseJson(body);
        if (!Array.isArray(input) || !input.every((entry) => entry && typeof entry.uuid === 'string' && typeof entry.content === 'string'))
            return { status: 400, json: { error: 'an array of {uuid, content} is expected' } };
        if (input.some((entry) => !board.items.has(entry.uuid)))
            return missing(404);
        const time = model.now();
        change(context, board, new Map(input.map((entry) => [entry.uuid, { ...board.items.get(entry.uuid), content: entry.content, lastModificationTs: time }])));
        return { status: 204 };
    });

    on('DELETE', `${base}/bulk`, (context) => {
        const { hub, params, body } = context;
        const { board, status } = model.boardFor(hub, params.workspace, params.board);
        if (!board)
            return missing(status);
        const input = parseJson(body);
        if (!Array.isArray(input) || !input.every((id) => typeof id === 'string'))
            return { status: 400, json: { error: 'an array of item ids is expected' } };
        change(context, board, new Map(input.filter((id) => board.items.has(id)).map((id) => [id, null])));
        return { status: 204 };
    });

    on('POST', base, (context) => {
        const { hub, params, body } = context;
        const { board, status } = model.boardFor(hub, params.workspace, params.board);
        if (!board)
            return missing(status);
        const input = parseJson(body);
        if (!input || typeof input.content !== 'string')
            return { status: 400, json: { error: 'content must be the item JSON as text' } };
        const time = model.now();
        const item = { uuid: model.newId(), content: input.content, creationTs: time, lastModificationTs: time };
        change(context, board, new Map([[item.uuid, item]]));
        return { status: 201, json: { uuid: item.uuid, creationTs: item.creationTs } };
    });

    on('PUT', `${base}/:item`, (context) => {
        const { hub, params, body } = context;
        const { board, status } = model.boardFor(hub, params.workspace, params.board);
        if (!board)
            return missing(status);
        const item = board.items.get(params.item);
        if (!item)
            return missing(404);
        const input = parseJson(body);
        if (!input || typeof input.content !== 'string')
            return { status: 400, json: { error: 'content must be the item JSON as text' } };
        const updated = { ...item, content: input.content, lastModificationTs: model.now() };
        change(context, board, new Map([[item.uuid, updated]]));
        return { status: 200, json: { uuid: updated.uuid, lastModificationTs: updated.lastModificationTs, creationTs: updated.creationTs } };
    });

    on('DELETE', `${base}/:item`, (context) => {
        const { hub, params } = context;
        const { board, status } = model.boardFor(hub, params.workspace, params.board);
        if (!board)
            return missing(status);
        if (!board.items.has(params.item))
            return missing(404);
        change(context, board, new Map([[params.item, null]]));
        return { status: 204 };
    });
}

module.exports = { register, announceItems };
