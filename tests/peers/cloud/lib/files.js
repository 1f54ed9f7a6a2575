'use strict';

const { boundaryOf, parseMultipart } = require('./multipart');
const events = require('./events');
const { rendered } = require('./render');

const MIME_TYPES = {
    pdf: 'application/pdf',
    docx: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
    pptx: 'application/vnd.openxmlformats-officedocument.presentationml.presentation',
    xlsx: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
    png: 'image/png',
    jpg: 'image/jpeg',
    txt: 'text/plain',
};

const extension = (name) => (/\.([^.]+)$/.exec(name) || [])[1]?.toLowerCase() || '';

// The multipart parts of a request (taken as they came: spool.js), or an answer refusing it.
function partsOf(req, body) {
    const boundary = boundaryOf(req.headers['content-type']);
    if (!boundary)
        return { answer: { status: 415, json: { error: 'multipart/form-data expected' } } };
    const spooled = req.multipart;
    if (spooled && spooled.error && spooled.error.noRoom)
        return { answer: { status: 507, json: { error: spooled.error.message } } };
    if (spooled && spooled.error)
        return { answer: { status: 400, json: { error: `malformed multipart body: ${spooled.error.message}` } } };
    if (spooled)
        return { parts: spooled.parts };
    try {
        return { parts: parseMultipart(body, boundary) };
    } catch (e) {
        return { answer: { status: 400, json: { error: `malformed multipart body: ${e.message}` } } };
    }
}

// "X-File-Name": a plain file name or an answer refusing it. The editable upload sends it
// percent-encoded (UTF-8); the other uploads send the bytes as they stand (the hub's local 8-bit
// file-name encoding, UTF-8), the timed upload the whole local path, whose last segment names
// the file.
function fileNameOf(req, { percentEncoded = false, path = false } = {}) {
    const raw = req.headers['x-file-name'];
    if (!raw)
        return { answer: { status: 400, json: { error: 'X-File-Name is required' } } };
    let name = Buffer.from(raw, 'latin1').toString('utf8');
    if (percentEncoded) {
        try {
            name = decodeURIComponent(raw);
        } catch (e) {
            return { answer: { status: 400, json: { error: 'X-File-Name is not percent-encoded UTF-8' } } };
        }
    }
    if (path)
        name = name.slice(Math.max(name.lastIndexOf('/'), name.lastIndexOf('\\')) + 1);
    // eslint-disable-next-line no-control-regex
    if (/[\u0000-\u001f\u007f/\\]/.test(name) || name === '' || name === '.' || name === '..')
        return { answer: { status: 400, json: { error: 'X-File-Name must be a plain file name' } } };
    return { name };
}

function filePartOf(parts) {
    return parts.find((part) => part.name === 'file');
}

// An uploaded file: its "X-File-Name" (read with fileNameOf's options), the multipart parts and
// the "file" part, or an answer refusing the request.
function uploadOf(req, body, nameOptions) {
    const named = fileNameOf(req, nameOptions);
    if (!named.name)
        return { answer: named.answer };
    const multipart = partsOf(req, body);
    if (!multipart.parts)
        return { answer: multipart.answer };
    const part = filePartOf(multipart.parts);
    if (!part)
        return { answer: { status: 400, json: { error: 'no file part' } } };
    return { name: named.name, parts: multipart.parts, part };
}

