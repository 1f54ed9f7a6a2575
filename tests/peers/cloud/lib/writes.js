'use strict';

// The item writes the service was sent, as a test's oracle reads them back: which hub asked what of
// which records (or shapes) of which board, when the request came, when it was answered and how.
// A write that failed, or found its record gone, is told from one that was never sent.
//
//   {hub, method, board, records: [item ids], shapes: [shape ids its contents carry], arrived, at
//    (when the service took it up, after any scripted delay), status (0: no answer)}
const ITEMS = /^\/sec\/hub\/workspaces\/[^/]+\/boards\/([^/]+)\/items(?:\/([^/]+))?$/;
// The most entries kept: the oldest go past it (a run of a few thousand changes keeps them all).
const WRITE_LOG_ENTRIES = 100000;

class WriteLog {
    constructor() {
        this.entries = [];
    }

    // The entry of a request under a board's items (null for any other), still unanswered.
    begin(method, apiPath, body, hub) {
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
        this.entries.push(entry);
        if (this.entries.length > WRITE_LOG_ENTRIES)
            this.entries.splice(0, this.entries.length - WRITE_LOG_ENTRIES);
        return entry;
    }

    list() {
        return this.entries;
    }

    clear() {
        this.entries = [];
    }
}

module.exports = { WriteLog };
