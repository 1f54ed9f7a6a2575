'use strict';

const fs = require('fs');
const path = require('path');
const { DocumentSessions } = require('../../lib/document-session');

// The document pages of the service: a file's address (its record's "url") is a web page that
// shows the file's rendered pages (files.js) and talks to the hub's viewer through the web channel
// object "ipc" (../../lib/document-channel.js): loaded, page count, current page, page
// dimensions, the presences of the hubs that have the document open, presentation modes, and the
// presenter's page passed to the watchers. The hubs of one document share a session (by the hub
// the API token names). A document whose pages could not be made says so on the console
// ("HUB:error: ..."), as the service's pages do; one whose pages are still being made waits.
// The hubs' web views present no client certificate: these are the only requests that the
// service's listener takes without one (server.js).
//
//   GET  .../files/:file/document                   the page
//   GET  .../files/:file/document/qwebchannel.js    Qt's channel script (server.js --channel-script)
//   GET  .../files/:file/document/channel.js        the page side of the channel
//   GET  .../files/:file/document/pages             {state: "rendering" | "ready" | "failed" | "none", pages}
//   GET  .../files/:file/document/pages/<n>.png      page n (from 1)
//   GET  .../files/:file/document/session/events    the session's event stream
//   POST .../files/:file/document/session/:what     page, mode, position (?value=)
const CHANNEL_SCRIPT = path.join(__dirname, '../../lib/document-channel.js');
const SLIDE_KINDS = new Set(['ppt', 'pptx']);

function escapeHtml(text) {
    return String(text).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[c]));
}

function pageOf(file, base, previews) {
    const settings = JSON.stringify({ base, previews, slides: SLIDE_KINDS.has(file.mimeType) }).replace(/</g, '\\u003c');
    return `<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>${escapeHtml(file.name)}</title>
<style>
[hidden] { display: none !important; }
html, body { margin: 0; height: 100%; overflow: hidden; background: #525659; font: 16px sans-serif; }
#page { position: absolute; top: 0; bottom: 44px; left: 0; right: 0; margin: auto; max-width: 100%; max-height: calc(100% - 44px);
        background: #fff; box-shadow: 0 0 6px rgba(0, 0, 0, 0.5); }
#bar { position: absolute; left: 0; right: 0; bottom: 0; height: 44px; display: flex; align-items: center; justify-content: center;
       gap: 16px; color: #fff; background: #3b3e40; }
#bar button { font: inherit; min-width: 44px; height: 32px; }
#show { position: absolute; right: 8px; }
body.slideshow { background: #000; }
body.slideshow #page { bottom: 0; max-height: 100%; box-shadow: none; }
body.slideshow #bar, body.watching #bar button { display: none; }
#message { position: absolute; top: 40%; width: 100%; text-align: center; color: #fff; }
</style>
<script src="${base}/qwebchannel.js"></script><script src="${base}/channel.js"></script></head>
<body><p id="message">Preparing the document...</p><img id="page" alt="" hidden>
<div id="bar" hidden><button id="previous">&lt;</button><span id="count"></span><button id="next">&gt;</button>
<button id="show" hidden>Slide show</button></div>
<script>
(function () {
    var settings = ${settings};
    var image = document.getElementById('page');
    function fail(text) {
        document.getElementById('message').textContent = text;
        console.error('HUB:error: ' + text);
    }
    function start(count) {
        new QWebChannel(qt.webChannelTransport, function (webChannel) {
            var ipc = webChannel.objects.ipc;
            var query = new URLSearchParams(location.search);
            var loaded = false;
            var label = document.getElementById('count');
            var showButton = document.getElementById('show');
            var channel = openDocumentChannel(ipc, {
                pageCount: count,
                firstPage: 0,
                show: function (page) {
                    image.src = settings.previews + '/' + (page + 1) + '.png';
                    label.textContent = (page + 1) + ' / ' + count;
                },
                pageSize: function () { return [image.naturalWidth, image.naturalHeight]; },
                onMode: function (mode) { document.body.classList.toggle('watching', mode === 2); },
                session: { url: settings.base + '/session', key: '', hubId: query.get('hubId') || '' },
            });
            image.onload = function () {
                if (loaded)
                    return;
                loaded = true;
                document.getElementById('message').hidden = true;
                image.hidden = false;
                document.getElementById('bar').hidden = false;
                ipc.onDocumentLoadFinished();
            };
            image.onerror = function () { if (!loaded) fail('the first page of the document could not be loaded'); };
            document.getElementById('previous').onclick = function () { channel.turnTo(channel.shown() - 1); };
            document.getElementById('next').onclick = function () { channel.turnTo(channel.shown() + 1); };
            document.addEventListener('keydown', function (event) {
                if (document.body.classList.contains('watching'))
                    return;
                if (event.key === 'ArrowRight' || event.key === 'PageDown')
                    channel.turnTo(channel.shown() + 1);
                else if (event.key === 'ArrowLeft' || event.key === 'PageUp')
                    channel.turnTo(channel.shown() - 1);
            });
            // A slide show of a presentation: started by its button, ended by the viewer.
            showButton.hidden = !settings.slides;
            showButton.onclick = function () { document.body.classList.add('slideshow'); ipc.onPresentationStart(); };
            ipc.endDemonstrationMode.connect(function () {
                if (document.body.classList.contains('slideshow')) {
                    document.body.classList.remove('slideshow');
                    ipc.onPresentationEnd();
                }
            });
            ipc.hideDemonstrationButton.connect(function () { showButton.hidden = true; });
            ipc.showDemonstrationButton.connect(function () { showButton.hidden = !settings.slides; });
            channel.turnTo(0);
        });
    }
    function ask() {
        var request = new XMLHttpRequest();
        request.open('GET', settings.base + '/pages');
        request.onload = function () {
            var answer = request.status === 200 ? JSON.parse(request.responseText) : { state: 'failed' };
            if (answer.state === 'ready')
                start(answer.pages);
            else if (answer.state === 'rendering')
                setTimeout(ask, 500);
            else
                fail(answer.state === 'none' ? 'this kind of file has no pages to show' : 'the document could not be converted');
        };
        request.onerror = function () { fail('the service did not answer'); };
        request.send();
    }
    ask();
}());
</script></body></html>
`;
}

