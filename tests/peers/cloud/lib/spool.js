'use strict';

const crypto = require('crypto');
const fs = require('fs');

// A part's bytes stay in memory up to this many; a longer part goes to a file as it comes.
const IN_MEMORY_PART = 64 * 1024;
// The raw body is kept for the record up to this many bytes (recorder.js keeps no longer one).
const RAW_BODY = 1024 * 1024;
// The headers of one part.
const PART_HEADERS = 64 * 1024;

// A multipart body taken as it arrives, never whole in memory: split into its parts as
// parseMultipart (multipart.js) does, each part's length and digests counted on the way, a part
// longer than IN_MEMORY_PART written to a file of its own (newFile() names one, in the service's
// folder, where the stored files are: a document is moved there, not copied). The result:
// {length, sha256 (of the whole body), raw (the body when it is at most RAW_BODY, else null),
// parts: [{headers, name, filename, length, sha256, md5, data (a short part's bytes) | file}]}
// or {error} when the body is not well formed (or the disk is full: noRoom). cleanup() ends the
// spool, also one whose body never finished (its client went away, or it passed the limit in the
// middle of a part): the file of the part being written is closed, and the files of parts nobody
// took are removed, so that no byte of it stays on the disk.
class MultipartSpool {
    constructor(boundary, newFile) {
        this.delimiter = Buffer.from(`--${boundary}`);
        this.partEnd = Buffer.concat([Buffer.from('\r\n'), this.delimiter]);
        this.newFile = newFile;
        this.pending = Buffer.alloc(0);
        this.state = 'start';
        this.parts = [];
        this.part = null;
        this.error = null;
        this.length = 0;
        this.digest = crypto.createHash('sha256');
        this.raw = [];
        this.files = [];
    }

    write(chunk) {
        if (this.ended)
            return;
        this.length += chunk.length;
        this.digest.update(chunk);
        if (this.raw) {
            this.raw.push(chunk);
            if (this.length > RAW_BODY)
                this.raw = null;
        }
        if (this.error || this.state === 'done')
            return;
        this.pending = this.pending.length ? Buffer.concat([this.pending, chunk]) : chunk;
        try {
            this.consume();
        } catch (error) {
            this.fail(error);
        }
    }

    // The body is complete: the result.
    finish() {
        if (!this.error && this.state !== 'done') {
            this.fail(new Error(this.state === 'headers' ? 'a part without the end of its headers'
                : this.state === 'start' ? 'the body does not start with the boundary' : 'a part without a closing boundary'));
        }
        const result = { length: this.length, sha256: this.digest.digest('hex'), raw: this.raw && Buffer.concat(this.raw) };
        if (this.error)
            return { ...result, error: this.error };
        return { ...result, parts: this.parts };
    }

    // Closes the file of the part being written and removes the files of parts not taken (a taken
    // part's file was moved away); nothing is written after it.
    cleanup() {
        this.ended = true;
        this.closePart();
        for (const file of this.files)
            fs.rmSync(file, { force: true });
        this.files = [];
    }

    closePart() {
        if (this.part && this.part.fd !== undefined) {
            fs.closeSync(this.part.fd);
            this.part.fd = undefined;
        }
        this.part = null;
    }

    fail(error) {
        this.closePart();
        this.error = error;
        this.pending = Buffer.alloc(0);
        this.cleanup();
    }

    consume() {
        for (;;) {
            if (this.state === 'start') {
                if (this.pending.length < this.delimiter.length)
                    return;
                if (!this.pending.subarray(0, this.delimiter.length).equals(this.delimiter))
                    throw new Error('the body does not start with the boundary');
                this.pending = this.pending.subarray(this.delimiter.length);
                this.state = 'after-boundary';
            } else if (this.state === 'after-boundary') {
                if (this.pending.length < 2)
                    return;
                const next = this.pending.subarray(0, 2).toString('latin1');
                this.pending = this.pending.subarray(2);
                if (next === '--') {
                    this.state = 'done';
                    this.pending = Buffer.alloc(0);
                    return;
                }
                if (next !== '\r\n')
                    throw new Error('no line break after a boundary');
                this.state = 'headers';
            } else if (this.state === 'headers') {
                const end = this.pending.indexOf('\r\n\r\n');
                if (end < 0) {
                    if (this.pending.length > PART_HEADERS)
                        throw new Error('a part\'s headers are too long');
                    return;
                }
                this.startPart(this.pending.subarray(0, end).toString('utf8'));
                this.pending = this.pending.subarray(end + 4);
                this.state = 'data';
            } else if (this.state === 'data') {
                const end = this.pending.indexOf(this.partEnd);
                if (end < 0) {
                    // All but what may be the start of the delimiter.
                    const safe = Math.max(0, this.pending.length - (this.partEnd.length - 1));
                    this.addData(this.pending.subarray(0, safe));
                    this.pending = Buffer.from(this.pending.subarray(safe));
                    return;
                }
                this.addData(this.pending.subarray(0, end));
                this.endPart();
                this.pending = this.pending.subarray(end + this.partEnd.length);
                this.state = 'after-boundary';
            } else {
                return;
            }
        }
    }

    startPart(headerText) {
        const headers = headerText.split('\r\n').map((line) => {
            const colon = line.indexOf(':');
            return [line.slice(0, colon).trim(), line.slice(colon + 1).trim()];
        });
        const disposition = (headers.find(([name]) => name.toLowerCase() === 'content-disposition') || [])[1] || '';
        const name = /;\s*name="?([^";]*)"?/i.exec(disposition);
        const filename = /;\s*filename="?([^";]*)"?/i.exec(disposition);
        this.part = { headers, name: name ? name[1] : null, filename: filename ? filename[1] : null, length: 0,
            sha256: crypto.createHash('sha256'), md5: crypto.createHash('md5'), chunks: [] };
    }

    addData(data) {
        if (data.length === 0)
            return;
        const part = this.part;
        part.length += data.length;
        part.sha256.update(data);
        part.md5.update(data);
        if (part.fd === undefined && part.length <= IN_MEMORY_PART) {
            part.chunks.push(Buffer.from(data));
            return;
        }
        if (part.fd === undefined) {
            part.file = this.newFile();
            this.files.push(part.file);
            part.fd = fs.openSync(part.file, 'w', 0o600);
            for (const chunk of part.chunks)
                this.writeAll(part.fd, chunk);
            part.chunks = [];
        }
        this.writeAll(part.fd, data);
    }

    writeAll(fd, data) {
        try {
            for (let written = 0; written < data.length;)
                written += fs.writeSync(fd, data, written);
        } catch (error) {
            if (['ENOSPC', 'EDQUOT', 'EFBIG'].includes(error.code)) {
                const full = new Error(`no room on the service's disk: ${error.message}`);
                full.noRoom = true;
                throw full;
            }
            throw error;
        }
    }

    endPart() {
        const part = this.part;
        if (part.fd !== undefined)
            fs.closeSync(part.fd);
        this.parts.push({ headers: part.headers, name: part.name, filename: part.filename, length: part.length,
            sha256: part.sha256.digest('hex'), md5: part.md5.digest('hex'),
            data: part.fd === undefined ? Buffer.concat(part.chunks) : null, file: part.file || null });
        this.part = null;
    }
}

module.exports = { MultipartSpool };
