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
    // The record of the events made (control "/events"): the oldest go past either bound.
    eventLogEntries: 10000,
    eventLogBytes: 32 * MIB,
    // The notes of what happened to item records (control "/history"): the oldest records' notes
    // go past this many; a note keeps a text of up to historyTextBytes.
    historySteps: 100000,
    historyTextBytes: 64 * 1024,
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
