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

    // Ends the hub's membership of the session (it left the workspace): its stream closes, it
    // gets no more turns and the others no longer see it. Whether it was a member.
    endMember(key, hubId) {
        const members = this.sessions.get(key);
        const member = members && members.get(hubId);
        if (!member)
            return false;
        members.delete(hubId);
        member.stream.end();
        if (members.size === 0)
            this.sessions.delete(key);
        else
            this.announcePresences(key);
        return true;
    }

    // The hub ids of the session's members.
    members(key) {
        return [...(this.sessions.get(key) || new Map()).keys()];
    }

    // Ends the session whole (its document is gone): every member's stream closes.
    endAll(key) {
        const members = this.sessions.get(key);
        if (!members)
            return;
        this.sessions.delete(key);
        const ended = [...members.values()];
        members.clear();
        for (const member of ended)
            member.stream.end();
    }

    // Ends every session.
    clear() {
        for (const key of [...this.sessions.keys()])
            this.endAll(key);
    }

    // Answers one request of a page: what is "events" (the member's stream, kept open until the
    // page goes; page = the page it shows), "page", "mode" or "position" (value: the number).
    // Values come as the query's text: a page is a whole number within the document (pageCount
    // pages, when known), a mode 0, 1 or 2; anything else is refused (400, with a log line) and
    // reaches no other page.
    answer(request, response, { what, key, hubId, value, page, pageCount }) {
        const members = this.sessionOf(key);
        const refuse = (text) => {
            console.error(`document session: refused ${text} of the document ${key} from the hub ${hubId}`);
            response.writeHead(400, { 'Cache-Control': 'no-store' });
            response.end();
        };
        const isPage = (number) => Number.isInteger(number) && number >= 0 && (pageCount === undefined || number < pageCount);
        if (what === 'events') {
            const first = page === undefined || page === null ? 0 : wholeNumber(page);
            if (!isPage(first))
                return refuse(`the first page "${page}"`);
            response.writeHead(200, { 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-store' });
            const member = { page: first, mode: 0, stream: response };
            // A hub has one stream: the one this replaces (its page loaded again) ends, rather
            // than hold its connection for good.
            const replaced = members.get(hubId);
            members.set(hubId, member);
            if (replaced)
                replaced.stream.end();
            response.on('close', () => {
                if (members.get(hubId) !== member)
                    return;
                members.delete(hubId);
                if (members.size === 0 && this.sessions.get(key) === members)
                    this.sessions.delete(key);
                else
                    this.announcePresences(key);
            });
            this.announcePresences(key);
            return undefined;
        }
        const member = members.get(hubId);
        if (!member || !['page', 'mode', 'position'].includes(what)) {
            response.writeHead(404, { 'Cache-Control': 'no-store' });
            response.end();
            return undefined;
        }
        const number = wholeNumber(value);
        if (what === 'page') {
            if (!isPage(number))
                return refuse(`the page "${value}"`);
            member.page = number;
            if (member.mode === 1)
                this.passPosition(key, member);
            this.announcePresences(key);
        } else if (what === 'mode') {
            if (![0, 1, 2].includes(number))
                return refuse(`the mode "${value}"`);
            member.mode = number;
        } else {
            this.passPosition(key, member);
        }
        response.writeHead(204, { 'Cache-Control': 'no-store' });
        response.end();
        return undefined;
    }
}

// A whole number written as one (decimal digits, an optional minus sign, nothing more), else NaN.
function wholeNumber(text) {
    return typeof text === 'string' && /^-?[0-9]{1,9}$/.test(text) ? parseInt(text, 10) : NaN;
}

function sendEvent(member, name, data) {
    member.stream.write(`event: ${name}\ndata: ${data}\n\n`);
}

module.exports = { DocumentSessions };
