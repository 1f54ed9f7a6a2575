'use strict';

const { parseJson } = require('./http');
const events = require('./events');

// The hub server's events of one change of a board's items ({id: [state before, state after]},
// null for no item): creations, updates and deletions, to every hub of the workspace. Made before
// the change is stored, so that a change whose events cannot be made is refused whole:
// {events: [{audience, xml}]}, or {answer} (413) when they would be longer than eventLimit.
function itemEvents(board, changes, hub, eventLimit) {
    const created = [], updated = [], deleted = [];
    let length = 0;
    for (const [id, [before, after]] of changes) {
        if (!after) {
            if (before)
                deleted.push(id);
        } else {
            (before ? updated : created).push(after);
            length += escapedLength(after.content) + 512;
        }
    }
    const tooLong = { answer: { status: 413, json: { error: `the events of a change are limited to ${eventLimit} characters` } } };
    if (length > eventLimit)
        return tooLong;
    const workspaceId = board.workspaceId;
    const made = [];
    try {
        if (deleted.length)
            made.push({ audience: 'all', xml: events.itemsDeleted(workspaceId, deleted, hub) });
        if (created.length)
            made.push({ audience: 'all', xml: events.itemsCreated(workspaceId, created, hub) });
        if (updated.length)
            made.push({ audience: 'all', xml: events.itemsUpdated(workspaceId, updated, hub) });
    } catch (error) {
        // A text longer than the engine's strings: the change is not stored.
        console.error(`cloud: the events of a change could not be made: ${error.message}`);
        return tooLong;
    }
    return { events: made };
}

// Announces a stored change: its items' events (itemEvents), then the board's undo and redo
// status to the hubs that have it open.
function announceItems(context, board, made) {
    for (const event of made)
        context.announce(event.audience, board.workspaceId, board.uuid, event.xml);
    context.announce('board', board.workspaceId, board.uuid, events.undoRedoStatus(board.workspaceId, board));
}

// The length of the text once escaped for XML (hubserver/xmltext.js), without making it.
function escapedLength(text) {
    let length = text.length;
    for (let i = 0; i < text.length; ++i) {
        const c = text.charCodeAt(i);
        if (c === 38)
            length += 4;
        else if (c === 60 || c === 62)
            length += 3;
        else if (c === 34 || c === 39)
            length += 5;
    }
    return length;
}

// An answer refusing the contents when one is longer than the item content limit, else null.
function contentRefusal(contents, limit) {
    for (const content of contents)
        if (Buffer.byteLength(content) > limit)
            return { status: 413, json: { error: `an item's content is limited to ${limit} bytes` } };
    return null;
}

// Items of a board, one at a time or many in one request. Every change is one undo step; a bulk
// change that finds nothing to change (an update naming no item, a deletion of items the board
// does not hold) is answered as the deletion of an unknown item is (404) and is no step: the board,
// its undo and redo and the hubs stay as they were.
function register(service) {
    const model = service.model;
    const on = (method, path, handler) => service.router.on(method, path, handler);
    const base = '/sec/hub/workspaces/:workspace/boards/:board/items';
    const missing = (status) => ({ status, json: { error: 'no such workspace, board or item' } });

    // Applies the new states ({id: state or null}), records the step and announces it; or, when
    // the change's events cannot be made, stores nothing and answers the refusal.
    const change = (context, board, after) => {
        const before = new Map();
        const changes = new Map();
        for (const [id, state] of after) {
            before.set(id, board.items.has(id) ? { ...board.items.get(id) } : null);
            changes.set(id, [before.get(id), state]);
        }
        const made = itemEvents(board, changes, context.hub, service.limits.eventLimit);
        if (made.answer)
            return made.answer;
        const request = `${context.req.method} ${context.req.url.split('?')[0]}`;
        const requestNo = model.nextRequest();
        for (const [id, state] of after) {
            model.note(id, context.hub, request, !state ? 'deleted' : before.get(id) ? 'updated' : 'created', state, board.uuid, requestNo);
            if (state)
                board.items.set(id, state);
            else
                board.items.delete(id);
        }
        model.pushUndo(board, { before, after });
        board.lastModificationTs = model.now();
        announceItems(context, board, made.events);
        return null;
    };
    const tooLong = (contents) => contentRefusal(contents, service.limits.itemContentLimit);

    // Registered before "/:item" so that "bulk" is not taken for an item id.
    on('PUT', `${base}/bulk`, (context) => {
        const { hub, params, body } = context;
        const { board, status } = model.boardFor(hub, params.workspace, params.board);
        if (!board)
            return missing(status);
        const input = parseJson(body);
        if (!Array.isArray(input) || !input.every((entry) => entry && typeof entry.uuid === 'string' && typeof entry.content === 'string'))
            return { status: 400, json: { error: 'an array of {uuid, content} is expected' } };
        if (input.length === 0 || input.some((entry) => !board.items.has(entry.uuid)))
            return missing(404);
        const refused = tooLong(input.map((entry) => entry.content));
        if (refused)
            return refused;
        const time = model.now();
        return change(context, board, new Map(input.map((entry) => [entry.uuid, { ...board.items.get(entry.uuid), content: entry.content, lastModificationTs: time }])))
            || { status: 204 };
    });

    on('DELETE', `${base}/bulk`, (context) => {
        const { hub, params, body } = context;
        const { board, status } = model.boardFor(hub, params.workspace, params.board);
        if (!board)
            return missing(status);
        const input = parseJson(body);
        if (!Array.isArray(input) || !input.every((id) => typeof id === 'string'))
            return { status: 400, json: { error: 'an array of item ids is expected' } };
        const held = input.filter((id) => board.items.has(id));
        if (held.length === 0)
            return missing(404);
        return change(context, board, new Map(held.map((id) => [id, null]))) || { status: 204 };
    });

    on('POST', base, (context) => {
        const { hub, params, body } = context;
        const { board, status } = model.boardFor(hub, params.workspace, params.board);
        if (!board)
            return missing(status);
        const input = parseJson(body);
        if (!input || typeof input.content !== 'string')
            return { status: 400, json: { error: 'content must be the item JSON as text' } };
        const refused = tooLong([input.content]);
        if (refused)
            return refused;
        const time = model.now();
        const item = { uuid: model.newId(), content: input.content, creationTs: time, lastModificationTs: time };
        return change(context, board, new Map([[item.uuid, item]])) || { status: 201, json: { uuid: item.uuid, creationTs: item.creationTs } };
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
        const refused = tooLong([input.content]);
        if (refused)
            return refused;
        const updated = { ...item, content: input.content, lastModificationTs: model.now() };
        return change(context, board, new Map([[item.uuid, updated]]))
            || { status: 200, json: { uuid: updated.uuid, lastModificationTs: updated.lastModificationTs, creationTs: updated.creationTs } };
    });

    on('DELETE', `${base}/:item`, (context) => {
        const { hub, params } = context;
        const { board, status } = model.boardFor(hub, params.workspace, params.board);
        if (!board)
            return missing(status);
        if (!board.items.has(params.item))
            return missing(404);
        return change(context, board, new Map([[params.item, null]])) || { status: 204 };
    });
}

module.exports = { register, itemEvents, announceItems };
