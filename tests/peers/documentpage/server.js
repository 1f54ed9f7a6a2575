#!/usr/bin/env node
'use strict';

// Office-document pages for the document viewer's tests: an HTTPS server on loopback with the test
// PKI's certificate (for 127.0.0.1 and localhost), pages that talk to the viewer through
// qwebchannel.js, and a record of every request with its headers. No npm packages.
//
//   node server.js --pki <folder made by ../cloud/make-pki.sh> --channel-script <qwebchannel.js>
//
// When ready it prints one line:
//   READY {"https": port, "control": port}
// The control port (plain HTTP on 127.0.0.1) answers GET /requests with the record (JSON:
// [{host, method, path, headers}]) and POST /clear empties it. It ends when its standard input
// closes (the test that started it is gone) or on SIGTERM.
//
// Pages (the service is https://127.0.0.1:<port>, "another host" is https://localhost:<port>):
//   /document    loads a picture from the service, one from another host and one through a
//                redirect to another host (/redirect-away), asks the service and another host for
//                data, then says it is loaded through the channel
//   /error-page  reports an error of the document ("HUB:error: ...") on the console
//   /leave-page  tries to go to a page of another host once loaded, and a moment later, when it
//                is still there, loads /still-here.png
//   /elsewhere   the page it tries to reach
//   /channel     a presentation of 12 pages that answers every request of the channel object:
//                page, count, dimensions (800 x 600), page changes, presentation modes (1 starts,
//                0 and 2 end the presentation); it says which requests reached it by fetching
//                /seen/<request>[/<argument>]; once connected it sends the presence message of
//                ?presences= (or none) and says it is loaded.
//                Without ?presences= but with ?hubId=, the pages of one document (same path and
//                ?workspaceId=) share a session as the service's pages do: each page gets the
//                presence message of the hubs that have it open (its own hub first) whenever one
//                comes, goes or turns a page; a presenting page (mode 1) passes its page to the
//                watching pages (mode 2) at every turn and on "sendPresentationPosition", and a
//                watching page shows it. The session talks over /session/events (a stream of
//                "presences" and "position" events) and POST /session/page, /session/mode and
//                /session/position, each with ?key=&hubId=.

const fs = require('fs');
const http = require('http');
const https = require('https');
const path = require('path');

function argument(name) {
    const index = process.argv.indexOf(name);
    return index >= 0 && index + 1 < process.argv.length ? process.argv[index + 1] : undefined;
}

const pki = argument('--pki');
const channelScript = argument('--channel-script');
if (!pki || !channelScript) {
    console.error('usage: server.js --pki <folder> --channel-script <qwebchannel.js>');
    process.exit(2);
}

const record = [];
// A 1 x 1 transparent PNG.
const pixel = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==', 'base64');

function page(title, script) {
    return `<!DOCTYPE html><html><head><meta charset="utf-8"><title>${title}</title>`
        + '<script src="/qwebchannel.js"></script></head>'
        + `<body style="background:#fff;font:24px sans-serif"><p>${title}</p><script>${script}</script></body></html>`;
}

// Another host of the same server: localhost instead of 127.0.0.1.
const otherOrigin = "'https://localhost:' + location.port";

