'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const { FairQueue } = require('./fairqueue');
const { checkInflation } = require('./inflation');
const { DEFAULT_LIMITS } = require('./limits');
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
// Conversions are queued, a few at once (limits.js: "renderings"): each holds a LibreOffice of its
// own, which a hostile document can keep busy for the whole time limit. They take turns by the
// hub that uploaded the document, and page renderings by the hub that asks and the document
// (fairqueue.js), so that one hub's many documents or pages do not hold up another's; a few may
// wait per hub (and document), past that a document gets no previews and a page request is
// answered 503; a page whose client went away before its turn is not rendered. A rendering of a
// document that a newer upload of it overtakes, or whose document is removed, is stopped: taken
// from the queue, or its program killed, and its folder removed.
//
// A conversion reads only the document it was given: LibreOffice imports it with the filter of
// the kind the service accepted (a flat ODT or an HTML page named ".docx" fails rather than being
// read as what it is), with a profile of its own that blocks every linked picture or object,
// local or remote, so that no file of this machine and no other host gets into the pages the
// workspace's hubs fetch. Programs run without a shell, each with a time limit (the whole process
// group is killed past it) and a bound on its address space (RLIMIT_AS, set by prlimit, of
// util-linux, which then runs the program itself: LibreOffice and its helpers inherit it), and an
// office package whose parts inflate past a bound is refused before LibreOffice sees it
// (inflation.js).

// The kinds rendered, and LibreOffice's import filter for those converted to PDF first.
const IMPORT_FILTERS = {
    doc: 'MS Word 97',
    docx: 'MS Word 2007 XML',
    ppt: 'MS PowerPoint 97',
    pptx: 'Impress MS PowerPoint 2007 XML',
    xls: 'MS Excel 97',
    xlsx: 'Calc MS Excel 2007 XML',
};
// Office packages, whose parts' inflation is bounded.
const ZIP_KINDS = new Set(['docx', 'pptx', 'xlsx']);
const CONVERSION_TIMEOUT_MS = 120000;
const RENDER_TIMEOUT_MS = 60000;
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

class Renderings {
    constructor() {
        this.madeFolder = null;
        this.conversions = new FairQueue('conversions', 0);
        this.pageRenders = new FairQueue('page renderings', 0);
        this.setLimits(DEFAULT_LIMITS);
        // key (a file's uuid) -> the rendering under way or done: {folder, cancelled, children,
        // entry, pdf, count, pages: Map page -> Promise of its file}
        this.documents = new Map();
        // Every program running, by process id: ended with the service.
        this.children = new Map();
        this.counter = 0;
        // Pages rendered since the start.
        this.pagesRendered = 0;
    }

    // The bounds of the work (limits.js), also when a test changes them.
    setLimits(limits) {
        this.limits = limits;
        // Conversions wait by the hub (each document has one at most), pages by the hub and the
        // document.
        Object.assign(this.conversions, { limit: Math.max(1, limits.renderings), outerLimit: limits.conversionsWaiting,
            totalLimit: 4 * limits.conversionsWaiting });
        Object.assign(this.pageRenders, { limit: Math.max(1, limits.pageRenderings), laneLimit: limits.pagesWaiting,
            totalLimit: 4 * limits.pagesWaiting });
        this.conversions.pump();
        this.pageRenders.pump();
    }

    // The service's folder, made when first needed: a service that renders nothing leaves none
    // behind even when it is killed.
    get folder() {
        if (!this.madeFolder)
            this.madeFolder = fs.mkdtempSync(path.join(os.tmpdir(), 'tessary-cloud-'));
        return this.madeFolder;
    }

    status() {
        return {
            folder: this.folder,
            limit: this.conversions.limit,
            running: this.conversions.running,
            queued: this.conversions.waiting,
            peak: this.conversions.peak,
            documents: this.documents.size,
            programs: [...this.children.keys()],
            pages: { limit: this.pageRenders.limit, running: this.pageRenders.running, queued: this.pageRenders.waiting,
                rendered: this.pagesRendered },
        };
    }

