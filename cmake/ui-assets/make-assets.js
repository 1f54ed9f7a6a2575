'use strict';
// Makes the generated part of the interface's resources: the Montserrat fonts (WOFF from
// @fontsource turned into TrueType), the SVG icons (Tabler icons, recoloured and framed as
// designs.txt says), the logos, spinners and panels, the home background pictures and the
// ringtone. Writes them below --out with a resource collection "generated.qrc".
//
// node make-assets.js --ui <ui folder> --designs <designs.txt> --modules <node_modules> --out <folder> --lame <lame>

const fs = require('fs');
const path = require('path');
const vm = require('vm');
const os = require('os');
const { execFileSync } = require('child_process');
const { woffToTtf } = require('./woff');

const args = {};
for (let i = 2; i < process.argv.length; i += 2)
    args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const name of ['ui', 'designs', 'modules', 'out', 'lame'])
    if (!args[name])
        throw new Error(`missing --${name}`);

const modules = args.modules;
const opentype = require(path.join(modules, 'opentype.js'));
const jpeg = require(path.join(modules, 'jpeg-js'));

const COLOURS = { W: '#ffffff', Y: '#ffd100', G: '#a0a0a8', D: '#2c2c38', R: '#ec3c5d' };
const colour = c => COLOURS[c] || c;

const written = [];
function output(relative, data) {
    const file = path.join(args.out, relative);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    // Unchanged files keep their time stamp, so the resources are not rebuilt for nothing.
    if (!fs.existsSync(file) || !fs.readFileSync(file).equals(Buffer.from(data)))
        fs.writeFileSync(file, data);
    written.push(relative);
}

// ------------------------------------------------------------------ fonts
const fontFolder = path.join(modules, '@fontsource/montserrat/files');
const fonts = {};
for (const [weight, style] of [[300, 'Light'], [400, 'Regular'], [600, 'SemiBold']]) {
    const woff = fs.readFileSync(path.join(fontFolder, `montserrat-latin-${weight}-normal.woff`));
    const ttf = woffToTtf(woff, 'Montserrat', style);
    output(`Montserrat-${style}.ttf`, ttf);
    fonts[style] = opentype.parse(ttf.buffer.slice(ttf.byteOffset, ttf.byteOffset + ttf.length));
}
output('Montserrat-LICENSE.txt', fs.readFileSync(path.join(modules, '@fontsource/montserrat/LICENSE')));

// Text as outlines, so that pictures do not depend on the fonts installed where they are drawn.
function textPath(text, style, size, x, y, fill, anchor) {
    const font = fonts[style];
    const width = font.getAdvanceWidth(text, size);
    const left = anchor === 'middle' ? x - width / 2 : x;
    const d = font.getPath(text, left, y, size).toPathData(2);
    return { svg: `<path d="${d}" fill="${fill}"/>`, width };
}

// ------------------------------------------------------------------ svg helpers
function svg(width, height, body, viewBox) {
    return `<?xml version="1.0" encoding="UTF-8"?>\n<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" `
        + `width="${width}" height="${height}" viewBox="${viewBox || `0 0 ${width} ${height}`}">\n${body}\n</svg>\n`;
}

const tablerOutline = path.join(modules, '@tabler/icons/icons/outline');
const tablerFilled = path.join(modules, '@tabler/icons/icons/filled');

// The drawing of one Tabler icon (24 x 24), without its invisible bounding box.
function tabler(name) {
    const filled = name.startsWith('f/');
    const file = filled ? path.join(tablerFilled, name.slice(2) + '.svg') : path.join(tablerOutline, name + '.svg');
    const text = fs.readFileSync(file, 'utf8');
    const inner = text.replace(/^[\s\S]*?<svg[^>]*>/, '').replace(/<\/svg>\s*$/, '');
    const shapes = inner.replace(/<path stroke="none" d="M0 0h24v24H0z" fill="none"\s*\/>/g, '').trim();
    return { filled, shapes };
}