// Files of a workspace, their page previews, and the timed upload of single files.
function register(service) {
    const model = service.model;
    const on = (method, path, handler) => service.router.on(method, path, handler);
    const base = '/sec/hub/workspaces/:workspace/files';

    const fileFor = (hub, params) => model.fileFor(hub, params.workspace, params.file);

    // A file's events go to every hub of the workspace: the uploading hub's list takes the
    // service's record of its own upload too. A document the service renders is announced again
    // once its previews are ready ("file-preview-updated"), or once it is known that none can be
    // made ("file-preview-failed"). Each upload renders its document once; a newer upload of the
    // file (or its removal) stops the rendering of the one it overtakes (render.js). Conversions
    // take turns by the hub that uploaded the document.
    const announceFile = (context, file, replaced) => {
        context.announce('all', file.workspaceId, '', events.fileEvent(replaced ? 'file-replaced' : 'file-created', file, file.stored.md5));
        file.previewGeneration = (file.previewGeneration || 0) + 1;
        service.renderings.forget(file.uuid);
        if (!rendered(file.mimeType)) {
            file.preview = { state: 'none', count: 0 };
        } else if (service.previewPages > 0) {
            file.preview = { state: 'ready', count: service.previewPages, standIn: true };
            context.announce('all', file.workspaceId, '', events.filePreviewUpdated(file));
        } else {
            file.preview = { state: 'rendering', count: 0 };
            const generation = file.previewGeneration;
            service.renderings.render(file.uuid, file.mimeType, file.stored.path, context.hub.hubId)
                .then((count) => ({ state: 'ready', count }), (error) => {
                    if (error.overtaken)
                        return null;
                    console.error(`cloud: no preview of the file ${file.uuid}: ${error.message}`);
                    return { state: 'failed', count: 0 };
                })
                .then((preview) => {
                    if (!preview || file.previewGeneration !== generation || model.files.get(file.uuid) !== file)
                        return;
                    file.preview = preview;
                    service.announceLater(context.hub, 'all', file.workspaceId, '',
                        preview.state === 'ready' ? events.filePreviewUpdated(file) : events.filePreviewFailed(file));
                });
        }
    };

    // A document's bytes go to disk first; only then is its record made or changed, all at once,
    // if the workspace and the quotas still allow it.
    on('POST', `${base}/editable`, async (context) => {
        const { hub, params, req, body, baseUrl } = context;
        const upload = uploadOf(req, body, { percentEncoded: true });
        const checked = () => {
            const { workspace, status } = model.workspaceFor(hub, params.workspace);
            if (!workspace)
                return { answer: { status, json: { error: 'no such workspace' } } };
            if (upload.answer)
                return { answer: upload.answer };
            const file = workspace.fileIds.map((id) => model.files.get(id)).find((candidate) => candidate.name === upload.name);
            if (file && req.headers['x-override-file'] !== 'true')
                return { answer: { status: 412, json: { error: 'a file of that name exists' } } };
            const refused = service.quotaRefusal(workspace, upload.part.length, file ? file.stored.size : 0);
            return refused ? { answer: refused } : { workspace, file };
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
        const { workspace, file: existing, answer } = checked();
        if (answer) {
            service.storage.remove(stored);
            return answer;
        }
        let file = existing;
        if (!file) {
            const uuid = model.newId();
            file = { uuid, workspaceId: workspace.uuid, name: upload.name };
            model.files.set(uuid, file);
            workspace.fileIds.push(uuid);
        } else {
            service.storage.remove(file.stored);
        }
        file.stored = stored;
        file.creationTs = model.now();
        // The hubs read a file's kind from its record: the extension, as "pdf", "docx" or "pptx".
        file.mimeType = extension(file.name);
        // The document's page (documents.js), which shows its rendered pages.
        file.url = `${baseUrl}/sec/hub/workspaces/${workspace.uuid}/files/${file.uuid}/document`;
        announceFile(context, file, !!existing);
        return { status: 201, json: model.fileView(file) };
    });

    on('GET', base, async ({ hub, params }) => {
        const { workspace, status } = model.workspaceFor(hub, params.workspace);
        if (!workspace)
            return { status, json: { error: 'no such workspace' } };
        const presence = await service.events.presence();
        return { status: 200, json: { files: workspace.fileIds.map((id) => model.fileView(model.files.get(id), presence)) } };
    });

    on('GET', `${base}/:file/download`, ({ hub, params }) => {
        const { file, answer } = fileFor(hub, params);
        return file ? { status: 200, headers: { 'Content-Type': 'application/octet-stream' }, file: file.stored.path } : answer;
    });

    on('DELETE', `${base}/:file`, (context) => {
        const { hub, params } = context;
        const { workspace, file, answer } = fileFor(hub, params);
        if (!file)
            return answer;
        workspace.fileIds = workspace.fileIds.filter((id) => id !== file.uuid);
        service.removeFile(file);
        context.announce('all', workspace.uuid, '', events.fileDeleted(workspace.uuid, file.uuid));
        return { status: 204 };
    });

    on('GET', `${base}/:file/preview-info`, ({ hub, params, req, origin }) => {
        const { file, answer } = fileFor(hub, params);
        if (!file)
            return answer;
        // 204 while the pages are being made (and for files that get none), a failure when none
        // could be made.
        if (file.preview.state === 'failed')
            return { status: 422, json: { error: 'no preview could be made of this file' } };
        if (file.preview.state !== 'ready')
            return { status: 204 };
        // Previews may lie on another host (a content server); the tests choose which.
        // previewHost: a host on this listener's port, or "host:port" of another listener.
        let pageOrigin = origin;
        if (service.previewHost)
            pageOrigin = `https://${service.previewHost.includes(':') ? service.previewHost : `${service.previewHost}:${req.socket.localPort}`}`;
        const pagesInfo = [];
        const count = file.preview.count;
        for (let page = 1; page <= count; ++page)
            pagesInfo.push({ pageUrl: `${pageOrigin}/canvas/api/previews/${file.uuid}/${page}.png`, pageNumber: page });
        return { status: 200, json: { numberOfPages: count, pagesInfo } };
    });

    // Page images are public, like the content server that holds them.
    on('GET', '/previews/:file/:page', (context) => {
        const file = model.files.get(context.params.file);
        return file ? service.pageAnswer(file, context.params.page, context) : { status: 404, json: { error: 'no such page' } };
    });

    on('POST', '/sec/hub/files/upload', async ({ req, body, baseUrl }) => {
        const upload = uploadOf(req, body, { path: true });
        if (upload.answer)
            return upload.answer;
        const { name, part } = upload;
        const refused = service.quotaRefusal(null, part.length);
        if (refused)
            return refused;
        let stored;
        try {
            stored = await service.storage.take(part);
        } catch (error) {
            return service.storageRefusal(error);
        }
        const late = service.quotaRefusal(null, part.length);
        if (late) {
            service.storage.remove(stored);
            return late;
        }
        const id = model.newId();
        model.uploads.set(id, { id, name, stored });
        return { status: 201, json: { url: `${baseUrl}/uploads/${id}/${encodeURIComponent(name)}` } };
    });

    on('GET', '/uploads/:id/:name', ({ params }) => {
        const upload = model.uploads.get(params.id);
        if (!upload || upload.name !== params.name)
            return { status: 404, json: { error: 'no such upload' } };
        return { status: 200, headers: { 'Content-Type': MIME_TYPES[extension(upload.name)] || 'application/octet-stream' }, file: upload.stored.path };
    });
}

module.exports = { register, partsOf, fileNameOf, filePartOf, uploadOf };
