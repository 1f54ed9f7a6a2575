'use strict';

// The bounds of the service's state and work, with their figures at the start; control
// "/config" sets any of them by its name (a test lowers one to reach it with little data), and
// "/reset" brings them back.
const MIB = 1024 * 1024;
const DEFAULT_LIMITS = Object.freeze({
    // The longest request body read from a hub (uploads, thumbnails, feedback).
    uploadLimit: 100 * MIB,
    // An item's content (its UTF-8 bytes): a longer one is refused with 413.
    itemContentLimit: 8 * MIB,
    // The text of the events of one change: a change whose events would be longer is refused with
    // 413 and not stored (a bulk change of many large items).
    eventLimit: 64 * MIB,
    // Each board's undo and redo history together: the oldest steps go past either bound.
    undoSteps: 100,
    undoBytes: 32 * MIB,
    // The records a test reads back, kept only when the run asks for them (--record; a person's
    // local service keeps none), each within a count and a size: the oldest go past either.
    // The record of requests (control "/requests"): entries, and bytes of their JSON text.
    recordEntries: 10000,
    recordBytes: 64 * MIB,
    // The record of the events made (control "/events"): entries, and bytes of their text.
    eventLogEntries: 10000,
    eventLogBytes: 32 * MIB,
    // The notes of what happened to item records (control "/history"): the oldest records' notes
    // go past historySteps notes or historyBytes of their fields; a note keeps a text field (the
    // shape's text, a picture's address ...) of up to historyTextBytes, a longer one by its length.
    historySteps: 100000,
    historyBytes: 32 * MIB,
    historyTextBytes: 64 * 1024,
    // The item writes asked (control "/writes"): entries, and bytes of the ids they name.
    writeLogEntries: 100000,
    writeLogBytes: 16 * MIB,
    // The kinds of request counted at once (control "/concurrency"): past them, kinds with none
    // under way go, the longest unused first; a kind's path is cut at concurrencyPathBytes.
    concurrencyKinds: 1000,
    concurrencyPathBytes: 512,
    // Feedback (control "/state"): each text field of at most feedbackTextBytes (413 past it); the
    // latest feedbackEntries are kept, within feedbackBytes of their texts: the oldest go.
    feedbackTextBytes: 64 * 1024,
    feedbackEntries: 1000,
    feedbackBytes: 4 * MIB,
    // Shares: each text (destination, message, sender's name) of at most shareTextBytes (413 past
    // it); the latest sharesKept are kept with their files (which count towards the service's
    // quota): an older one goes with its file.
    shareTextBytes: 64 * 1024,
    sharesKept: 100,
    // The events of stored changes waiting for the hub server (events.js): past eventsWaiting
    // events or eventsWaitingBytes of their text the oldest go, with a log line. A request to the
    // hub server is given up after hubServerTimeoutMs (its events are not sent), and an answer that
    // names who is where is given without it after presenceTimeoutMs.
    eventsWaiting: 10000,
    eventsWaitingBytes: 64 * MIB,
    hubServerTimeoutMs: 10000,
    presenceTimeoutMs: 2000,
    // Bytes stored for a workspace (its documents and its boards' thumbnails; 413 past it) and for
    // the whole service (the workspaces', timed uploads and shared files; 507 past it), on disk.
    workspaceQuota: 512 * MIB,
    totalQuota: 2048 * MIB,
    // The address space of a conversion (LibreOffice) and of a page rendering (poppler), and how
    // far the parts of an office document may inflate before it is refused unconverted.
    conversionMemory: 2048 * MIB,
    renderMemory: 1024 * MIB,
    inflateLimit: 256 * MIB,
    // Conversions and page renderings at once, and how many may wait: conversions per hub,
    // pages per hub and document (four times that in all, for either).
    renderings: 2,
    pageRenderings: 2,
    conversionsWaiting: 8,
    pagesWaiting: 16,
});

// Sets the limits the input names ({name: number}, other names are left to the caller); an error
// text when a value is not a positive number, else null.
function applyLimits(limits, input) {
    for (const [name, value] of Object.entries(input)) {
        if (!Object.prototype.hasOwnProperty.call(DEFAULT_LIMITS, name))
            continue;
        if (!(typeof value === 'number' && value > 0 && Number.isFinite(value)))
            return `${name} must be a positive number`;
        limits[name] = value;
    }
    return null;
}

module.exports = { DEFAULT_LIMITS, applyLimits, MIB };
