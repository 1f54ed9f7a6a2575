'use strict';

const crypto = require('crypto');

// The boundary of a "multipart/form-data; boundary=..." content type (quoted or not), or null.
function boundaryOf(contentType) {
    if (!contentType || !/^multipart\/form-data\s*;/i.test(contentType))
        return null;
    const match = /boundary=(?:"([^"]+)"|([^;\s]+))/i.exec(contentType);
    return match ? (match[1] || match[2]) : null;
}

// Splits a multipart body into its parts: { headers: [[name, value], ...] in order, name,
// filename, data, length }. Throws when the body is not well formed.
function parseMultipart(body, boundary) {
    const delimiter = Buffer.from(`--${boundary}`);
    const parts = [];
    let position = body.indexOf(delimiter);
    if (position !== 0)
        throw new Error('the body does not start with the boundary');
    for (;;) {
        position += delimiter.length;
        if (body.slice(position, position + 2).toString() === '--')
            return parts;
        if (body.slice(position, position + 2).toString() !== '\r\n')
            throw new Error('no line break after a boundary');
        position += 2;
        const headerEnd = body.indexOf('\r\n\r\n', position);
        if (headerEnd < 0)
            throw new Error('a part without the end of its headers');
        const headers = body.slice(position, headerEnd).toString('utf8').split('\r\n').map((line) => {
            const colon = line.indexOf(':');
            return [line.slice(0, colon).trim(), line.slice(colon + 1).trim()];
        });
        const next = body.indexOf(Buffer.concat([Buffer.from('\r\n'), delimiter]), headerEnd + 4);
        if (next < 0)
            throw new Error('a part without a closing boundary');
        const data = body.slice(headerEnd + 4, next);
        const disposition = (headers.find(([name]) => name.toLowerCase() === 'content-disposition') || [])[1] || '';
        const name = /;\s*name="?([^";]*)"?/i.exec(disposition);
        const filename = /;\s*filename="?([^";]*)"?/i.exec(disposition);
        parts.push({ headers, name: name ? name[1] : null, filename: filename ? filename[1] : null, data, length: data.length });
        position = next + 2;
    }
}

// How a part is recorded: its headers, sizes and a digest, and the text of small parts (a part
// taken as it came, spool.js, has its length and digest counted already).
function describePart(part) {
    return {
        headers: part.headers,
        name: part.name,
        filename: part.filename,
        length: part.length !== undefined ? part.length : part.data.length,
        sha256: part.sha256 !== undefined ? part.sha256 : crypto.createHash('sha256').update(part.data).digest('hex'),
        text: part.data && part.data.length <= 65536 ? part.data.toString('utf8') : null,
    };
}

module.exports = { boundaryOf, parseMultipart, describePart };
