'use strict';
// WOFF 1.0 to plain TrueType, with the naming table rewritten so that every weight belongs to one
// family ("Montserrat" Light, Regular, SemiBold) as the screens expect.
const zlib = require('zlib');

function tag(buffer, offset) {
    return buffer.toString('latin1', offset, offset + 4);
}

function checksum(data) {
    const padded = Buffer.alloc((data.length + 3) & ~3);
    data.copy(padded);
    let sum = 0;
    for (let i = 0; i < padded.length; i += 4)
        sum = (sum + padded.readUInt32BE(i)) >>> 0;
    return sum;
}

function readTables(woff) {
    if (tag(woff, 0) !== 'wOFF')
        throw new Error('not a WOFF 1.0 file');
    const flavor = woff.readUInt32BE(4);
    const count = woff.readUInt16BE(12);
    const tables = new Map();
    for (let i = 0; i < count; ++i) {
        const entry = 44 + i * 20;
        const name = tag(woff, entry);
        const offset = woff.readUInt32BE(entry + 4);
        const compressed = woff.readUInt32BE(entry + 8);
        const original = woff.readUInt32BE(entry + 12);
        let data = woff.subarray(offset, offset + compressed);
        if (compressed < original)
            data = zlib.inflateSync(data);
        if (data.length !== original)
            throw new Error(`table ${name} has ${data.length} bytes, expected ${original}`);
        tables.set(name, Buffer.from(data));
    }
    return { flavor, tables };
}

function readNames(name) {
    const count = name.readUInt16BE(2);
    const storage = name.readUInt16BE(4);
    const records = [];
    for (let i = 0; i < count; ++i) {
        const r = 6 + i * 12;
        const platform = name.readUInt16BE(r);
        const encoding = name.readUInt16BE(r + 2);
        const language = name.readUInt16BE(r + 4);
        const id = name.readUInt16BE(r + 6);
        const length = name.readUInt16BE(r + 8);
        const offset = name.readUInt16BE(r + 10);
        records.push({ platform, encoding, language, id, bytes: name.subarray(storage + offset, storage + offset + length) });
    }
    return records;
}

function utf16be(text) {
    const out = Buffer.alloc(text.length * 2);
    for (let i = 0; i < text.length; ++i)
        out.writeUInt16BE(text.charCodeAt(i), i * 2);
    return out;
}

// Keeps copyright, version and licence records; family, style and full names are set anew.
function writeNames(original, family, style) {
    const kept = readNames(original).filter(r => r.platform === 3 && r.encoding === 1 && r.language === 0x409
                                                 && [0, 3, 5, 13, 14].includes(r.id));
    const postscript = `${family}-${style}`.replace(/ /g, '');
    const fresh = [[1, family], [2, style], [4, `${family} ${style}`], [6, postscript]]
        .map(([id, text]) => ({ platform: 3, encoding: 1, language: 0x409, id, bytes: utf16be(text) }));
    const records = kept.concat(fresh).sort((a, b) => a.id - b.id);
    const header = Buffer.alloc(6 + records.length * 12);
    header.writeUInt16BE(0, 0);
    header.writeUInt16BE(records.length, 2);
    header.writeUInt16BE(header.length, 4);
    let offset = 0;
    records.forEach((r, i) => {
        const at = 6 + i * 12;
        header.writeUInt16BE(r.platform, at);
        header.writeUInt16BE(r.encoding, at + 2);
        header.writeUInt16BE(r.language, at + 4);
        header.writeUInt16BE(r.id, at + 6);
        header.writeUInt16BE(r.bytes.length, at + 8);
        header.writeUInt16BE(offset, at + 10);
        offset += r.bytes.length;
    });
    return Buffer.concat([header, ...records.map(r => r.bytes)]);
}

function writeSfnt(flavor, tables) {
    const names = [...tables.keys()].sort();
    const count = names.length;
    let power = 1, exponent = 0;
    while (power * 2 <= count) { power *= 2; ++exponent; }
    const head = Buffer.alloc(12 + count * 16);
    head.writeUInt32BE(flavor, 0);
    head.writeUInt16BE(count, 4);
    head.writeUInt16BE(power * 16, 6);
    head.writeUInt16BE(exponent, 8);
    head.writeUInt16BE(count * 16 - power * 16, 10);
    const headTable = tables.get('head');
    headTable.writeUInt32BE(0, 8);
    const parts = [head];
    let offset = head.length;
    names.forEach((name, i) => {
        const data = tables.get(name);
        const at = 12 + i * 16;
        head.write(name, at, 'latin1');
        head.writeUInt32BE(checksum(data), at + 4);
        head.writeUInt32BE(offset, at + 8);
        head.writeUInt32BE(data.length, at + 12);
        const padded = Buffer.alloc((data.length + 3) & ~3);
        data.copy(padded);
        parts.push(padded);
        offset += padded.length;
    });
    const font = Buffer.concat(parts);
    const adjustment = (0xB1B0AFBA - checksum(font)) >>> 0;
    const headOffset = head.readUInt32BE(12 + names.indexOf('head') * 16 + 8);
    font.writeUInt32BE(adjustment, headOffset + 8);
    return font;
}

function woffToTtf(woff, family, style) {
    const { flavor, tables } = readTables(woff);
    if (!tables.has('name') || !tables.has('head'))
        throw new Error('font has no name or head table');
    tables.set('name', writeNames(tables.get('name'), family, style));
    return writeSfnt(flavor, tables);
}

module.exports = { woffToTtf };
