'use strict';

// The namespace "/hub" of the room server: a hub joins the room of the board it shows with
// "connect-to-room", leaves it with "leave-room", and its "realtime-command" events go to the
// other members of its rooms only. Every event is recorded for the tests.

// A string argument longer than this is recorded by its length only.
const RECORDED_TEXT_LIMIT = 4096;

function roomName(workspaceUuid, boardUuid) {
    return `${workspaceUuid}/${boardUuid}`;
}

function recordable(value) {
    if (typeof value === 'string' && value.length > RECORDED_TEXT_LIMIT)
        return { truncatedLength: value.length };
    if (Buffer.isBuffer(value))
        return { binaryLength: value.length };
    return value === undefined ? null : value;
}

function wait(ms) {
    return new Promise((resolve) => setTimeout(resolve, ms));
}

function setUpHub(io, { recorder, settings }) {
    const hub = io.of('/hub');

    // A slow server: the namespace's connect answer waits.
    hub.use((socket, next) => {
        if (settings.delayMs > 0)
            setTimeout(next, settings.delayMs);
        else
            next();
    });

    hub.on('connection', (socket) => {
        recorder.add({ kind: 'connect', nsp: '/hub', sid: socket.id, auth: socket.handshake.auth || {} });

        socket.onAny((event, ...args) => {
            recorder.add({
                kind: 'event', nsp: '/hub', sid: socket.id, event, args: args.map(recordable),
                rooms: [...socket.rooms].filter((room) => room !== socket.id),
            });
        });

        socket.on('connect-to-room', (info) => {
            if (!info || typeof info !== 'object' || typeof info.workspaceUuid !== 'string'
                || typeof info.boardUuid !== 'string')
                return;
            socket.join(roomName(info.workspaceUuid, info.boardUuid));
        });

        socket.on('leave-room', (boardUuid) => {
            if (typeof boardUuid !== 'string')
                return;
            for (const room of [...socket.rooms])
                if (room !== socket.id && room.endsWith('/' + boardUuid))
                    socket.leave(room);
        });

        socket.on('realtime-command', async (command) => {
            const rooms = [...socket.rooms].filter((room) => room !== socket.id);
            if (rooms.length === 0)
                return;
            if (settings.delayMs > 0)
                await wait(settings.delayMs);
            // to() leaves the sender out.
            socket.to(rooms).emit('realtime-command', command);
        });

        // The bare round trip that the benchmarks compare with.
        socket.on('echo', (...args) => socket.emit('echo', ...args));

        socket.on('disconnect', (reason) => {
            recorder.add({ kind: 'disconnect', nsp: '/hub', sid: socket.id, reason });
        });
    });

    return {
        rooms() {
            const result = {};
            for (const [room, members] of hub.adapter.rooms) {
                if (members.has(room))
                    continue; // a socket's own room
                result[room] = [...members];
            }
            return result;
        },
        // Emits an event to the members of a room, or to every socket of the namespace.
        push({ event, args, room }) {
            const target = room ? hub.to(room) : hub;
            target.emit(event, ...(Array.isArray(args) ? args : []));
        },
        // A string of the given length, built here so that big frames need not cross the
        // control port.
        pushLarge({ event, length, room }) {
            const target = room ? hub.to(room) : hub;
            target.emit(event, 'x'.repeat(length));
        },
    };
}

module.exports = { setUpHub, roomName };
