'use strict';

const fs = require('fs');
const zlib = require('zlib');

// How far the parts of an office document (a zip package: .docx, .pptx, .xlsx) inflate, found
// before any program reads it: a few megabytes that inflate to a gigabyte would drive the
// conversion far past the memory a document needs. The parts are inflated, not taken at the word
// of the sizes the package states, and counting stops at the limit.

class TooLarge extends Error {
    constructor(limit) {
        super(`the document's parts inflate past ${limit} bytes`);
        this.tooLarge = true;
    }
}

const END_OF_DIRECTORY = 0x06054b50;
const DIRECTORY_ENTRY = 0x02014b50;
const LOCAL_HEADER = 0x04034b50;

// Resolves with the bytes the package's parts inflate to when that is at most limit; rejects with
// TooLarge past it, and with an error when the file is no zip package this reads (ZIP64, a
// compression other than deflate, parts outside the file).
async function checkInflation(file, limit) {
    const handle = await fs.promises.open(file, 'r');
    try {
        const { size } = await handle.stat();
        const read = async (position, length) => {
            if (position < 0 || length < 0 || position + length > size)
                throw new Error('the package names bytes outside the file');
            const buffer = Buffer.alloc(length);
            await handle.read(buffer, 0, length, position);
            return buffer;
        };
        const tailLength = Math.min(size, 22 + 65535);
        const tail = await read(size - tailLength, tailLength);
        let end = -1;
        for (let i = tail.length - 22; i >= 0; --i) {
            if (tail.readUInt32LE(i) === END_OF_DIRECTORY) {
                end = i;
                break;
            }
        }
        if (end < 0)
            throw new Error('not a zip package');
        const count = tail.readUInt16LE(end + 10);
        const directorySize = tail.readUInt32LE(end + 12);
        const directoryOffset = tail.readUInt32LE(end + 16);
        if (count === 0xffff || directorySize === 0xffffffff || directoryOffset === 0xffffffff)
            throw new Error('ZIP64 packages are not converted');
        const directory = await read(directoryOffset, directorySize);
        const parts = [];
        let stated = 0;
        for (let at = 0, n = 0; n < count; ++n) {
            if (at + 46 > directory.length || directory.readUInt32LE(at) !== DIRECTORY_ENTRY)
                throw new Error('the package\'s directory is damaged');
            const part = { method: directory.readUInt16LE(at + 10), compressed: directory.readUInt32LE(at + 20),
                inflated: directory.readUInt32LE(at + 24), offset: directory.readUInt32LE(at + 42) };
            if (part.compressed === 0xffffffff || part.inflated === 0xffffffff || part.offset === 0xffffffff)
                throw new Error('ZIP64 packages are not converted');
            stated += part.inflated;
            parts.push(part);
            at += 46 + directory.readUInt16LE(at + 28) + directory.readUInt16LE(at + 30) + directory.readUInt16LE(at + 32);
        }
        if (stated > limit)
            throw new TooLarge(limit);
        let total = 0;
        for (const part of parts) {
            const header = await read(part.offset, 30);
            if (header.readUInt32LE(0) !== LOCAL_HEADER)
                throw new Error('the package\'s directory is damaged');
            const start = part.offset + 30 + header.readUInt16LE(26) + header.readUInt16LE(28);
            if (start + part.compressed > size)
                throw new Error('the package names bytes outside the file');
            if (part.method === 0)
                total += part.compressed;
            else if (part.method === 8)
                total += await inflatedLength(file, start, part.compressed, limit - total);
            else
                throw new Error(`a part is compressed with method ${part.method}`);
            if (total > limit)
                throw new TooLarge(limit);
        }
        return total;
    } finally {
        await handle.close();
    }
}

// The bytes a deflated stream of the file inflates to, counted as it inflates; stops once past
// budget (the count then says so).
function inflatedLength(file, start, length, budget) {
    if (length === 0)
        return Promise.resolve(0);
    return new Promise((resolve, reject) => {
        const input = fs.createReadStream(file, { start, end: start + length - 1 });
        const inflate = zlib.createInflateRaw();
        let count = 0;
        let settled = false;
        const finish = (error) => {
            if (settled)
                return;
            settled = true;
            input.destroy();
            inflate.destroy();
            if (error)
                reject(error);
            else
                resolve(count);
        };
        inflate.on('data', (chunk) => {
            count += chunk.length;
            if (count > budget)
                finish(null);
        });
        inflate.on('end', () => finish(null));
        inflate.on('error', (error) => finish(new Error(`a part is not deflated data: ${error.message}`)));
        input.on('error', finish);
        input.pipe(inflate);
    });
}

module.exports = { checkInflation };
