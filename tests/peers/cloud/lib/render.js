'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

// The service's page previews of an uploaded document: PDF pages rendered by poppler (pdfinfo,
// pdftoppm), office documents converted to PDF first by LibreOffice in headless mode.
//
// Everything lives on disk in the service's folder (one per service, removed when it ends): each
// rendering works in a private folder of its own, under names it makes itself (the uploaded name
// never reaches a command line or a path), and what it leaves is the document's PDF and the pages
// rendered so far. A document counts as ready once its PDF is known and its first page is
// rendered; every other page is rendered when it is first asked for, so a document of many pages
// costs only the pages looked at, and none is left out.
//
// Conversions are queued, a few at once (RENDERINGS_AT_ONCE unless the tests set another number):
// each holds a LibreOffice of its own, which a hostile document can keep busy for the whole time
// limit. A rendering of a document that a newer upload of it overtakes, or whose document is
// removed, is stopped: taken from the queue, or its program killed, and its folder removed.
//
// A conversion reads only the document it was given: LibreOffice imports it with the filter of
// the kind the service accepted (a flat ODT or an HTML page named ".docx" fails rather than being
// read as what it is), with a profile of its own that blocks every linked picture or object,
// local or remote, so that no file of this machine and no other host gets into the pages the
// workspace's hubs fetch. Programs run without a shell, each with a time limit (the whole process
// group is killed past it).

// The kinds rendered, and LibreOffice's import filter for those converted to PDF first.
const IMPORT_FILTERS = {
    doc: 'MS Word 97',
    docx: 'MS Word 2007 XML',
    ppt: 'MS PowerPoint 97',
    pptx: 'Impress MS PowerPoint 2007 XML',
    xls: 'MS Excel 97',
    xlsx: 'Calc MS Excel 2007 XML',
};
const CONVERSION_TIMEOUT_MS = 120000;
const RENDER_TIMEOUT_MS = 60000;
const RENDERINGS_AT_ONCE = 2;
// Pages rendered on demand at once, across documents.
const PAGES_AT_ONCE = 2;
// A document of more pages than this gets no previews (file-preview-failed) rather than a list of
// pages that no hub could page through: every page count a hub shows is the document's own.
const MAX_PAGES = 5000;
// Pages are rendered to fit this many pixels on their longer side.
const PAGE_PIXELS = 1280;

// The LibreOffice settings of each conversion: linked content is never fetched (every link's
// referer, the document, is untrusted), and links are never updated.
const PROFILE_SETTINGS = `<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="BlockUntrustedRefererLinks" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value></prop></item>
<item oor:path="/org.openoffice.Office.Writer/Content/Update"><prop oor:name="Link" oor:op="fuse"><value>2</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Content/Update"><prop oor:name="Link" oor:op="fuse"><value>2</value></prop></item>
</oor:items>
`;

function rendered(kind) {
    return kind === 'pdf' || Object.prototype.hasOwnProperty.call(IMPORT_FILTERS, kind);
}

class Overtaken extends Error {
    constructor() {
        super('overtaken by a newer rendering of the document');
        this.overtaken = true;
    }
}

// Runs at most `limit` tasks at once, in the order they came.
class Queue {
    constructor(limit) {
        this.limit = limit;
        this.waiting = [];
        this.running = 0;
        this.peak = 0;
    }

    // task(): a promise; resolves or rejects as it does. The entry can be taken out of the queue
    // before it starts (drop).
    add(task) {
        const entry = { task };
        const done = new Promise((resolve, reject) => Object.assign(entry, { resolve, reject }));
        this.waiting.push(entry);
        this.pump();
        return { done, drop: (error) => this.drop(entry, error) };
    }

    drop(entry, error) {
        const index = this.waiting.indexOf(entry);
        if (index < 0)
            return false;
        this.waiting.splice(index, 1);
        entry.reject(error);
        return true;
    }

    pump() {
        while (this.running < this.limit && this.waiting.length > 0) {
            const entry = this.waiting.shift();
            this.running += 1;
            this.peak = Math.max(this.peak, this.running);
            Promise.resolve().then(entry.task).then(entry.resolve, entry.reject).finally(() => {
                this.running -= 1;
                this.pump();
            });
        }
    }
}

