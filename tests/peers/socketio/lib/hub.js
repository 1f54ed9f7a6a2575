'use strict';

// The namespace "/hub" of the room server: a hub joins the room of the board it shows with
// "connect-to-room", leaves it with "leave-room", and its "realtime-command" events go to the
// other members of its rooms only. What it receives is recorded for the tests (recorder.js, only
// when the run asks for it).
//
// A socket is in at most ROOMS_PER_SOCKET rooms (a hub shows one board at a time; a join past them
// is refused, unconfirmed, with a log line), a room's name is at most ROOM_NAME_LIMIT characters,
// and the record keeps of a message at most RECORDED_MESSAGE_LIMIT characters of its arguments'
// JSON: a longer string argument is recorded by its length, and arguments still longer in all by
// their length only.
const ROOMS_PER_SOCKET = 16;
const ROOM_NAME_LIMIT = 256;
const RECORDED_TEXT_LIMIT = 4096;
const RECORDED_MESSAGE_LIMIT = 16 * 1024;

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

// A message's arguments as the record keeps them.
function recordableArguments(args) {
    const kept = args.map(recordable);
    const length = JSON.stringify(kept).length;
    return length > RECORDED_MESSAGE_LIMIT ? [{ truncatedLength: length }] : kept;
}

// A server's (unmasked) WebSocket text frame.
function webSocketTextFrame(text) {
    const payload = Buffer.from(text, 'utf8');
    let header;
    if (payload.length < 126) {
        header = Buffer.from([0x81, payload.length]);
    } else if (payload.length < 65536) {
        header = Buffer.from([0x81, 126, payload.length >> 8, payload.length & 0xff]);
    } else {
        header = Buffer.alloc(10);
        header[0] = 0x81;
        header[1] = 127;
        header.writeBigUInt64BE(BigInt(payload.length), 2);
    }
    return Buffer.concat([header, payload]);
}

function wait(ms) {
    return new Promise((resolve) => setTimeout(resolve, ms));
}

function setUpHub(io, { recorder, settings }) {
    const hub = io.of('/hub');
    // Commands held back by deliveryDelayMs and not yet sent on.
    let delayed = 0;

    // A slow server: the namespace's connect answer waits.
    hub.use((socket, next) => {
        if (settings.delayMs > 0)
            setTimeout(next, settings.delayMs);
        else
            next();
    });

    hub.on('connection', (socket) => {
        recorder.add({ kind: 'connect', nsp: '/hub', sid: socket.id, auth: recordableArguments([socket.handshake.auth || {}])[0] });

        if (recorder.keep)
            socket.onAny((event, ...args) => {
                recorder.add({
                    kind: 'event', nsp: '/hub', sid: socket.id, event: recordable(event), args: recordableArguments(args),
                    rooms: [...socket.rooms].filter((room) => room !== socket.id),
                });
            });

        // A join asked with an acknowledgement is confirmed once the hub is in the room: every
        // event sent to it before was sent before it joined.
        socket.on('connect-to-room', (info, ack) => {
            if (!info || typeof info !== 'object' || typeof info.workspaceUuid !== 'string'
                || typeof info.boardUuid !== 'string')
                return;
            const room = roomName(info.workspaceUuid, info.boardUuid);
            const refusal = room.length > ROOM_NAME_LIMIT ? `a room's name is at most ${ROOM_NAME_LIMIT} characters`
                : !socket.rooms.has(room) && socket.rooms.size - 1 >= ROOMS_PER_SOCKET ? `a socket is in at most ${ROOMS_PER_SOCKET} rooms`
                    : null;
            if (refusal) {
                console.error(`room server: the join of socket ${socket.id} to a room is refused: ${refusal}`);
                return;
            }
            socket.join(room);
            if (typeof ack === 'function' && settings.confirmJoins)
                ack();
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
            if (settings.deliveryDelayMs > 0) {
                // On its way already: it reaches the members of the rooms as they are now, also
                // one that leaves meanwhile, after the delay (the same for every command, so
                // they keep their order).
                const receivers = new Set();
                for (const room of socket.rooms)
                    if (room !== socket.id)
                        for (const member of hub.adapter.rooms.get(room) || [])
                            if (member !== socket.id)
                                receivers.add(member);
                if (receivers.size > 0) {
                    delayed += 1;
                    setTimeout(() => {
                        delayed -= 1;
                        hub.to([...receivers]).emit('realtime-command', command);
                    }, settings.deliveryDelayMs);
                }
                return;
            }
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
        // How many commands deliveryDelayMs still holds back.
        delayedCommands() {
            return delayed;
        },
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
        // Emits count events as fast as the receivers' connections take them: every "%N%" in a
        // string argument becomes the event's number (0, 1, ...). The WebSocket frames are
        // written straight to each receiver's socket, many at a time, so that the server outruns
        // any client; it waits only while a socket's buffer is full. Resolves once every receiver
        // has answered a ping sent after the last event, that is once its client has read them
        // all (a client answers pings in the order it reads): {sent, ms}.
        async flood({ event, args, count, room }) {
            const started = Date.now();
            const template = Array.isArray(args) ? args : [];
            const numbered = (n) => template.map(
                (value) => (typeof value === 'string' ? value.split('%N%').join(String(n)) : value));
            const receivers = [...hub.sockets.values()]
                .filter((socket) => !room || socket.rooms.has(room))
                .map((socket) => socket.conn)
                .filter((conn) => conn.transport.name === 'websocket');
            const total = Math.max(0, Number(count) || 0);
            let sent = 0;
            while (sent < total) {
                const frames = [];
                let size = 0;
                for (; sent < total && size < (1 << 20); ++sent) {
                    const frame = webSocketTextFrame(`42${hub.name},${JSON.stringify([event, ...numbered(sent)])}`);
                    frames.push(frame);
                    size += frame.length;
                }
                const chunk = Buffer.concat(frames, size);
                await Promise.all(receivers.map((conn) => {
                    const tcp = conn.transport.socket._socket;
                    if (tcp.destroyed || tcp.write(chunk))
                        return Promise.resolve();
                    return new Promise((resolve) => {
                        const done = () => {
                            tcp.off('drain', done);
                            tcp.off('close', done);
                            resolve();
                        };
                        tcp.on('drain', done);
                        tcp.on('close', done);
                    });
                }));
            }
            // A ping of its own, told from the server's regular ones by its data.
            const mark = `flood-${started}`;
            await Promise.all(receivers.map((conn) => new Promise((resolve) => {
                const onPacket = (packet) => {
                    if (packet.type === 'pong' && packet.data === mark)
                        done();
                };
                const done = () => {
                    conn.off('packet', onPacket);
                    conn.off('close', done);
                    resolve();
                };
                conn.on('packet', onPacket);
                conn.once('close', done);
                conn.sendPacket('ping', mark);
            })));
            return { sent, ms: Date.now() - started };
        },
    };
}

module.exports = { setUpHub, roomName };