const pages = {
    '/document': page('Quarterly report', `
        new QWebChannel(qt.webChannelTransport, function (channel) {
            var done = 0;
            function loaded() { if (++done === 3) channel.objects.ipc.onDocumentLoadFinished(); }
            ['/own/pixel.png', ${otherOrigin} + '/other/pixel.png', '/redirect-away'].forEach(function (src) {
                var image = new Image();
                image.onload = loaded;
                image.onerror = loaded;
                image.src = src;
            });
            var request = new XMLHttpRequest();
            request.open('GET', '/own/data');
            request.send();
            var other = new XMLHttpRequest();
            other.onload = function () { console.log('other data ' + other.status); };
            other.onerror = function () { console.log('other data failed'); };
            other.open('GET', ${otherOrigin} + '/other/data');
            other.send();
        });`),
    '/error-page': page('Broken document', `
        new QWebChannel(qt.webChannelTransport, function () {
            console.error('HUB:error: the document could not be converted');
        });`),
    '/leave-page': page('Leaving', `
        new QWebChannel(qt.webChannelTransport, function (channel) {
            channel.objects.ipc.onDocumentLoadFinished();
            location.href = ${otherOrigin} + '/elsewhere';
            // Still here a moment later: the page says so to the service.
            setTimeout(function () { new Image().src = '/still-here.png'; }, 300);
        });`),
    '/elsewhere': page('Elsewhere', ''),
    '/channel': page('Presentation', `
        new QWebChannel(qt.webChannelTransport, function (channel) {
            var ipc = channel.objects.ipc;
            var shown = 1;
            function seen(name) {
                var request = new XMLHttpRequest();
                request.open('GET', '/seen/' + name);
                request.send();
            }
            ipc.getCurrentDocumentPage.connect(function () { seen('getCurrentDocumentPage'); ipc.onGetCurrentDocumentPage(shown); });
            ipc.getPageCount.connect(function () { seen('getPageCount'); ipc.onGetPageCount(12); });
            ipc.setCurrentDocumentPage.connect(function (page) { seen('setCurrentDocumentPage/' + page); shown = page; ipc.onGetCurrentDocumentPage(shown); });
            ipc.getPageDimensions.connect(function () { seen('getPageDimensions'); ipc.onGetPageDimensions(800, 600); });
            ipc.setPresentationMode.connect(function (mode) {
                seen('setPresentationMode/' + mode);
                if (mode === 1) ipc.onPresentationStart(); else ipc.onPresentationEnd();
            });
            ['sendPresentationPosition', 'endDemonstrationMode', 'showDemonstrationButton', 'hideDemonstrationButton'].forEach(function (name) {
                ipc[name].connect(function () { seen(name); });
            });
            var query = new URLSearchParams(location.search);
            var presences = query.get('presences');
            var hubId = query.get('hubId');
            var mode = 0;
            var session = null;
            if (presences === null && hubId !== null) {
                var key = location.pathname + '|' + (query.get('workspaceId') || '');
                session = function (what, value) {
                    var request = new XMLHttpRequest();
                    request.open('POST', '/session/' + what + '?key=' + encodeURIComponent(key) + '&hubId='
                                 + encodeURIComponent(hubId) + (value === undefined ? '' : '&value=' + value));
                    request.send();
                };
                var events = new EventSource('/session/events?key=' + encodeURIComponent(key) + '&hubId='
                                             + encodeURIComponent(hubId) + '&page=' + shown);
                events.addEventListener('presences', function (event) { ipc.onUserPresences(event.data); });
                events.addEventListener('position', function (event) {
                    if (mode !== 2) return;
                    shown = parseInt(event.data, 10);
                    seen('position/' + shown);
                    session('page', shown);
                    ipc.onGetCurrentDocumentPage(shown);
                });
                ipc.setCurrentDocumentPage.connect(function (page) { session('page', page); });
                ipc.setPresentationMode.connect(function (value) { mode = value; session('mode', value); });
                ipc.sendPresentationPosition.connect(function () { if (mode === 1) session('position'); });
            } else if (presences !== null) {
                ipc.onUserPresences(presences);
            }
            ipc.onDocumentLoadFinished();
        });`),
};

// Shared sessions of /channel pages: key -> Map(hubId -> {page, mode, stream}).
const sessions = new Map();

function sessionOf(key) {
    if (!sessions.has(key)) sessions.set(key, new Map());
    return sessions.get(key);
}

function sendEvent(member, name, data) {
    member.stream.write(`event: ${name}\ndata: ${data}\n\n`);
}

function announcePresences(key) {
    const members = sessionOf(key);
    for (const [hubId, member] of members) {
        const users = [{ hubId, page: member.page }];
        for (const [otherId, other] of members)
            if (otherId !== hubId) users.push({ hubId: otherId, page: other.page });
        sendEvent(member, 'presences', JSON.stringify({ fileUUID: key, users }));
    }
}