    // Renders the document of that key and kind, a copy of the stored file at source, in the turn
    // of the hub that uploaded it: a promise of its page count once the first page is ready;
    // rejects when it cannot (or too many of the hub's wait), and with an Overtaken error when a
    // newer rendering of the key (or its removal) stopped it.
    render(key, kind, source, hub = '') {
        this.forget(key);
        if (!rendered(kind))
            return Promise.reject(new Error(`documents of kind "${kind}" are not rendered`));
        this.counter += 1;
        const document = { key, folder: path.join(this.folder, `document-${this.counter}`), cancelled: false,
            children: new Set(), pages: new Map(), pdf: null, count: 0 };
        this.documents.set(key, document);
        document.entry = this.conversions.add(hub, key, () => this.convert(document, kind, source));
        return document.entry.done;
    }

    async convert(document, kind, source) {
        const check = () => {
            if (document.cancelled)
                throw new Overtaken();
        };
        check();
        const folder = document.folder;
        await fs.promises.mkdir(path.join(folder, 'tmp'), { recursive: true, mode: 0o700 });
        const input = path.join(folder, `document.${kind}`);
        await fs.promises.copyFile(source, input);
        check();
        let pdf = input;
        if (kind !== 'pdf') {
            if (ZIP_KINDS.has(kind))
                await checkInflation(input, this.limits.inflateLimit);
            check();
            const profile = path.join(folder, 'profile');
            await fs.promises.mkdir(path.join(profile, 'user'), { recursive: true });
            await fs.promises.writeFile(path.join(profile, 'user', 'registrymodifications.xcu'), PROFILE_SETTINGS);
            const out = path.join(folder, 'converted');
            await this.run(document, 'libreoffice', [`-env:UserInstallation=file://${profile}`, '--headless', '--norestore',
                '--nologo', '--nolockcheck', `--infilter=${IMPORT_FILTERS[kind]}`, '--convert-to', 'pdf', '--outdir', out, input],
            CONVERSION_TIMEOUT_MS, this.limits.conversionMemory);
            check();
            pdf = path.join(out, 'document.pdf');
            // LibreOffice says nothing useful when it cannot read a document: it just writes no PDF.
            if (!fs.existsSync(pdf))
                throw new Error(`LibreOffice made no PDF of the document (not a ${kind} document?)`);
            await fs.promises.rm(profile, { recursive: true, force: true });
            await fs.promises.rm(input, { force: true });
        }
        const info = await this.run(document, 'pdfinfo', [pdf], RENDER_TIMEOUT_MS, this.limits.renderMemory);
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

    // Page n (from 1) of the key's document, asked for by the hub (empty: anyone): a promise of
    // the PNG file's path, or null when the document has no such page or is not ready. Rejects
    // with QueueFull when too many of the hub's pages of the document wait, and with ClientGone
    // when the signal aborts (the client went away) before the page's turn.
    page(key, n, { hub = '', signal = null } = {}) {
        const document = this.documents.get(key);
        if (!document || !document.pdf || document.cancelled || !(Number.isInteger(n) && n >= 1 && n <= document.count))
            return Promise.resolve(null);
        // A page rendered before is sent at once, not after the pages being rendered.
        const made = document.pages.get(n);
        if (made)
            return made.catch(() => this.page(key, n, { hub, signal }));
        return this.pageRenders.add(hub, key, () => this.renderPage(document, n), signal).done.catch((error) => {
            if (error.queueFull || error.gone)
                throw error;
            if (!error.overtaken)
                console.error(`cloud: page ${n} of the file ${key} could not be rendered: ${error.message}`);
            return null;
        });
    }

    renderPage(document, n) {
        if (!document.pages.has(n)) {
            const file = path.join(document.folder, 'pages', `page-${n}`);
            const made = this.run(document, 'pdftoppm', ['-png', '-f', String(n), '-l', String(n), '-singlefile',
                '-scale-to', String(PAGE_PIXELS), document.pdf, file], RENDER_TIMEOUT_MS, this.limits.renderMemory).then(() => {
                if (document.cancelled)
                    throw new Overtaken();
                if (!fs.existsSync(`${file}.png`))
                    throw new Error(`pdftoppm rendered no page ${n}`);
                this.pagesRendered += 1;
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
    // in the rendering's folder, its address space bounded to memoryBytes by prlimit, which then
    // becomes the program); resolves with its standard output, rejects when it fails, cannot start
    // or outlives timeoutMs.
    run(document, program, args, timeoutMs, memoryBytes) {
        return new Promise((resolve, reject) => {
            const temporary = path.join(document.folder, 'tmp');
            const child = spawn('prlimit', [`--as=${Math.floor(memoryBytes)}`, '--', program, ...args], { detached: true,
                stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, TMPDIR: temporary } });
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
