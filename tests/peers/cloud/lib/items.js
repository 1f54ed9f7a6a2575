'use strict';

const { parseJson } = require('./http');

// Items of a board, one at a time or many in one request. Every change is one undo step.
function register(service) {
    const model = service.model;
    const on = (method, path, handler) => service.router.on(method, path, handler);
    const base = '/sec/hub/workspaces/:workspace/boards/:board/items';
    const missing = (status) => ({ status, json: { error: 'no such workspace, board or item' } });

    // Applies the new states ({id: state or null}) and records the step.
    const change = (board, after) => {
        const before = new Map();
        for (const [id, state] of after) {
            before.set(id, board.items.has(id) ? { ...board.items.get(id) } : null);
            if (state)
                board.items.set(id, state);
            else
                board.items.delete(id);
        }
        board.undo.push({ before, after });
        board.redo = [];
        board.lastModificationTs = model.now();
    };

    // Registered before "/:item" so that "bulk" is not taken for an item id.
    on('PUT', `${base}/bulk`, ({ hub, params, body }) => {
        const { board, status } = model.boardFor(hub, params.workspace, params.board);
        if (!board)
            return missing(status);
        const input = parseJson(body);
        if (!Array.isArray(input) || !input.every((entry) => entry && typeof entry.uuid === 'string' && typeof entry.content === 'string'))
            return { status: 400, json: { error: 'an array of {uuid, content} is expected' } };
        if (input.some((entry) => !board.items.has(entry.uuid)))
            return missing(404);
        const time = model.now();
        change(board, new Map(input.map((entry) => [entry.uuid, { ...board.items.get(entry.uuid), content: entry.content, lastModificationTs: time }])));
        return { status: 204 };
    });

    on('DELETE', `${base}/bulk`, ({ hub, params, body }) => {
        const { board, status } = model.boardFor(hub, params.workspace, params.board);
        if (!board)
            return missing(status);
        const input = parseJson(body);
        if (!Array.isArray(input) || !input.every((id) => typeof id === 'string'))
            return { status: 400, json: { error: 'an array of item ids is expected' } };
        change(board, new Map(input.filter((id) => board.items.has(id)).map((id) => [id, null])));
        return { status: 204 };
    });

    on('POST', base, ({ hub, params, body }) => {
        const { board, status } = model.boardFor(hub, params.workspace, params.board);
        if (!board)
            return missing(status);
        const input = parseJson(body);
        if (!input || typeof input.content !== 'string')
            return { status: 400, json: { error: 'content must be the item JSON as text' } };
        const time = model.now();
        const item = { uuid: model.newId(), content: input.content, creationTs: time, lastModificationTs: time };
        change(board, new Map([[item.uuid, item]]));
        return { status: 201, json: { uuid: item.uuid, creationTs: item.creationTs } };
    });

    on('PUT', `${base}/:item`, ({ hub, params, body }) => {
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
        change(board, new Map([[item.uuid, updated]]));
        return { status: 200, json: { uuid: updated.uuid, lastModificationTs: updated.lastModificationTs, creationTs: updated.creationTs } };
    });

    on('DELETE', `${base}/:item`, ({ hub, params }) => {
        const { board, status } = model.boardFor(hub, params.workspace, params.board);
        if (!board)
            return missing(status);
        if (!board.items.has(params.item))
            return missing(404);
        change(board, new Map([[params.item, null]]));
        return { status: 204 };
    });
}

module.exports = { register };