function iconPicture(width, height, design) {
    const glyph = tabler(design.g);
    const ink = colour(design.c || 'W');
    let body = '';
    if (design.bg) {
        const [shape, fill, radius] = design.bg.split(':');
        if (shape === 'circle')
            body += `<circle cx="${width / 2}" cy="${height / 2}" r="${Math.min(width, height) / 2}" fill="${fill}"/>\n`;
        else
            body += `<rect x="0" y="0" width="${width}" height="${height}" rx="${radius || 0}" ry="${radius || 0}" fill="${fill}"/>\n`;
    }
    // Icons on a background take half of it unless the design says otherwise.
    const share = design.s ? Number(design.s) : (design.bg ? 0.5 : 1);
    const side = Math.min(width, height) * share;
    const scale = side / 24;
    const x = (width - side) / 2, y = (height - side) / 2;
    const paint = glyph.filled ? `fill="${ink}" stroke="none"`
                               : `fill="none" stroke="${ink}" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"`;
    const shapes = glyph.shapes.replace(/currentColor/g, ink);
    body += `<g transform="translate(${x} ${y}) scale(${scale})" ${paint}>\n${shapes}\n</g>`;
    return svg(width, height, body);
}

// The product mark: a yellow tile with a white board and a dark stroke drawn across it.
function mark(size, x, y) {
    const s = size / 100;
    return `<g transform="translate(${x} ${y}) scale(${s})">`
        + '<rect x="0" y="0" width="100" height="100" rx="22" ry="22" fill="#ffd100"/>'
        + '<rect x="18" y="24" width="64" height="44" rx="6" ry="6" fill="#ffffff"/>'
        + '<path d="M28 56 C38 36 46 62 56 44 C62 34 68 40 72 36" fill="none" stroke="#181d30" stroke-width="6" stroke-linecap="round" stroke-linejoin="round"/>'
        + '<path d="M50 68 L50 80 M38 80 L62 80" fill="none" stroke="#181d30" stroke-width="6" stroke-linecap="round"/>'
        + '</g>';
}

function logo(width, height, variant) {
    const ink = variant === 'dark' ? '#2c2c38' : '#ffffff';
    const markSize = height * 0.8;
    const gap = height * 0.18;
    const nameSize = height * 0.34;
    const first = textPath('Tessary', 'SemiBold', nameSize, 0, 0, ink);
    const second = textPath(' Workspace', 'Light', nameSize, 0, 0, ink);
    const total = markSize + gap + first.width + second.width;
    const scale = Math.min(1, (width * 0.98) / total);
    const left = (width - total * scale) / 2;
    const baseline = height / 2 + nameSize * 0.35;
    const a = textPath('Tessary', 'SemiBold', nameSize, markSize + gap, baseline, ink);
    const b = textPath(' Workspace', 'Light', nameSize, markSize + gap + first.width, baseline, ink);
    const top = (height - height * scale) / 2;
    const body = `<g transform="translate(${left} ${top}) scale(${scale})">${mark(markSize, 0, (height - markSize) / 2)}${a.svg}${b.svg}</g>`;
    return svg(width, height, body);
}

function spinner(width, height, ink) {
    const body = `<circle cx="12" cy="12" r="9" fill="none" stroke="${ink}" stroke-opacity="0.25" stroke-width="2.5"/>`
        + `<path d="M12 3 A9 9 0 0 1 21 12" fill="none" stroke="${ink}" stroke-width="2.5" stroke-linecap="round"/>`;
    return svg(width, height, body, '0 0 24 24');
}

function ring(width, height, ink) {
    return svg(width, height, `<circle cx="12" cy="12" r="10.5" fill="none" stroke="${ink}" stroke-opacity="0.35" stroke-width="1.5"/>`, '0 0 24 24');
}

function panel(width, height, fill, radius) {
    return svg(width, height, `<rect x="0" y="0" width="${width}" height="${height}" rx="${radius}" ry="${radius}" fill="${fill}"/>`);
}

function line(width, height, ink, thickness) {
    const t = Number(thickness);
    return svg(width, height, `<rect x="2" y="${height - t - 1}" width="${width - 4}" height="${t}" rx="${t / 2}" ry="${t / 2}" fill="${ink}"/>`);
}

