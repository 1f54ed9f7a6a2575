'use strict';

const crypto = require('crypto');
const { partsOf, fileNameOf, filePartOf, uploadOf } = require('./files');
const events = require('./events');

const textOf = (parts, name) => {
    const part = parts.find((candidate) => candidate.name === name && candidate.filename === null);
    return part ? part.data.toString('utf8') : undefined;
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
        return { status: 200, headers: { 'Content-Type': 'image/png' }, body: board.thumbnail.data };
    });

    on('PUT', thumbnails, (context) => {
        const { hub, params, req, body, baseUrl } = context;
        const { board, status } = model.boardFor(hub, params.workspace, params.board);
        if (!board)
            return { status, json: { error: 'no such workspace or board' } };
        const upload = uploadOf(req, body);
        if (upload.answer)
            return upload.answer;
        const { name, part } = upload;
        const time = model.now();
        board.thumbnail = {
            name: name, data: part.data,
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
                fileSize: part.data.length,
                md5Sum: crypto.createHash('md5').update(part.data).digest('hex'),
            },
        };
    });

    on('POST', '/sec/hub/workspaces/:workspace/share', ({ hub, params, req, body }) => {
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
        model.shares.push({
            workspace: workspace.uuid, fileName: named.name, fileLength: file.data.length, destination,
            // The file itself, so that a test can open what was shared.
            fileBase64: file.data.toString('base64'),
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
            if (file.data.length > service.feedbackFileLimit)
                return { status: 413, json: { error: 'the log package is too large' } };
        }
        model.feedback.push({ hub: hub.hubId, ...fields, fileLength: file ? file.data.length : null });
        return { status: 204 };
    });
}

module.exports = { register };
