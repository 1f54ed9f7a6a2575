#!/usr/bin/env node
'use strict';

// The real-time room server for the tests and benchmarks: socket.io on loopback, namespace
// "/hub" (lib/hub.js), scriptable through a control interface (lib/control.js).
//
//   TESSARY_ROOM_CONTROL_SECRET=<secret> node server.js --pki <folder made by ../cloud/make-pki.sh>
//                  [--ports <json>] [--ping-interval <ms>] [--ping-timeout <ms>] [--max-buffer <bytes>] [--record]
//
// The secret (at least 16 characters, made by the run that starts the server and given through
// its environment, not its command line, which every user of the machine can read) is what every
// control request must carry (lib/control.js). --record keeps a record of what the server receives
// for the tests to read back (lib/recorder.js); a person's room server (scripts/run) keeps none.
//
// When ready it prints one line:
//   READY {"secure": port, "plain": port, "untrusted": port, "relay": port, "proxy": port, "control": port}
//   secure     wss, with the test CA's server certificate for 127.0.0.1
//   plain      ws
//   untrusted  wss behind a certificate from a CA the client does not trust
//   relay      a TCP relay to "plain" that can turn into a black hole (lib/relay.js)
//   proxy      an HTTP CONNECT proxy with Basic credentials (lib/proxy.js)
//   control    plain HTTP, the control interface
// --ports binds those ports again (a restarted server). It ends when its standard input closes
// (the test that started it is gone) or on SIGTERM.

const fs = require('fs');
const http = require('http');
const https = require('https');
const path = require('path');
const engineIo = require('engine.io');
const { Server } = require('socket.io');

const { Recorder } = require('./lib/recorder');
const { setUpHub } = require('./lib/hub');
const { createRelay } = require('./lib/relay');
const { createConnectProxy } = require('./lib/proxy');
const { createControlHandler } = require('./lib/control');
const { argument, endWithTheTest, flag } = require('../lib/peer');
const { controlSecretFrom } = require('../lib/controlguard');

const pki = argument('--pki');
if (!pki) {
    console.error('usage: TESSARY_ROOM_CONTROL_SECRET=<16 characters or more> server.js --pki <folder> [--ports <json>] '
        + '[--ping-interval ms] [--ping-timeout ms] [--max-buffer bytes] [--record]');
    process.exit(2);
}
const controlSecret = controlSecretFrom('TESSARY_ROOM_CONTROL_SECRET', 'room server');
const read = (name) => fs.readFileSync(path.join(pki, name));
const wantedPorts = JSON.parse(argument('--ports', '{}'));

// confirmJoins: whether a join asked with an acknowledgement is confirmed (a server may not).
// delayMs holds a command before it goes to the members of its rooms; deliveryDelayMs sends it to
// the members it has when it arrives, and it reaches them that much later: a command on its way
// to a hub that leaves the room meanwhile still reaches it.
const defaults = {
    delayMs: 0, relay: 'pass', proxyUser: 'proxy-user', proxyPassword: 'proxy-pass', confirmJoins: true, deliveryDelayMs: 0,
};
const settings = { ...defaults };
const recorder = new Recorder({ keep: flag('--record') });
// Every client connection, on any listener, so that "drop" and the end can close them.
const sockets = new Set();

function track(server) {
    server.on('connection', (socket) => {
        sockets.add(socket);
        socket.on('close', () => sockets.delete(socket));
    });
    return server;
}

function dropAll() {
    const count = sockets.size;
    for (const socket of [...sockets])
        socket.destroy();
    return count;
}

function listenOnce(server, port) {
    return new Promise((resolve, reject) => {
        const failed = (error) => {
            server.removeListener('listening', listened);
            reject(error);
        };
        const listened = () => {
            server.removeListener('error', failed);
            resolve(server.address().port);
        };
        server.once('error', failed);
        server.once('listening', listened);
        server.listen(port, '127.0.0.1');
    });
}

// Ports are picked below the kernel's ephemeral range (32768 and up), where no outgoing
// connection of another test (nor a client's own attempt to reconnect, which can connect a
// socket to itself) can take the port while a restarted server is down.
const PICK_FROM = 20000;
const PICK_TO = 32767;

async function listen(server, wanted) {
    if (wanted) {
        // A restarted server takes its ports again; one that is still being let go is waited for.
        for (let attempt = 0; ; ++attempt) {
            try {
                return await listenOnce(server, wanted);
            } catch (error) {
                if (error.code !== 'EADDRINUSE' || attempt >= 50)
                    throw error;
                await new Promise((resolve) => setTimeout(resolve, 100));
            }
        }
    }
    for (let attempt = 0; attempt < 100; ++attempt) {
        const port = PICK_FROM + Math.floor(Math.random() * (PICK_TO - PICK_FROM + 1));
        try {
            return await listenOnce(server, port);
        } catch (error) {
            if (error.code !== 'EADDRINUSE')
                throw error;
        }
    }
    return listenOnce(server, 0);
}

async function main() {
    // One engine behind every socket.io listener, so that rooms span them all.
    const engine = new engineIo.Server({
        pingInterval: Number(argument('--ping-interval', 25000)),
        pingTimeout: Number(argument('--ping-timeout', 20000)),
        maxHttpBufferSize: Number(argument('--max-buffer', 1e6)),
        transports: ['polling', 'websocket'],
    });
    engine.on('connection', (socket) => {
        recorder.add({ kind: 'engine', url: socket.request.url, transport: socket.transport.name,
            protocol: socket.protocol });
    });
    const io = new Server({ serveClient: false });
    io.bind(engine);
    const hub = setUpHub(io, { recorder, settings });

    const tls = (key, cert) => track(https.createServer({ key: read(key), cert: read(cert) }));
    const secure = tls('server.key', 'server.crt');
    const untrusted = tls('untrusted.key', 'untrusted.crt');
    untrusted.on('tlsClientError', () => {}); // refused handshakes are the point
    const plain = track(http.createServer());
    for (const server of [secure, untrusted, plain])
        engine.attach(server, { path: '/socket.io/' });

    const ports = {};
    ports.secure = await listen(secure, wantedPorts.secure);
    ports.plain = await listen(plain, wantedPorts.plain);
    ports.untrusted = await listen(untrusted, wantedPorts.untrusted);
    const relay = createRelay({ targetPort: ports.plain, settings, sockets });
    ports.relay = await listen(relay, wantedPorts.relay);
    const proxy = createConnectProxy({
        recorder, settings, sockets,
        allowedPorts: () => [ports.secure, ports.plain, ports.untrusted, ports.relay],
    });
    ports.proxy = await listen(proxy, wantedPorts.proxy);
    const control = http.createServer(createControlHandler({ recorder, settings, defaults, hub, engine, dropAll, secret: controlSecret }));
    ports.control = await listen(control, wantedPorts.control);

    const stop = () => {
        dropAll();
        process.exit(0);
    };
    endWithTheTest(stop);
    process.stdout.write(`READY ${JSON.stringify(ports)}\n`);
}

main().catch((e) => {
    console.error(e);
    process.exit(1);
});
