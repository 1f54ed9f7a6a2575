'use strict';

// The server side of the shared sessions of document pages (document-channel.js): the hubs that
// have a document open, the page each shows and its presentation mode. One session per key
// (a document); its members by hub id.
class DocumentSessions {
    constructor() {
        this.sessions = new Map();
    }

    sessionOf(key) {
        if (!this.sessions.has(key))
            this.sessions.set(key, new Map());
        return this.sessions.get(key);
    }

    // The presence message of each member: its own hub first, then the others.
    announcePresences(key) {
        const members = this.sessionOf(key);
        for (const [hubId, member] of members) {
            const users = [{ hubId, page: member.page }];
            for (const [otherId, other] of members)
                if (otherId !== hubId)
                    users.push({ hubId: otherId, page: other.page });
            sendEvent(member, 'presences', JSON.stringify({ fileUUID: key, users }));
        }
    }

    passPosition(key, presenter) {
        for (const member of this.sessionOf(key).values())
            if (member !== presenter && member.mode === 2)
                sendEvent(member, 'position', String(presenter.page));
    }

    // Answers one request of a page: what is "events" (the member's stream, kept open until the
    // page goes; page = the page it shows), "page", "mode" or "position" (value: the number).
    answer(request, response, { what, key, hubId, value, page }) {
        const members = this.sessionOf(key);
        if (what === 'events') {
            response.writeHead(200, { 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-store' });
            const member = { page: Number.isInteger(page) ? page : 0, mode: 0, stream: response };
            members.set(hubId, member);
            response.on('close', () => {
                if (members.get(hubId) === member) {
                    members.delete(hubId);
                    this.announcePresences(key);
                }
            });
            this.announcePresences(key);
            return;
        }
        const member = members.get(hubId);
        const known = member && ['page', 'mode', 'position'].includes(what) && (what === 'position' || Number.isInteger(value));
        if (known && what === 'page') {
            member.page = value;
            if (member.mode === 1)
                this.passPosition(key, member);
            this.announcePresences(key);
        } else if (known && what === 'mode') {
            member.mode = value;
        } else if (known && what === 'position') {
            this.passPosition(key, member);
        }
        response.writeHead(known ? 204 : 404, { 'Cache-Control': 'no-store' });
        response.end();
    }
}

function sendEvent(member, name, data) {
    member.stream.write(`event: ${name}\ndata: ${data}\n\n`);
}

module.exports = { DocumentSessions };