function register(service) {
    const model = service.model;
    const sessions = new DocumentSessions();
    const on = (method, pattern, handler) => service.router.on(method, pattern, handler);
    const base = '/sec/hub/workspaces/:workspace/files/:file/document';
    const fileFor = (hub, params) => model.fileFor(hub, params.workspace, params.file);
    const script = (body) => ({ status: 200, headers: { 'Content-Type': 'application/javascript', 'Cache-Control': 'no-store' }, body });
    const query = (req) => new URL(req.url, 'https://service.invalid').searchParams;

    on('GET', base, ({ hub, params, req }) => {
        const { file, answer } = fileFor(hub, params);
        if (!file)
            return answer;
        const address = req.url.split('?')[0];
        return { status: 200, headers: { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' },
            body: pageOf(file, address, `${address}/pages`) };
    });

    on('GET', `${base}/pages/:page`, (context) => {
        const { file, answer } = fileFor(context.hub, context.params);
        return file ? service.pageAnswer(file, context.params.page, context) : answer;
    });

    on('GET', `${base}/qwebchannel.js`, () => {
        if (!service.channelScript)
            return { status: 404, json: { error: 'the stand-in was started without --channel-script' } };
        return script(fs.readFileSync(service.channelScript));
    });

    on('GET', `${base}/channel.js`, () => script(fs.readFileSync(CHANNEL_SCRIPT)));

    on('GET', `${base}/pages`, ({ hub, params }) => {
        const { file, answer } = fileFor(hub, params);
        if (!file)
            return answer;
        return { status: 200, headers: { 'Cache-Control': 'no-store' }, json: { state: file.preview.state, pages: file.preview.count } };
    });

    // The session of the document's pages; a hub is the one its API token names, and it must be in
    // the document's workspace as the hub server has it (when there is one that keeps them): a
    // hub that left gets no session back. Its values are checked against the document's pages
    // (document-session.js).
    service.documentSessions = sessions;
    const session = (what) => async ({ hub, params, req }) => {
        const { workspace, file, answer } = fileFor(hub, params);
        if (!file)
            return answer;
        const presence = await service.events.presence();
        if (presence && presence.kept && !(presence.workspaces[workspace.uuid] || []).some((each) => each.hubId === hub.hubId))
            return { status: 403, json: { error: 'the hub is not in the workspace' } };
        const values = query(req);
        return {
            takeOver: (res) => sessions.answer(req, res, { what, key: file.uuid, hubId: hub.hubId,
                value: values.get('value'), page: values.get('page'), pageCount: file.preview.state === 'ready' ? file.preview.count : 0 }),
        };
    };
    on('GET', `${base}/session/events`, session('events'));
    for (const what of ['page', 'mode', 'position'])
        on('POST', `${base}/session/${what}`, session(what));
}

module.exports = { register };
