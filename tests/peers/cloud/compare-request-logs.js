#!/usr/bin/env node
'use strict';

// Compares the requests two test runs sent to the cloud stand-in, byte for byte once the values
// that change from run to run are replaced by stable names: ports, API tokens, multipart
// boundaries and the ids the stand-in makes (each numbered in the order it first appears).
//
//   TESSARY_CLOUD_REQUEST_LOG_DIR=<folder> ctest ...        (each stand-in writes <test>-<n>.jsonl)
//   node compare-request-logs.js <folder of run A> <folder of run B>
//
// Requests that were in flight together may arrive in either order, and the ids they carry are
// then numbered the other way round; so each log is compared twice: in arrival order with
// numbered ids, and as a set of requests with every id and token written alike. Prints one line
// per log file and a summary; exits 1 when the sets differ.

const fs = require('fs');
const path = require('path');
const crypto = require('crypto');

const UUID = /[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}/gi;
const PORT = /(127\.0\.0\.1|localhost)(:|%3A)\d+/gi;

class Names {
    constructor(prefix) {
        this.prefix = prefix;
        this.names = new Map();
    }

    of(value) {
        if (!this.names.has(value))
            this.names.set(value, `<${this.prefix}${this.names.size + 1}>`);
        return this.names.get(value);
    }
}

function normaliseLog(file, numbered) {
    const ids = numbered ? new Names('id') : { of: () => '<id>' };
    const tokens = numbered ? new Names('token') : { of: () => '<token>' };
    const text = (value, boundary) => {
        let result = value.replace(PORT, '$1$2<port>').replace(UUID, (id) => ids.of(id.toLowerCase()));
        if (boundary)
            result = result.split(boundary).join('<boundary>');
        return result;
    };
    const lines = fs.readFileSync(file, 'utf8').split('\n').filter((line) => line.length);
    return lines.map((line) => {
        const entry = JSON.parse(line);
        const contentType = (entry.headers.find(([name]) => name.toLowerCase() === 'content-type') || [])[1] || '';
        const match = /boundary=("?)([^";]+)\1/.exec(contentType);
        const boundary = match ? match[2] : null;
        const headers = entry.headers.map(([name, value]) => {
            if (name.toLowerCase() === 'x-api-token' && value.length)
                return [name, tokens.of(value)];
            return [name, text(value, boundary)];
        });
        const body = entry.body === null ? null : Buffer.from(entry.body, 'base64').toString('latin1');
        // A large multipart body is compared by its parts (the raw digest includes the boundary).
        let normalisedBody = `<${entry.bodyLength} bytes, sha256 ${entry.bodySha256}>`;
        if (body !== null)
            normalisedBody = text(body, boundary);
        else if (Array.isArray(entry.parts))
            normalisedBody = `<${entry.bodyLength} bytes in parts>`;
        return JSON.stringify({
            listener: entry.listener,
            method: entry.method,
            path: text(entry.path),
            headers,
            bodyLength: entry.bodyLength,
            body: crypto.createHash('sha256').update(normalisedBody, 'latin1').digest('hex'),
            parts: Array.isArray(entry.parts)
                ? entry.parts.map((part) => ({ ...part, text: part.text === undefined ? undefined : text(String(part.text)) }))
                : entry.parts,
            clientCertificate: entry.clientCertificate,
        });
    });
}

function main() {
    const [first, second] = process.argv.slice(2);
    if (!first || !second) {
        console.error('usage: compare-request-logs.js <log folder A> <log folder B>');
        process.exit(2);
    }
    const names = [...new Set([...fs.readdirSync(first), ...fs.readdirSync(second)])].filter((n) => n.endsWith('.jsonl')).sort();
    const read = (folder, name, numbered) =>
        fs.existsSync(path.join(folder, name)) ? normaliseLog(path.join(folder, name), numbered) : [];
    let total = 0;
    let inOrder = 0;
    let unmatched = 0;
    for (const name of names) {
        const a = read(first, name, true);
        const b = read(second, name, true);
        let same = 0;
        for (let i = 0; i < Math.max(a.length, b.length); ++i)
            if (a[i] === b[i])
                ++same;
        // The same requests, in any order: what is left of each side after pairing equal ones.
        const left = new Map();
        for (const entry of read(first, name, false))
            left.set(entry, (left.get(entry) || 0) + 1);
        const onlyB = [];
        for (const entry of read(second, name, false)) {
            if (left.get(entry))
                left.set(entry, left.get(entry) - 1);
            else
                onlyB.push(entry);
        }
        const onlyA = [...left].flatMap(([entry, count]) => Array(count).fill(entry));
        total += Math.max(a.length, b.length);
        inOrder += same;
        unmatched += onlyA.length + onlyB.length;
        console.log(`${name}: ${a.length} and ${b.length} requests, ${same} identical in order, `
                    + `${onlyA.length + onlyB.length} without an equal on the other side`);
        for (const entry of onlyA.slice(0, 5))
            console.log(`  only in A: ${entry}`);
        for (const entry of onlyB.slice(0, 5))
            console.log(`  only in B: ${entry}`);
    }
    console.log(`${total} requests compared: ${inOrder} identical in order, ${unmatched} without an equal on the other side`);
    process.exit(unmatched ? 1 : 0);
}

main();