function fileType(width, height, label, fill) {
    const page = 'M10 3 H30 L40 13 V43 A2 2 0 0 1 38 45 H10 A2 2 0 0 1 8 43 V5 A2 2 0 0 1 10 3 Z';
    const tagText = textPath(label, 'SemiBold', label.length > 3 ? 7 : 8.5, 24, 36, '#ffffff', 'middle');
    const body = `<g transform="scale(${width / 48} ${height / 48})">`
        + `<path d="${page}" fill="#ffffff" stroke="${fill}" stroke-width="2"/>`
        + `<path d="M30 3 V11 A2 2 0 0 0 32 13 H40" fill="none" stroke="${fill}" stroke-width="2"/>`
        + `<rect x="4" y="27" width="40" height="12" rx="2" ry="2" fill="${fill}"/>${tagText.svg}</g>`;
    return svg(width, height, body);
}

function workspaceBackground(width, height) {
    let dots = '';
    for (let y = 40; y < height; y += 80)
        for (let x = 40; x < width; x += 80)
            dots += `M${x} ${y}h0.01`;
    const body = '<defs><linearGradient id="sky" x1="0" y1="0" x2="1" y2="1">'
        + '<stop offset="0" stop-color="#2b3045"/><stop offset="1" stop-color="#181d30"/></linearGradient>'
        + '<radialGradient id="glow" cx="0.78" cy="0.2" r="0.6"><stop offset="0" stop-color="#ffd100" stop-opacity="0.10"/>'
        + '<stop offset="1" stop-color="#ffd100" stop-opacity="0"/></radialGradient></defs>'
        + `<rect x="0" y="0" width="${width}" height="${height}" fill="url(#sky)"/>`
        + `<rect x="0" y="0" width="${width}" height="${height}" fill="url(#glow)"/>`
        + `<path d="${dots}" stroke="#ffffff" stroke-opacity="0.08" stroke-width="4" stroke-linecap="round"/>`;
    return svg(width, height, body);
}

// ------------------------------------------------------------------ the designs
function parseDesign(text) {
    const design = {};
    for (const part of text.trim().split(/\s+/)) {
        const at = part.indexOf('=');
        design[part.slice(0, at)] = part.slice(at + 1);
    }
    return design;
}

function picture(width, height, design) {
    if (!design.special)
        return iconPicture(width, height, design);
    const [kind, ...rest] = design.special.split(':');
    switch (kind) {
    case 'workspace-bg': return workspaceBackground(width, height);
    case 'logo': return logo(width, height, rest[0]);
    case 'mark': return svg(width, height, mark(Math.min(width, height), (width - Math.min(width, height)) / 2, (height - Math.min(width, height)) / 2));
    case 'spinner': return spinner(width, height, rest[0]);
    case 'ring': return ring(width, height, rest[0]);
    case 'panel': return panel(width, height, rest[0], rest[1]);
    case 'line': return line(width, height, rest[0], rest[1]);
    case 'filetype': return fileType(width, height, rest[0], rest[1]);
    default: throw new Error(`unknown picture kind ${kind}`);
    }
}

const designs = new Map();
for (const row of fs.readFileSync(args.designs, 'utf8').split('\n')) {
    if (!row.trim() || row.startsWith('#'))
        continue;
    const [file, width, height, design] = row.split('|');
    designs.set(file, { width: Number(width), height: Number(height), design: parseDesign(design) });
}

