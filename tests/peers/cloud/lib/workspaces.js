'use strict';

const { parseJson } = require('./http');
const events = require('./events');
const { noteCopies } = require('./boards');

const isText = (value) => typeof value === 'string';
const isInteger = (value) => Number.isInteger(value);

// Workspaces: list, create, read, rename, delete, grant access, leave, duplicate, save.
function register(service) {
    const model = service.model;
    const on = (method, path, handler) => service.router.on(method, path, handler);
    const found = (hub, id) => model.workspaceFor(hub, id);

    on('GET', '/sec/hub/workspaces', async ({ hub, baseUrl }) => {
        const presence = await service.events.presence();
        const visible = [...model.workspaces.values()].filter((workspace) => !found(hub, workspace.uuid).status);
        return { status: 200, json: { workspaces: visible.map((workspace) => model.workspaceView(workspace, baseUrl, presence)) } };
    });

    on('POST', '/sec/hub/workspaces', ({ hub, body, baseUrl }) => {
        const input = parseJson(body);
        if (!input || !isText(input.title) || !isText(input.description) || !isInteger(input.width) || !isInteger(input.height))
            return { status: 400, json: { error: 'title, description, width and height are required' } };
        const workspace = model.createWorkspace(hub, input);
        model.createBoard(workspace, { title: 'Board 1', description: '' });
        return { status: 201, json: model.workspaceView(workspace, baseUrl) };
    });

    // Registered before "/:workspace" so that "copy" is not taken for an id.
    on('POST', '/sec/hub/workspaces/copy', (context) => {
        const { hub, body, baseUrl } = context;
        const input = parseJson(body);
        if (!input || !isText(input.sourceWorkspaceUuid) || !isText(input.title) || !isText(input.description))
            return { status: 400, json: { error: 'sourceWorkspaceUuid, title and description are required' } };
        const source = found(hub, input.sourceWorkspaceUuid);
        if (!source.workspace)
            return { status: source.status, json: { error: 'no such workspace' } };
        // The copies' thumbnails are stored files of their own, within the quotas.
        const thumbnails = model.boardsOf(source.workspace).map((board) => board.thumbnail).filter((thumbnail) => thumbnail);
        const refused = service.quotaRefusal(null, thumbnails.reduce((sum, thumbnail) => sum + thumbnail.stored.size, 0));
        if (refused)
            return refused;
        const copies = new Map();
        try {
            for (const thumbnail of thumbnails)
                copies.set(thumbnail, { ...thumbnail, stored: service.storage.copy(thumbnail.stored) });
        } catch (error) {
            for (const copied of copies.values())
                service.storage.remove(copied.stored);
            return service.storageRefusal(error);
        }
        const copy = model.createWorkspace(hub, { ...source.workspace, title: input.title, description: input.description });
        const requestNo = model.nextRequest();
        for (const board of model.boardsOf(source.workspace)) {
            const boardCopy = model.createBoard(copy, board);
            noteCopies(model, context, boardCopy, model.copyItems(board, boardCopy), requestNo);
            boardCopy.thumbnail = board.thumbnail ? copies.get(board.thumbnail) : null;
        }
        return { status: 201, json: model.workspaceView(copy, baseUrl) };
    });

    on('GET', '/sec/hub/workspaces/:workspace', async ({ hub, params, baseUrl }) => {
        const { workspace, status } = found(hub, params.workspace);
        if (!workspace)
            return { status, json: { error: 'no such workspace' } };
        return { status: 200, json: model.workspaceView(workspace, baseUrl, await service.events.presence()) };
    });

    on('PUT', '/sec/hub/workspaces/:workspace', (context) => {
        const { hub, params, body, baseUrl } = context;
        const { workspace, status } = found(hub, params.workspace);
        if (!workspace)
            return { status, json: { error: 'no such workspace' } };
        const input = parseJson(body);
        if (!input || !isText(input.title) || !isText(input.description))
            return { status: 400, json: { error: 'title and description are required' } };
        const renamed = workspace.title !== input.title;
        workspace.title = input.title;
        workspace.description = input.description;
        workspace.lastModificationTs = model.now();
        if (renamed)
            context.announce('others', workspace.uuid, '', events.workspaceEvent('workspace-name-changed', workspace, hub,
                [['workspace-name', workspace.title]]));
        return { status: 200, json: model.workspaceView(workspace, baseUrl) };
    });

    on('DELETE', '/sec/hub/workspaces/:workspace', (context) => {
        const { hub, params } = context;
        const { workspace, status } = found(hub, params.workspace);
        if (!workspace)
            return { status, json: { error: 'no such workspace' } };
        if (workspace.owner.serialNumber !== hub.serialNumber)
            return { status: 403, json: { error: 'only the owner deletes a workspace' } };
        // Everything of it goes: its boards with their thumbnails, its documents with their
        // renderings (conversions stopped, pages removed) and their pages' sessions.
        for (const id of workspace.boardIds) {
            const board = model.boards.get(id);
            model.boards.delete(id);
            if (board.thumbnail)
                service.storage.remove(board.thumbnail.stored);
        }
        for (const id of workspace.fileIds)
            service.removeFile(model.files.get(id));
        model.workspaces.delete(workspace.uuid);
        context.announce('others', workspace.uuid, '', events.workspaceEvent('workspace-deleted', workspace, hub));
        return { status: 204 };
    });

    on('PUT', '/sec/hub/workspaces/:workspace/grant-access', ({ hub, params, body }) => {
        const { workspace, status } = found(hub, params.workspace);
        if (!workspace)
            return { status, json: { error: 'no such workspace' } };
        const input = parseJson(body);
        if (!input || !isText(input.hubId) || !input.hubId)
            return { status: 400, json: { error: 'hubId is required' } };
        const grantee = [...service.hubs.values()].find((candidate) => candidate.hubId === input.hubId);
        if (!grantee)
            return { status: 404, json: { error: 'no such hub' } };
        workspace.access.set(grantee.hubId, { hubId: grantee.hubId, hubName: grantee.hubName });
        return { status: 204 };
    });

    on('DELETE', '/sec/hub/workspaces/:workspace/leave', ({ hub, params }) => {
        const { workspace, status } = found(hub, params.workspace);
        if (!workspace)
            return { status, json: { error: 'no such workspace' } };
        if (workspace.owner.serialNumber === hub.serialNumber)
            return { status: 409, json: { error: 'the owner cannot leave its workspace' } };
        workspace.access.delete(hub.hubId);
        // Out of the workspace, out of its documents' sessions.
        service.endSessionsWithoutAccess(workspace.uuid, workspace.fileIds);
        return { status: 204 };
    });

    on('PUT', '/sec/hub/workspaces/:workspace/save', (context) => {
        const { hub, params } = context;
        const { workspace, status } = found(hub, params.workspace);
        if (!workspace)
            return { status, json: { error: 'no such workspace' } };
        workspace.draft = false;
        workspace.lastModificationTs = model.now();
        context.announce('others', workspace.uuid, '', events.workspaceEvent('workspace-saved', workspace, hub));
        return { status: 204 };
    });
}

module.exports = { register };