function passPosition(key, presenter) {
    for (const member of sessionOf(key).values())
        if (member !== presenter && member.mode === 2) sendEvent(member, 'position', String(presenter.page));
}

function answerSession(request, response, route, query) {
    const key = query.get('key') || '';
    const hubId = query.get('hubId') || '';
    const members = sessionOf(key);
    if (route === '/session/events') {
        response.writeHead(200, { 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-store' });
        const member = { page: parseInt(query.get('page') || '0', 10), mode: 0, stream: response };
        members.set(hubId, member);
        request.on('close', () => {
            if (members.get(hubId) === member) {
                members.delete(hubId);
                announcePresences(key);
            }
        });
        announcePresences(key);
        return;
    }
    const member = members.get(hubId);
    const value = parseInt(query.get('value') || '0', 10);
    if (member && route === '/session/page') {
        member.page = value;
        if (member.mode === 1) passPosition(key, member);
        announcePresences(key);
    } else if (member && route === '/session/mode') {
        member.mode = value;
    } else if (member && route === '/session/position') {
        passPosition(key, member);
    }
    response.writeHead(member ? 204 : 404, { 'Cache-Control': 'no-store' });
    response.end();
}

function answer(request, response) {
    record.push({ host: request.headers.host || '', method: request.method, path: request.url, headers: request.headers });
    const route = request.url.split('?')[0];
    if (route.startsWith('/session/')) {
        answerSession(request, response, route, new URL(request.url, 'https://127.0.0.1').searchParams);
    } else if (pages[route]) {
        response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' });
        response.end(pages[route]);
    } else if (route === '/qwebchannel.js') {
        response.writeHead(200, { 'Content-Type': 'application/javascript', 'Cache-Control': 'no-store' });
        response.end(fs.readFileSync(channelScript));
    } else if (['/own/pixel.png', '/other/pixel.png', '/landing.png', '/still-here.png'].includes(route)) {
        response.writeHead(200, { 'Content-Type': 'image/png', 'Cache-Control': 'no-store' });
        response.end(pixel);
    } else if (route === '/other/data') {
        response.writeHead(200, { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': '*', 'Cache-Control': 'no-store' });
        response.end('{}');
    } else if (route === '/own/data') {
        response.writeHead(200, { 'Content-Type': 'application/json', 'Cache-Control': 'no-store' });
        response.end('{}');
    } else if (route === '/redirect-away') {
        const port = (request.headers.host || '').split(':')[1];
        response.writeHead(302, { Location: `https://localhost:${port}/landing.png`, 'Cache-Control': 'no-store' });
        response.end();
    } else {
        response.writeHead(404, { 'Content-Type': 'text/plain' });
        response.end('not found');
    }
}

const server = https.createServer({
    key: fs.readFileSync(path.join(pki, 'server.key')),
    cert: fs.readFileSync(path.join(pki, 'server.crt')),
}, answer);

// Whole answers with their length: the tests' control client reads no chunked bodies.
function json(response, value) {
    const body = Buffer.from(JSON.stringify(value));
    response.writeHead(200, { 'Content-Type': 'application/json', 'Content-Length': body.length });
    response.end(body);
}

const control = http.createServer((request, response) => {
    if (request.method === 'GET' && request.url === '/requests') {
        json(response, record);
    } else if (request.method === 'POST' && request.url === '/clear') {
        record.length = 0;
        json(response, {});
    } else {
        response.writeHead(404, { 'Content-Length': 0 });
        response.end();
    }
});

server.listen(0, '127.0.0.1', () => {
    control.listen(0, '127.0.0.1', () => {
        console.log('READY ' + JSON.stringify({ https: server.address().port, control: control.address().port }));
    });
});

process.stdin.on('end', () => process.exit(0));
process.stdin.on('close', () => process.exit(0));
process.stdin.resume();
process.on('SIGTERM', () => process.exit(0));