class Renderings {
    constructor() {
        this.madeFolder = null;
        this.conversions = new Queue(RENDERINGS_AT_ONCE);
        this.pageRenders = new Queue(PAGES_AT_ONCE);
        // key (a file's uuid) -> the rendering under way or done: {folder, cancelled, children,
        // entry, pdf, count, pages: Map page -> Promise of its file}
        this.documents = new Map();
        // Every program running, by process id: ended with the service.
        this.children = new Map();
        this.counter = 0;
    }

    // The service's folder, made when first needed: a service that renders nothing leaves none
    // behind even when it is killed.
    get folder() {
        if (!this.madeFolder)
            this.madeFolder = fs.mkdtempSync(path.join(os.tmpdir(), 'tessary-cloud-'));
        return this.madeFolder;
    }

    set limit(value) {
        this.conversions.limit = Math.max(1, value);
        this.conversions.pump();
    }

    status() {
        return {
            folder: this.folder,
            limit: this.conversions.limit,
            running: this.conversions.running,
            queued: this.conversions.waiting.length,
            peak: this.conversions.peak,
            documents: this.documents.size,
            programs: [...this.children.keys()],
        };
    }

    // Renders the document of that key and kind: a promise of its page count once the first page
    // is ready; rejects when it cannot, and with an Overtaken error when a newer rendering of the
    // key (or its removal) stopped it.
    render(key, kind, data) {
        this.forget(key);
        if (!rendered(kind))
            return Promise.reject(new Error(`documents of kind "${kind}" are not rendered`));
        this.counter += 1;
        const document = { key, folder: path.join(this.folder, `document-${this.counter}`), cancelled: false,
            children: new Set(), pages: new Map(), pdf: null, count: 0 };
        this.documents.set(key, document);
        document.entry = this.conversions.add(() => this.convert(document, kind, data));
        return document.entry.done;
    }

    async convert(document, kind, data) {
        const check = () => {
            if (document.cancelled)
                throw new Overtaken();
        };
        check();
        const folder = document.folder;
        await fs.promises.mkdir(path.join(folder, 'tmp'), { recursive: true, mode: 0o700 });
        const input = path.join(folder, `document.${kind}`);
        await fs.promises.writeFile(input, data, { mode: 0o600 });
        check();
        let pdf = input;
        if (kind !== 'pdf') {
            const profile = path.join(folder, 'profile');
            await fs.promises.mkdir(path.join(profile, 'user'), { recursive: true });
            await fs.promises.writeFile(path.join(profile, 'user', 'registrymodifications.xcu'), PROFILE_SETTINGS);
            const out = path.join(folder, 'converted');
            await this.run(document, 'libreoffice', [`-env:UserInstallation=file://${profile}`, '--headless', '--norestore',
                '--nologo', '--nolockcheck', `--infilter=${IMPORT_FILTERS[kind]}`, '--convert-to', 'pdf', '--outdir', out, input],
            CONVERSION_TIMEOUT_MS);
            check();
            pdf = path.join(out, 'document.pdf');
            // LibreOffice says nothing useful when it cannot read a document: it just writes no PDF.
            if (!fs.existsSync(pdf))
                throw new Error(`LibreOffice made no PDF of the document (not a ${kind} document?)`);
            await fs.promises.rm(profile, { recursive: true, force: true });
            await fs.promises.rm(input, { force: true });
        }
        const info = await this.run(document, 'pdfinfo', [pdf], RENDER_TIMEOUT_MS);
        check();
        const count = parseInt((/^Pages:\s+(\d+)/m.exec(info) || [])[1], 10);
        if (!(count > 0))
            throw new Error('the PDF has no pages');
        if (count > MAX_PAGES)
            throw new Error(`the document has ${count} pages, more than the ${MAX_PAGES} the service previews`);
        await fs.promises.mkdir(path.join(folder, 'pages'));
        document.pdf = pdf;
        document.count = count;
        await this.renderPage(document, 1);
        check();
        return count;
    }