// Every picture of the asset table must have a design of the same size.
const table = {};
vm.runInNewContext(fs.readFileSync(path.join(args.ui, 'assets.js'), 'utf8').replace(/^\.pragma library/m, ''), table);
for (const [key, value] of Object.entries(table)) {
    if (typeof value !== 'object' || !value.asset.endsWith('.svg'))
        continue;
    const file = value.asset.replace(/^qrc:\//, '');
    const design = designs.get(file);
    if (!design)
        throw new Error(`${key}: no design for ${file}`);
    if (design.width !== value.width || design.height !== value.height)
        throw new Error(`${key}: ${file} is ${design.width} x ${design.height} in designs.txt, ${value.width} x ${value.height} in assets.js`);
}

for (const [file, { width, height, design }] of designs)
    output(file, picture(width, height, design));

// ------------------------------------------------------------------ home background pictures
// Nine soft gradients; the animated home background cross-fades between them.
function backgroundPicture(index) {
    const width = 1920, height = 1080;
    const hues = [[38, 42, 59], [24, 29, 48], [44, 36, 70], [20, 44, 66], [52, 40, 46], [26, 52, 58], [40, 30, 62], [30, 46, 44], [48, 44, 30]];
    const [r0, g0, b0] = hues[index];
    const cx = 0.25 + 0.06 * index, cy = 0.3 + 0.04 * (index % 4);
    const pixels = Buffer.alloc(width * height * 4);
    for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x) {
            const u = x / width, v = y / height;
            const d = Math.hypot((u - cx) * 1.6, v - cy);
            const glow = Math.max(0, 1 - d * 1.4);
            const shade = 0.55 + 0.45 * (1 - v);
            const at = (y * width + x) * 4;
            pixels[at] = Math.min(255, r0 * shade + 60 * glow * glow);
            pixels[at + 1] = Math.min(255, g0 * shade + 50 * glow * glow);
            pixels[at + 2] = Math.min(255, b0 * shade + 30 * glow * glow);
            pixels[at + 3] = 255;
        }
    }
    return jpeg.encode({ data: pixels, width, height }, 80).data;
}
for (let i = 0; i <= 8; ++i)
    output(`assets/hub-background-${i}.jpg`, backgroundPicture(i));

// ------------------------------------------------------------------ ringtone
// A soft three-note chime, twice, then silence: long enough to loop the way a phone rings.
function ringtoneWave() {
    const rate = 22050, seconds = 4;
    const samples = new Int16Array(rate * seconds);
    const notes = [[0.0, 659.25], [0.18, 783.99], [0.36, 987.77], [1.2, 659.25], [1.38, 783.99], [1.56, 987.77]];
    for (const [start, frequency] of notes) {
        const first = Math.floor(start * rate);
        for (let i = 0; i < rate * 0.9 && first + i < samples.length; ++i) {
            const t = i / rate;
            const envelope = Math.min(1, t / 0.005) * Math.exp(-t * 5);
            const value = envelope * (Math.sin(2 * Math.PI * frequency * t) + 0.3 * Math.sin(4 * Math.PI * frequency * t)) * 0.3;
            samples[first + i] = Math.max(-32767, Math.min(32767, samples[first + i] + value * 32767));
        }
    }
    const header = Buffer.alloc(44);
    header.write('RIFF', 0, 'latin1');
    header.writeUInt32LE(36 + samples.length * 2, 4);
    header.write('WAVEfmt ', 8, 'latin1');
    header.writeUInt32LE(16, 16);
    header.writeUInt16LE(1, 20);
    header.writeUInt16LE(1, 22);
    header.writeUInt32LE(rate, 24);
    header.writeUInt32LE(rate * 2, 28);
    header.writeUInt16LE(2, 32);
    header.writeUInt16LE(16, 34);
    header.write('data', 36, 'latin1');
    header.writeUInt32LE(samples.length * 2, 40);
    return Buffer.concat([header, Buffer.from(samples.buffer)]);
}
{
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tessary-ringtone-'));
    try {
        fs.writeFileSync(path.join(folder, 'ring.wav'), ringtoneWave());
        execFileSync(args.lame, ['--quiet', '-m', 'm', '-b', '64', '--tt', 'Tessary Workspace ringtone',
                                 path.join(folder, 'ring.wav'), path.join(folder, 'ring.mp3')]);
        output('assets/voip_ringtone_long.mp3', fs.readFileSync(path.join(folder, 'ring.mp3')));
    } finally {
        fs.rmSync(folder, { recursive: true, force: true });
    }
}

// ------------------------------------------------------------------ resource collection
const qrc = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '<qresource prefix="/">']
    .concat(written.filter(f => !f.endsWith('.txt')).sort().map(f => `    <file>${f}</file>`))
    .concat(['</qresource>', '</RCC>', '']).join('\n');
output('generated.qrc', qrc);
console.log(`ui assets: ${written.length - 1} files in ${args.out}`);
