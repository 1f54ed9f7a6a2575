'use strict';

const { DEFAULT_LIMITS } = require('./limits');

// The item writes the service was sent, as a test's oracle reads them back: which hub asked what of
// which records (or shapes) of which board, when the request came, when it was answered and how.
// A write that failed, or found its record gone, is told from one that was never sent.
//
//   {hub, method, board, records: [item ids], shapes: [shape ids its contents carry], arrived, at
//    (when the service took it up, after any scripted delay), status (0: no answer)
//    [, left: how many ids past the log's bound an entry leaves out]}
// Kept only when the run asks for it (a person's local service keeps no log), and bounded
// (limits.js): the latest writeLogEntries, within writeLogBytes of their JSON text (a run of a few
// thousand changes keeps them all); the oldest go first, and an entry naming more than the whole
// bound keeps its first ids.
const ITEMS = /^\/sec\/hub\/workspaces\/[^/]+\/boards\/([^/]+)\/items(?:\/([^/]+))?$/;
// What an entry's JSON text takes beside its ids, and each id beside its characters.
const ENTRY_BYTES = 160;
const ID_BYTES = 3;

class WriteLog {
    // limits(): the service's bounds as they stand.
    constructor({ keep = false, limits = () => DEFAULT_LIMITS } = {}) {
        this.keep = keep;
        this.limits = limits;
        this.entries = [];
        this.sizes = [];
        this.bytes = 0;
    }

    // The entry of a request under a board's items (null for any other, or when nothing is kept),
    // still unanswered.
    begin(method, apiPath, body, hub) {
        if (!this.keep)
            return null;
        const match = ITEMS.exec(apiPath);
        if (!match || method === 'GET')
            return null;
        const entry = { hub: hub ? hub.hubId : '', method, board: decodeURIComponent(match[1]), records: [], shapes: [],
            arrived: Date.now(), at: 0, status: 0 };
        const item = match[2] ? decodeURIComponent(match[2]) : '';
        const shapeOf = (content) => {
            try {
                const parsed = JSON.parse(content);
                return parsed && typeof parsed.uuid === 'string' ? parsed.uuid : '';
            } catch (e) {
                return '';
            }
        };
        let input = null;
        try {
            input = body.length ? JSON.parse(body.toString('utf8')) : null;
        } catch (e) {
            // A body that is no JSON names nothing.
        }
        if (item === 'bulk') {
            for (const entryOf of Array.isArray(input) ? input : []) {
                if (typeof entryOf === 'string') {
                    entry.records.push(entryOf);
                } else if (entryOf && typeof entryOf.uuid === 'string') {
                    entry.records.push(entryOf.uuid);
                    if (typeof entryOf.content === 'string')
                        entry.shapes.push(shapeOf(entryOf.content));
                }
            }
        } else {
            if (item)
                entry.records.push(item);
            if (input && typeof input.content === 'string')
                entry.shapes.push(shapeOf(input.content));
        }
        const { writeLogEntries, writeLogBytes } = this.limits();
        let size = ENTRY_BYTES + entry.board.length;
        for (const list of ['records', 'shapes']) {
            let kept = 0;
            for (; kept < entry[list].length && size + entry[list][kept].length + ID_BYTES <= writeLogBytes; ++kept)
                size += entry[list][kept].length + ID_BYTES;
            if (kept < entry[list].length) {
                entry.left = (entry.left || 0) + entry[list].length - kept;
                entry[list].length = kept;
            }
        }
        this.entries.push(entry);
        this.sizes.push(size);
        this.bytes += size;
        let drop = 0;
        while (drop < this.entries.length - 1 && (this.entries.length - drop > writeLogEntries || this.bytes > writeLogBytes))
            this.bytes -= this.sizes[drop++];
        if (drop > 0) {
            this.entries.splice(0, drop);
            this.sizes.splice(0, drop);
        }
        return entry;
    }

    list() {
        return this.entries;
    }

    clear() {
        this.entries = [];
        this.sizes = [];
        this.bytes = 0;
    }
}

module.exports = { WriteLog };