    // Page n (from 1) of the key's document: a promise of the PNG file's path, or null when the
    // document has no such page or is not ready.
    page(key, n) {
        const document = this.documents.get(key);
        if (!document || !document.pdf || document.cancelled || !(Number.isInteger(n) && n >= 1 && n <= document.count))
            return Promise.resolve(null);
        // A page rendered before is sent at once, not after the pages being rendered.
        const made = document.pages.get(n);
        if (made)
            return made.catch(() => this.page(key, n));
        return this.pageRenders.add(() => this.renderPage(document, n)).done.catch((error) => {
            if (!error.overtaken)
                console.error(`cloud: page ${n} of the file ${key} could not be rendered: ${error.message}`);
            return null;
        });
    }

    renderPage(document, n) {
        if (!document.pages.has(n)) {
            const file = path.join(document.folder, 'pages', `page-${n}`);
            const made = this.run(document, 'pdftoppm', ['-png', '-f', String(n), '-l', String(n), '-singlefile',
                '-scale-to', String(PAGE_PIXELS), document.pdf, file], RENDER_TIMEOUT_MS).then(() => {
                if (document.cancelled)
                    throw new Overtaken();
                if (!fs.existsSync(`${file}.png`))
                    throw new Error(`pdftoppm rendered no page ${n}`);
                return `${file}.png`;
            });
            // A page that failed may be asked for again.
            made.catch(() => document.pages.delete(n));
            document.pages.set(n, made);
        }
        return document.pages.get(n);
    }

    // Stops the key's rendering (queued or running), and removes its files.
    forget(key) {
        const document = this.documents.get(key);
        if (!document)
            return;
        this.documents.delete(key);
        document.cancelled = true;
        document.entry.drop(new Overtaken());
        for (const child of document.children)
            killGroup(child.pid);
        fs.promises.rm(document.folder, { recursive: true, force: true }).catch((error) => {
            console.error(`cloud: the files of a rendering could not be removed: ${error.message}`);
        });
    }

    // Forgets every document (the service's reset).
    clear() {
        for (const key of [...this.documents.keys()])
            this.forget(key);
    }

    // The service ends: every program is killed at once and the service's folder removed, with
    // the uploaded documents in it.
    close() {
        for (const document of this.documents.values())
            document.cancelled = true;
        for (const pid of this.children.keys())
            killGroup(pid);
        if (this.madeFolder)
            fs.rmSync(this.madeFolder, { recursive: true, force: true });
    }

    // Runs a program with arguments (no shell, in a process group of its own, with temporary files
    // in the rendering's folder); resolves with its standard output, rejects when it fails, cannot
    // start or outlives timeoutMs.
    run(document, program, args, timeoutMs) {
        return new Promise((resolve, reject) => {
            const temporary = path.join(document.folder, 'tmp');
            const child = spawn(program, args, { detached: true, stdio: ['ignore', 'pipe', 'pipe'],
                env: { ...process.env, TMPDIR: temporary } });
            const output = [];
            const errors = [];
            if (child.pid) {
                this.children.set(child.pid, child);
                document.children.add(child);
            }
            child.stdout.on('data', (chunk) => output.push(chunk));
            child.stderr.on('data', (chunk) => errors.push(chunk));
            const timer = setTimeout(() => {
                killGroup(child.pid);
                reject(new Error(`${path.basename(program)} took longer than ${timeoutMs} ms`));
            }, timeoutMs);
            const forget = () => {
                clearTimeout(timer);
                this.children.delete(child.pid);
                document.children.delete(child);
            };
            child.on('error', (error) => {
                forget();
                reject(new Error(`${path.basename(program)} did not start: ${error.message}`));
            });
            child.on('close', (code, signal) => {
                forget();
                // The group goes with its leader: a helper it left behind is not kept running.
                killGroup(child.pid);
                if (document.cancelled)
                    reject(new Overtaken());
                else if (code === 0)
                    resolve(Buffer.concat(output).toString('utf8'));
                else
                    reject(new Error(`${path.basename(program)} ended with ${signal || code}: ${Buffer.concat(errors).toString('utf8').trim().slice(0, 400)}`));
            });
        });
    }
}

function killGroup(pid) {
    if (!pid)
        return;
    try {
        process.kill(-pid, 'SIGKILL');
    } catch (e) {
        // gone already
    }
}

module.exports = { Renderings, rendered, MAX_PAGES };
