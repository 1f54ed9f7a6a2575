'use strict';

// What every peer program does alike: read its options, and end with the test that started it.

// The value after the option name on the command line, or fallback.
function argument(name, fallback) {
    const index = process.argv.indexOf(name);
    return index >= 0 && index + 1 < process.argv.length ? process.argv[index + 1] : fallback;
}

// Whether the option is on the command line.
function flag(name) {
    return process.argv.includes(name);
}

// Calls stop on SIGTERM or SIGINT and, unless run from a terminal, when the standard input closes:
// the test that started the peer is gone.
function endWithTheTest(stop) {
    process.on('SIGTERM', stop);
    process.on('SIGINT', stop);
    if (!process.stdin.isTTY) {
        process.stdin.on('end', stop);
        process.stdin.on('close', stop);
        process.stdin.resume();
    }
}

module.exports = { argument, flag, endWithTheTest };
