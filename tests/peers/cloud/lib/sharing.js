'use strict';

const fs = require('fs');
const { partsOf, fileNameOf, filePartOf, uploadOf } = require('./files');
const events = require('./events');

const textOf = (parts, name) => {
    const part = parts.find((candidate) => candidate.name === name && candidate.filename === null);
    if (!part)
        return undefined;
    return (part.data || fs.readFileSync(part.file)).toString('utf8');
};

// Board thumbnails, sharing a workspace by e-mail, and feedback.
function register(service) {
    const model = service.model;
    const on = (method, path, handler) => service.router.on(method, path, handler);
    const thumbnails = '/sec/hub/workspaces/:workspace/boards/:board/thumbnails';

    on('GET', thumbnails, ({ hub, params }) => {
        const { board, status } = model.boardFor(hub, params.workspace, params.board);
        if (!board)
            return { status, json: { error: 'no such workspace or board' } };
        if (!board.thumbnail)
            return { status: 404, json: { error: 'no thumbnail yet' } };
        return { status: 200, headers: { 'Content-Type': 'image/png' }, file: board.thumbnail.stored.path };
    });

    // A thumbnail is stored on disk, within the workspace's quota, as a document is (files.js).
    on('PUT', thumbnails, async (context) => {
        const { hub, params, req, body, baseUrl } = context;
        const upload = uploadOf(req, body);
        const checked = () => {
            const { workspace, board, status } = model.boardFor(hub, params.workspace, params.board);
            if (!board)
                return { answer: { status, json: { error: 'no such workspace or board' } } };
            if (upload.answer)
                return { answer: upload.answer };
            const refused = service.quotaRefusal(workspace, upload.part.length, board.thumbnail ? board.thumbnail.stored.size : 0);
            return refused ? { answer: refused } : { board };
        };
        const first = checked();
        if (first.answer)
            return first.answer;
        let stored;
        try {
            stored = await service.storage.take(upload.part);
        } catch (error) {
            return service.storageRefusal(error);
        }
        const { board, answer } = checked();
        if (answer) {
            service.storage.remove(stored);
            return answer;
        }
        const { name, part } = upload;
        const time = model.now();
        if (board.thumbnail)
            service.storage.remove(board.thumbnail.stored);
        board.thumbnail = {
            name: name, stored,
            creationTs: board.thumbnail ? board.thumbnail.creationTs : time, lastModificationTs: time,
        };
        const url = `${baseUrl}/sec/hub/workspaces/${params.workspace}/boards/${board.uuid}/thumbnails`;
        context.announce('others', board.workspaceId, board.uuid, events.boardThumbnailGenerated(board.workspaceId, board.uuid, url, hub));
        return {
            status: 200,
            json: {
                name: encodeURIComponent(name),
                url,
                mimeType: 'image/png',
                creationTs: board.thumbnail.creationTs,
                lastModificationTs: time,
                fileSize: part.length,
                md5Sum: stored.md5,
            },
        };
    });

    // The shared file is kept on disk (so that a test can open what was shared), within the
    // service's quota.
    on('POST', '/sec/hub/workspaces/:workspace/share', async ({ hub, params, req, body }) => {
        const { workspace, status } = model.workspaceFor(hub, params.workspace);
        if (!workspace)
            return { status, json: { error: 'no such workspace' } };
        const named = fileNameOf(req);
        if (!named.name)
            return named.answer;
        const multipart = partsOf(req, body);
        if (!multipart.parts)
            return multipart.answer;
        const file = filePartOf(multipart.parts);
        const destination = textOf(multipart.parts, 'destination');
        if (!file || !destination || !/^[^@\s]+@[^@\s]+$/.test(destination))
            return { status: 400, json: { error: 'a file and a destination address are required' } };
        const refused = service.quotaRefusal(null, file.length);
        if (refused)
            return refused;
        let stored;
        try {
            stored = await service.storage.take(file);
        } catch (error) {
            return service.storageRefusal(error);
        }
        model.shares.push({
            workspace: workspace.uuid, fileName: named.name, fileLength: file.length, destination, stored,
            message: textOf(multipart.parts, 'message') || '', senderName: textOf(multipart.parts, 'senderName') || '',
        });
        return { status: 204 };
    });

    on('POST', '/sec/hub/feedback', ({ hub, req, body }) => {
        const multipart = partsOf(req, body);
        if (!multipart.parts)
            return multipart.answer;
        const fields = {};
        for (const name of ['firstName', 'lastName', 'email', 'comments']) {
            fields[name] = textOf(multipart.parts, name);
            if (fields[name] === undefined)
                return { status: 400, json: { error: `${name} is required` } };
        }
        const file = filePartOf(multipart.parts);
        if (file) {
            const type = (file.headers.find(([name]) => name.toLowerCase() === 'content-type') || [])[1];
            if (type !== 'application/octet-stream')
                return { status: 415, json: { error: 'the log package must be application/octet-stream' } };
            if (file.length > service.feedbackFileLimit)
                return { status: 413, json: { error: 'the log package is too large' } };
        }
        model.feedback.push({ hub: hub.hubId, ...fields, fileLength: file ? file.length : null });
        return { status: 204 };
    });
}

module.exports = { register };
