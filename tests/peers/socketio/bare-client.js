#!/usr/bin/env node
'use strict';

// The bare socket.io figures the benchmarks compare with: two clients of the npm socket.io
// client in one process, in one room of the room server, over WebSocket only.
//
//   node bare-client.js --url <https://127.0.0.1:port> --ca <ca.crt> [--samples n] [--interval ms] [--burst n]
//
// Prints one line of JSON: the one-way times of "realtime-command" from one client to the
// other (sent every interval ms), the round trips of "echo", and the rate of a burst, in ms.

const fs = require('fs');
const { io } = require('socket.io-client');
const { argument } = require('../lib/peer');

const url = argument('--url');
const ca = argument('--ca') ? fs.readFileSync(argument('--ca')) : undefined;
const samples = Number(argument('--samples', 500));
const interval = Number(argument('--interval', 5));
const burst = Number(argument('--burst', 1010));
const warmUp = 50;

const now = () => Number(process.hrtime.bigint()) / 1e6;
const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function percentile(values, p) {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.min(sorted.length - 1, Math.floor(p * (sorted.length - 1) + 0.5))];
}

function connect() {
    const socket = io(url + '/hub', { transports: ['websocket'], ca, reconnection: false });
    return new Promise((resolve, reject) => {
        socket.on('connect', () => resolve(socket));
        socket.on('connect_error', reject);
    });
}

async function main() {
    const [a, b] = await Promise.all([connect(), connect()]);
    const room = { workspaceUuid: 'bare-workspace', boardUuid: 'bare-board', apiToken: '', hubSerialNumber: 'bare' };
    a.emit('connect-to-room', room);
    b.emit('connect-to-room', room);
    await wait(100);

    const sent = new Map();
    const oneWay = [];
    let received = 0;
    let onCommand = null;
    b.on('realtime-command', (text) => {
        const at = now();
        const command = JSON.parse(text);
        if (sent.has(command.seq))
            oneWay.push(at - sent.get(command.seq));
        received += 1;
        if (onCommand)
            onCommand(received);
    });

    const command = (seq, action) => JSON.stringify({ action, seq, type: 1,
        uuid: '{7d0e0a52-3f1b-4c58-9b1e-1c2d3e4f5a6b}', x: 100 + seq * 0.25, y: 200 - seq * 0.5 });

    for (let i = 0; i < warmUp + samples; ++i) {
        const text = command(i, 1);
        if (i >= warmUp)
            sent.set(i, now());
        a.emit('realtime-command', text);
        await wait(interval);
    }
    while (received < warmUp + samples)
        await new Promise((resolve) => { onCommand = resolve; });

    const rtt = [];
    for (let i = 0; i < samples; ++i) {
        const start = now();
        await new Promise((resolve) => { a.once('echo', resolve); a.emit('echo', command(i, 1)); });
        rtt.push(now() - start);
    }

    const before = received;
    const done = new Promise((resolve) => { onCommand = (count) => { if (count === before + burst) resolve(); }; });
    const start = now();
    for (let i = 0; i < burst; ++i)
        a.emit('realtime-command', command(-1, 1));
    await done;
    const burstMs = now() - start;

    process.stdout.write(JSON.stringify({
        oneWayP50: percentile(oneWay, 0.5), oneWayP95: percentile(oneWay, 0.95),
        echoP50: percentile(rtt, 0.5), echoP95: percentile(rtt, 0.95),
        burstRate: burst / (burstMs / 1000),
    }) + '\n');
    a.close();
    b.close();
}

main().then(() => process.exit(0)).catch((e) => {
    console.error(e);
    process.exit(1);
});
