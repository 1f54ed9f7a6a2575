'use strict';

const http = require('http');
const net = require('net');

// An HTTP proxy that tunnels with CONNECT and wants Basic credentials. Whatever host name the
// client asks for, it connects to this server's own listeners on loopback only; any other port
// is refused.
function createConnectProxy({ recorder, settings, allowedPorts, sockets }) {
    const server = http.createServer((req, res) => {
        res.writeHead(405, { 'Content-Type': 'text/plain' });
        res.end('CONNECT only');
    });
    server.on('connect', (req, client, head) => {
        sockets.add(client);
        client.on('close', () => sockets.delete(client));
        client.on('error', () => client.destroy());
        const [host, portText] = req.url.split(/:(?=\d+$)/);
        const port = Number(portText);
        const expected = 'Basic ' + Buffer.from(`${settings.proxyUser}:${settings.proxyPassword}`).toString('base64');
        const authorized = req.headers['proxy-authorization'] === expected;
        recorder.add({ kind: 'proxy', target: req.url, host, port, authorized });
        if (!authorized) {
            // A tunnel request cannot be asked again on this connection here: the client makes
            // a new one, with its credentials.
            client.end('HTTP/1.1 407 Proxy Authentication Required\r\n'
                + 'Proxy-Authenticate: Basic realm="tessary-test-proxy"\r\n'
                + 'Proxy-Connection: close\r\nConnection: close\r\nContent-Length: 0\r\n\r\n');
            return;
        }
        if (!allowedPorts().includes(port)) {
            client.end('HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n');
            return;
        }
        const upstream = net.connect(port, '127.0.0.1', () => {
            client.write('HTTP/1.1 200 Connection established\r\n\r\n');
            if (head && head.length)
                upstream.write(head);
            upstream.pipe(client);
            client.pipe(upstream);
        });
        sockets.add(upstream);
        upstream.on('close', () => {
            sockets.delete(upstream);
            client.destroy();
        });
        upstream.on('error', () => client.destroy());
        client.on('close', () => upstream.destroy());
    });
    return server;
}

module.exports = { createConnectProxy };
