'use strict';

const fs = require('fs');
const { partsOf, fileNameOf, filePartOf, uploadOf } = require('./files');
const events = require('./events');

// The texts of the named fields ({values: {name: text or undefined}}), or {answer} (413) when one
// is longer than limit bytes: a long part is on disk (spool.js) and is not read then.
const textsOf = (parts, names, limit) => {
    const values = {};
    for (const name of names) {
        const part = parts.find((candidate) => candidate.name === name && candidate.filename === null);
        if (part && part.length > limit)
            return { answer: { status: 413, json: { error: `the field "${name}" is limited to ${limit} bytes` } } };
        values[name] = part ? (part.data || fs.readFileSync(part.file)).toString('utf8') : undefined;
    }
    return { values };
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
        const { board, stored, answer } = await service.storeChecked(upload.part, checked);
        if (answer)
            return answer;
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
        const texts = textsOf(multipart.parts, ['destination', 'message', 'senderName'], service.limits.shareTextBytes);
        if (texts.answer)
            return texts.answer;
        const { destination } = texts.values;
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
            message: texts.values.message || '', senderName: texts.values.senderName || '',
        });
        // The latest are kept: an older share goes with its file.
        while (model.shares.length > service.limits.sharesKept)
            service.storage.remove(model.shares.shift().stored);
        return { status: 204 };
    });

    on('POST', '/sec/hub/feedback', ({ hub, req, body }) => {
        const multipart = partsOf(req, body);
        if (!multipart.parts)
            return multipart.answer;
        const texts = textsOf(multipart.parts, ['firstName', 'lastName', 'email', 'comments'], service.limits.feedbackTextBytes);
        if (texts.answer)
            return texts.answer;
        const fields = texts.values;
        for (const [name, value] of Object.entries(fields))
            if (value === undefined)
                return { status: 400, json: { error: `${name} is required` } };
        const file = filePartOf(multipart.parts);
        if (file) {
            const type = (file.headers.find(([name]) => name.toLowerCase() === 'content-type') || [])[1];
            if (type !== 'application/octet-stream')
                return { status: 415, json: { error: 'the log package must be application/octet-stream' } };
            if (file.length > service.feedbackFileLimit)
                return { status: 413, json: { error: 'the log package is too large' } };
        }
        const entry = { hub: hub.hubId, ...fields, fileLength: file ? file.length : null };
        entry.bytes = Object.values(fields).reduce((sum, value) => sum + Buffer.byteLength(value), 0);
        model.feedback.push(entry);
        model.feedbackBytes += entry.bytes;
        // The latest are kept: the oldest go.
        while (model.feedback.length > service.limits.feedbackEntries || model.feedbackBytes > service.limits.feedbackBytes)
            model.feedbackBytes -= model.feedback.shift().bytes;
        return { status: 204 };
    });
}

module.exports = { register };
