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
//                /session/position, each with ?key=&hubId=. The page side of the channel and the
//                sessions are the cloud stand-in's own (../lib/document-channel.js and
//                ../lib/document-session.js), which its document pages use as well.

const fs = require('fs');
const http = require('http');
const https = require('https');
const path = require('path');
const { DocumentSessions } = require('../lib/document-session');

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

function page(title, script, scripts = []) {
    return `<!DOCTYPE html><html><head><meta charset="utf-8"><title>${title}</title>`
        + ['/qwebchannel.js', ...scripts].map((source) => `<script src="${source}"></script>`).join('') + '</head>'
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
            function seen(name) {
                var request = new XMLHttpRequest();
                request.open('GET', '/seen/' + name);
                request.send();
            }
            var query = new URLSearchParams(location.search);
            var presences = query.get('presences');
            var hubId = query.get('hubId');
            var session = null;
            if (presences === null && hubId !== null)
                session = { url: '/session', key: location.pathname + '|' + (query.get('workspaceId') || ''), hubId: hubId };
            openDocumentChannel(ipc, {
                pageCount: 12,
                firstPage: 1,
                show: function () {},
                pageSize: function () { return [800, 600]; },
                // Presenting starts the presentation, editing and watching end it.
                onMode: function (mode) { if (mode === 1) ipc.onPresentationStart(); else ipc.onPresentationEnd(); },
                seen: seen,
                session: session,
            });
            if (presences !== null)
                ipc.onUserPresences(presences);
            ipc.onDocumentLoadFinished();
        });`, ['/document-channel.js']),
};

// Shared sessions of /channel pages.
const sessions = new DocumentSessions();

function answer(request, response) {
    record.push({ host: request.headers.host || '', method: request.method, path: request.url, headers: request.headers });
    const route = request.url.split('?')[0];
    if (route.startsWith('/session/')) {
        const query = new URL(request.url, 'https://127.0.0.1').searchParams;
        sessions.answer(request, response, { what: route.slice('/session/'.length), key: query.get('key') || '',
            hubId: query.get('hubId') || '', value: query.get('value'), page: query.get('page') });
    } else if (pages[route]) {
        response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' });
        response.end(pages[route]);
    } else if (route === '/document-channel.js') {
        response.writeHead(200, { 'Content-Type': 'application/javascript', 'Cache-Control': 'no-store' });
        response.end(fs.readFileSync(path.join(__dirname, '../lib/document-channel.js')));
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
