'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

// The service's page previews of an uploaded document: PDF pages rendered by poppler (pdfinfo,
// pdftoppm), office documents converted to PDF first by LibreOffice in headless mode. Each
// rendering works in a private folder of its own, under names it makes itself: the uploaded name
// never reaches a command line or a path. Programs run without a shell, each with a time limit
// (the whole process group is killed past it), LibreOffice with a profile of its own per
// conversion so that conversions never wait on one another's profile lock.

// The kinds rendered, and those converted to PDF first.
const OFFICE_KINDS = new Set(['doc', 'docx', 'ppt', 'pptx', 'xls', 'xlsx']);
const RENDERED_KINDS = new Set(['pdf', ...OFFICE_KINDS]);
const CONVERSION_TIMEOUT_MS = 120000;
const RENDER_TIMEOUT_MS = 60000;
const MAX_PAGES = 200;
// Pages are rendered to fit this many pixels on their longer side.
const PAGE_PIXELS = 1280;

function rendered(kind) {
    return RENDERED_KINDS.has(kind);
}

// Runs a program with arguments (no shell); resolves with its standard output, rejects when it
// fails, cannot start or outlives timeoutMs.
function run(program, args, timeoutMs) {
    return new Promise((resolve, reject) => {
        const child = spawn(program, args, { detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
        const output = [];
        const errors = [];
        child.stdout.on('data', (chunk) => output.push(chunk));
        child.stderr.on('data', (chunk) => errors.push(chunk));
        const timer = setTimeout(() => {
            try {
                process.kill(-child.pid, 'SIGKILL');
            } catch (e) {
                // gone already
            }
            reject(new Error(`${path.basename(program)} took longer than ${timeoutMs} ms`));
        }, timeoutMs);
        child.on('error', (error) => {
            clearTimeout(timer);
            reject(new Error(`${path.basename(program)} did not start: ${error.message}`));
        });
        child.on('close', (code, signal) => {
            clearTimeout(timer);
            if (code === 0)
                resolve(Buffer.concat(output).toString('utf8'));
            else
                reject(new Error(`${path.basename(program)} ended with ${signal || code}: ${Buffer.concat(errors).toString('utf8').trim().slice(0, 400)}`));
        });
    });
}

// The document's PDF: itself, or LibreOffice's conversion of it.
async function pdfOf(folder, kind, data) {
    const input = path.join(folder, `document.${kind}`);
    await fs.promises.writeFile(input, data, { mode: 0o600 });
    if (kind === 'pdf')
        return input;
    const out = path.join(folder, 'converted');
    await run('libreoffice', [`-env:UserInstallation=file://${path.join(folder, 'profile')}`, '--headless', '--norestore',
        '--nologo', '--nolockcheck', '--convert-to', 'pdf', '--outdir', out, input], CONVERSION_TIMEOUT_MS);
    const pdf = path.join(out, 'document.pdf');
    // LibreOffice says nothing useful when it cannot read a document: it just writes no PDF.
    if (!fs.existsSync(pdf))
        throw new Error('LibreOffice made no PDF of the document');
    return pdf;
}

// Renders a document of that kind: { pages: [PNG Buffer, ...] }; rejects when it cannot.
async function renderDocument(kind, data) {
    if (!rendered(kind))
        throw new Error(`documents of kind "${kind}" are not rendered`);
    const folder = await fs.promises.mkdtemp(path.join(os.tmpdir(), 'tessary-render-'));
    try {
        const pdf = await pdfOf(folder, kind, data);
        const info = await run('pdfinfo', [pdf], RENDER_TIMEOUT_MS);
        const count = parseInt((/^Pages:\s+(\d+)/m.exec(info) || [])[1], 10);
        if (!(count > 0))
            throw new Error('the PDF has no pages');
        const last = Math.min(count, MAX_PAGES);
        const pagesFolder = path.join(folder, 'pages');
        await fs.promises.mkdir(pagesFolder);
        await run('pdftoppm', ['-png', '-f', '1', '-l', String(last), '-scale-to', String(PAGE_PIXELS), pdf,
            path.join(pagesFolder, 'page')], RENDER_TIMEOUT_MS);
        // pdftoppm numbers its files page-1.png, or page-01.png and so on for more pages.
        const names = (await fs.promises.readdir(pagesFolder)).filter((name) => /^page-\d+\.png$/.test(name))
            .sort((a, b) => parseInt(a.slice(5), 10) - parseInt(b.slice(5), 10));
        if (names.length !== last)
            throw new Error(`pdftoppm rendered ${names.length} of ${last} pages`);
        const pages = [];
        for (const name of names)
            pages.push(await fs.promises.readFile(path.join(pagesFolder, name)));
        return { pages };
    } finally {
        await fs.promises.rm(folder, { recursive: true, force: true });
    }
}

module.exports = { renderDocument, rendered };
