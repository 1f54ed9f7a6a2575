'use strict';

const net = require('net');

// A TCP relay in front of the plain listener. In "blackhole" mode it keeps every connection
// open but passes nothing either way: to the client, a server that has died without closing.
function createRelay({ targetPort, settings, sockets }) {
    return net.createServer((client) => {
        sockets.add(client);
        const upstream = net.connect(targetPort, '127.0.0.1');
        sockets.add(upstream);
        const end = () => {
            client.destroy();
            upstream.destroy();
        };
        client.on('data', (data) => {
            if (settings.relay === 'pass')
                upstream.write(data);
        });
        upstream.on('data', (data) => {
            if (settings.relay === 'pass')
                client.write(data);
        });
        for (const socket of [client, upstream]) {
            socket.on('error', end);
            socket.on('close', () => {
                sockets.delete(socket);
                end();
            });
        }
    });
}

module.exports = { createRelay };
