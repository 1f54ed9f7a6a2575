'use strict';

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

// The bytes the service stores (documents, timed uploads, thumbnails, shared files): each in a
// file of its own in the service's folder, under a name the service makes, never in memory (an
// upload's part comes to disk as it arrives, spool.js, and is moved among the stored files). A stored file is {path, size, md5, sha256}; a new version of a document is
// a new stored file, and the one it replaces is removed once the new one is in place.
class Storage {
    // folderOf(make): the service's folder, made when first needed (make), else null when none was.
    constructor(folderOf) {
        this.folderOf = folderOf;
        this.counter = 0;
    }

    folder() {
        const folder = path.join(this.folderOf(true), 'stored');
        fs.mkdirSync(folder, { recursive: true, mode: 0o700 });
        return folder;
    }

    newPath() {
        this.counter += 1;
        return path.join(this.folder(), `stored-${this.counter}`);
    }

    // Stores the bytes: a promise of the stored file. Rejects with a NoRoom error when the disk
    // is full, and with the write's error otherwise (nothing is left behind either way).
    async write(data) {
        if (!data)
            throw new Error('a part taken already');
        const file = this.newPath();
        try {
            await fs.promises.writeFile(file, data, { mode: 0o600 });
        } catch (error) {
            await fs.promises.rm(file, { force: true });
            throw ['ENOSPC', 'EDQUOT', 'EFBIG'].includes(error.code) ? new NoRoom(error.message) : error;
        }
        return {
            path: file,
            size: data.length,
            md5: crypto.createHash('md5').update(data).digest('hex'),
            sha256: crypto.createHash('sha256').update(data).digest('hex'),
        };
    }

    // Stores a part of a request (spool.js): one whose bytes went to a file as they came is moved
    // in place, a short one written. A promise of the stored file; rejects as write.
    async take(part) {
        if (!part.file)
            return this.write(part.data);
        const file = this.newPath();
        await fs.promises.rename(part.file, file);
        part.file = null;
        return { path: file, size: part.length, md5: part.md5, sha256: part.sha256 };
    }

    // A new file of the parts of requests as they come (spool.js), beside the stored files.
    newIncoming() {
        this.counter += 1;
        const folder = path.join(this.folderOf(true), 'incoming');
        fs.mkdirSync(folder, { recursive: true, mode: 0o700 });
        return path.join(folder, `part-${this.counter}`);
    }

    // A stored file of its own with the same bytes (a copied board's thumbnail); throws as write.
    copy(stored) {
        const file = this.newPath();
        try {
            fs.copyFileSync(stored.path, file);
        } catch (error) {
            fs.rmSync(file, { force: true });
            throw ['ENOSPC', 'EDQUOT', 'EFBIG'].includes(error.code) ? new NoRoom(error.message) : error;
        }
        return { ...stored, path: file };
    }

    read(stored) {
        return fs.readFileSync(stored.path);
    }

    remove(stored) {
        if (!stored)
            return;
        fs.promises.rm(stored.path, { force: true }).catch((error) => {
            console.error(`cloud: a stored file could not be removed: ${error.message}`);
        });
    }

    // Every stored file goes (the service's reset).
    clear() {
        const folder = this.folderOf(false);
        if (folder)
            for (const kept of ['stored', 'incoming'])
                fs.rmSync(path.join(folder, kept), { recursive: true, force: true });
    }
}

class NoRoom extends Error {
    constructor(message) {
        super(`no room on the service's disk: ${message}`);
        this.noRoom = true;
    }
}

module.exports = { Storage };
