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
const zlib = require('zlib');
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
// The outline's commands serve the pictures drawn in pixels.
function textPath(text, style, size, x, y, fill, anchor) {
    const font = fonts[style];
    const width = font.getAdvanceWidth(text, size);
    const left = anchor === 'middle' ? x - width / 2 : x;
    const outline = font.getPath(text, left, y, size);
    const d = outline.toPathData(2);
    return { svg: `<path d="${d}" fill="${fill}"/>`, width, commands: outline.commands, fill };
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

// The product mark: a yellow tile with a white board and a dark stroke drawn across it, on a
// 100 x 100 grid. The same shapes make the SVG pictures and the splash pictures drawn in pixels.
const MARK = [
    { rect: [0, 0, 100, 100, 22], fill: '#ffd100' },
    { rect: [18, 24, 64, 44, 6], fill: '#ffffff' },
    { d: 'M28 56 C38 36 46 62 56 44 C62 34 68 40 72 36', stroke: '#181d30', width: 6, join: true },
    { d: 'M50 68 L50 80 M38 80 L62 80', stroke: '#181d30', width: 6 },
];

function mark(size, x, y) {
    let body = '';
    for (const shape of MARK) {
        if (shape.rect) {
            const [rx, ry, w, h, r] = shape.rect;
            body += `<rect x="${rx}" y="${ry}" width="${w}" height="${h}" rx="${r}" ry="${r}" fill="${shape.fill}"/>`;
        } else {
            body += `<path d="${shape.d}" fill="none" stroke="${shape.stroke}" stroke-width="${shape.width}" stroke-linecap="round"`
                + `${shape.join ? ' stroke-linejoin="round"' : ''}/>`;
        }
    }
    return `<g transform="translate(${x} ${y}) scale(${size / 100})">${body}</g>`;
}

// Where the parts of the logo go in a box of width x height: the mark, then the name in
// Montserrat ("Tessary" SemiBold, " Workspace" Light), all scaled to fit and centred.
function logoLayout(width, height, variant) {
    const ink = variant === 'dark' ? '#2c2c38' : '#ffffff';
    const markSize = height * 0.8;
    const gap = height * 0.18;
    const nameSize = height * 0.34;
    const first = textPath('Tessary', 'SemiBold', nameSize, 0, 0, ink);
    const second = textPath(' Workspace', 'Light', nameSize, 0, 0, ink);
    const total = markSize + gap + first.width + second.width;
    const scale = Math.min(1, (width * 0.98) / total);
    const baseline = height / 2 + nameSize * 0.35;
    return {
        left: (width - total * scale) / 2,
        top: (height - height * scale) / 2,
        scale,
        markSize,
        markY: (height - markSize) / 2,
        words: [textPath('Tessary', 'SemiBold', nameSize, markSize + gap, baseline, ink),
                textPath(' Workspace', 'Light', nameSize, markSize + gap + first.width, baseline, ink)],
    };
}

function logo(width, height, variant) {
    const l = logoLayout(width, height, variant);
    const body = `<g transform="translate(${l.left} ${l.top}) scale(${l.scale})">${mark(l.markSize, 0, l.markY)}`
        + `${l.words.map(w => w.svg).join('')}</g>`;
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

// The workspace background: a diagonal gradient, a soft yellow glow at the top right and a grid
// of faint dots. Drawn as SVG for the window and in pixels for the splash pictures.
const BACKGROUND = {
    sky: ['#2b3045', '#181d30'],
    glow: { cx: 0.78, cy: 0.2, r: 0.6, colour: '#ffd100', opacity: 0.10 },
    dots: { spacing: 80, diameter: 4, colour: '#ffffff', opacity: 0.08 },
};

function workspaceBackground(width, height) {
    const b = BACKGROUND;
    let dots = '';
    for (let y = b.dots.spacing / 2; y < height; y += b.dots.spacing)
        for (let x = b.dots.spacing / 2; x < width; x += b.dots.spacing)
            dots += `M${x} ${y}h0.01`;
    const body = '<defs><linearGradient id="sky" x1="0" y1="0" x2="1" y2="1">'
        + `<stop offset="0" stop-color="${b.sky[0]}"/><stop offset="1" stop-color="${b.sky[1]}"/></linearGradient>`
        + `<radialGradient id="glow" cx="${b.glow.cx}" cy="${b.glow.cy}" r="${b.glow.r}">`
        + `<stop offset="0" stop-color="${b.glow.colour}" stop-opacity="${b.glow.opacity.toFixed(2)}"/>`
        + `<stop offset="1" stop-color="${b.glow.colour}" stop-opacity="0"/></radialGradient></defs>`
        + `<rect x="0" y="0" width="${width}" height="${height}" fill="url(#sky)"/>`
        + `<rect x="0" y="0" width="${width}" height="${height}" fill="url(#glow)"/>`
        + `<path d="${dots}" stroke="${b.dots.colour}" stroke-opacity="${b.dots.opacity}" stroke-width="${b.dots.diameter}" stroke-linecap="round"/>`;
    return svg(width, height, body);
}

// ------------------------------------------------------------------ pictures drawn in pixels
// The native splash screen shows a PNG before any QML runs. It is drawn here from the same
// background, mark and font as the window and its logo, so that start-up shows one brand.

function rgb(hex) {
    return [1, 3, 5].map(i => parseInt(hex.slice(i, i + 2), 16));
}

// An RGB canvas that fills polygons with the non-zero rule, anti-aliased: every pixel row is
// sampled on several lines, and each line's spans cover the pixels they cross in proportion.
class Raster {
    constructor(width, height) {
        this.width = width;
        this.height = height;
        this.pixels = new Float32Array(width * height * 3);
    }

    set(x, y, colour) {
        const at = (y * this.width + x) * 3;
        this.pixels[at] = colour[0];
        this.pixels[at + 1] = colour[1];
        this.pixels[at + 2] = colour[2];
    }

    blend(x, y, colour, alpha) {
        const at = (y * this.width + x) * 3;
        for (let c = 0; c < 3; ++c)
            this.pixels[at + c] += (colour[c] - this.pixels[at + c]) * alpha;
    }

    // polygons: arrays of [x, y] points in pixels, closed implicitly.
    fill(polygons, hex, opacity = 1) {
        const colour = rgb(hex);
        const edges = [];
        let top = Infinity, bottom = -Infinity;
        for (const polygon of polygons) {
            for (let i = 0; i < polygon.length; ++i) {
                const [x0, y0] = polygon[i];
                const [x1, y1] = polygon[(i + 1) % polygon.length];
                if (y0 === y1)
                    continue;
                edges.push(y0 < y1 ? [x0, y0, x1, y1, 1] : [x1, y1, x0, y0, -1]);
                top = Math.min(top, y0, y1);
                bottom = Math.max(bottom, y0, y1);
            }
        }
        const lines = 8;
        const firstRow = Math.max(0, Math.floor(top)), lastRow = Math.min(this.height - 1, Math.ceil(bottom));
        const coverage = new Float32Array(this.width + 1);
        // The edges that a sampling line may cross, taken on as the lines go down.
        edges.sort((a, b) => a[1] - b[1]);
        let next = 0;
        let active = [];
        for (let row = firstRow; row <= lastRow; ++row) {
            coverage.fill(0);
            let touched = false;
            for (let line = 0; line < lines; ++line) {
                const y = row + (line + 0.5) / lines;
                while (next < edges.length && edges[next][1] <= y)
                    active.push(edges[next++]);
                active = active.filter(edge => edge[3] > y);
                const crossings = [];
                for (const [x0, y0, x1, y1, direction] of active) {
                    if (y >= y0 && y < y1)
                        crossings.push([x0 + (y - y0) * (x1 - x0) / (y1 - y0), direction]);
                }
                if (crossings.length === 0)
                    continue;
                crossings.sort((a, b) => a[0] - b[0]);
                let winding = 0;
                for (let i = 0; i < crossings.length - 1; ++i) {
                    winding += crossings[i][1];
                    if (winding === 0)
                        continue;
                    const from = Math.max(0, crossings[i][0]), to = Math.min(this.width, crossings[i + 1][0]);
                    for (let x = Math.floor(from); x < to; ++x) {
                        coverage[x] += (Math.min(to, x + 1) - Math.max(from, x)) / lines;
                        touched = true;
                    }
                }
            }
            if (!touched)
                continue;
            for (let x = 0; x < this.width; ++x) {
                if (coverage[x] > 0)
                    this.blend(x, row, colour, Math.min(1, coverage[x]) * opacity);
            }
        }
    }

    png() {
        const crcTable = [];
        for (let n = 0; n < 256; ++n) {
            let c = n;
            for (let k = 0; k < 8; ++k)
                c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
            crcTable.push(c >>> 0);
        }
        const crc = data => {
            let c = 0xffffffff;
            for (const byte of data)
                c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
            return (c ^ 0xffffffff) >>> 0;
        };
        const chunk = (type, data) => {
            const head = Buffer.alloc(8);
            head.writeUInt32BE(data.length, 0);
            head.write(type, 4, 'latin1');
            const sum = Buffer.alloc(4);
            sum.writeUInt32BE(crc(Buffer.concat([head.subarray(4), data])), 0);
            return Buffer.concat([head, data, sum]);
        };
        const header = Buffer.alloc(13);
        header.writeUInt32BE(this.width, 0);
        header.writeUInt32BE(this.height, 4);
        header.writeUInt8(8, 8);   // 8 bits per channel
        header.writeUInt8(2, 9);   // RGB
        const rows = Buffer.alloc((this.width * 3 + 1) * this.height);
        for (let y = 0; y < this.height; ++y) {
            const start = y * (this.width * 3 + 1);
            rows[start] = 0;       // no filter
            for (let i = 0; i < this.width * 3; ++i)
                rows[start + 1 + i] = Math.max(0, Math.min(255, Math.round(this.pixels[y * this.width * 3 + i])));
        }
        return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
                              chunk('IDAT', zlib.deflateSync(rows, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
    }
}

// Outlines as polygons: path commands (M, L, Q, C, Z, absolute) flattened, each point mapped.
function flatten(commands, map) {
    const polygons = [];
    let current = null, x = 0, y = 0;
    const add = (px, py) => { current.push(map(px, py)); x = px; y = py; };
    for (const c of commands) {
        if (c.type === 'M') {
            current = [];
            polygons.push(current);
            add(c.x, c.y);
        } else if (c.type === 'L') {
            add(c.x, c.y);
        } else if (c.type === 'Q' || c.type === 'C') {
            const x0 = x, y0 = y, steps = 16;
            for (let i = 1; i <= steps; ++i) {
                const t = i / steps, u = 1 - t;
                if (c.type === 'Q')
                    add(u * u * x0 + 2 * u * t * c.x1 + t * t * c.x, u * u * y0 + 2 * u * t * c.y1 + t * t * c.y);
                else
                    add(u * u * u * x0 + 3 * u * u * t * c.x1 + 3 * u * t * t * c.x2 + t * t * t * c.x,
                        u * u * u * y0 + 3 * u * u * t * c.y1 + 3 * u * t * t * c.y2 + t * t * t * c.y);
            }
        }
    }
    return polygons;
}

// The commands of an SVG path text with absolute M, L and C.
function parsePath(d) {
    const commands = [];
    const tokens = d.match(/[MLC]|-?[\d.]+/g);
    let type = null;
    for (let i = 0; i < tokens.length;) {
        if (/[MLC]/.test(tokens[i]))
            type = tokens[i++];
        const n = k => Number(tokens[i + k]);
        if (type === 'C') {
            commands.push({ type, x1: n(0), y1: n(1), x2: n(2), y2: n(3), x: n(4), y: n(5) });
            i += 6;
        } else {
            commands.push({ type, x: n(0), y: n(1) });
            i += 2;
        }
    }
    return commands;
}

function roundedRectangle(x, y, w, h, r, map) {
    const points = [];
    const corners = [[x + w - r, y + r, -90], [x + w - r, y + h - r, 0], [x + r, y + h - r, 90], [x + r, y + r, 180]];
    for (const [cx, cy, start] of corners)
        for (let i = 0; i <= 8; ++i) {
            const a = (start + i * 90 / 8) * Math.PI / 180;
            points.push(map(cx + r * Math.cos(a), cy + r * Math.sin(a)));
        }
    return points;
}

// Same winding for every part, so that the non-zero rule fills their union.
function clockwise(polygon) {
    let area = 0;
    for (let i = 0; i < polygon.length; ++i) {
        const [x0, y0] = polygon[i], [x1, y1] = polygon[(i + 1) % polygon.length];
        area += x0 * y1 - x1 * y0;
    }
    return area < 0 ? polygon.slice().reverse() : polygon;
}

// A stroke with round caps and joins as polygons: a band along every segment, a disc at every point.
function strokePolygons(lines, halfWidth) {
    const parts = [];
    const disc = (cx, cy) => clockwise(Array.from({ length: 24 }, (_, i) =>
        [cx + halfWidth * Math.cos(i * Math.PI / 12), cy + halfWidth * Math.sin(i * Math.PI / 12)]));
    for (const line of lines) {
        for (let i = 0; i < line.length; ++i) {
            parts.push(disc(...line[i]));
            if (i + 1 === line.length)
                continue;
            const [x0, y0] = line[i], [x1, y1] = line[i + 1];
            const length = Math.hypot(x1 - x0, y1 - y0) || 1;
            const nx = -(y1 - y0) / length * halfWidth, ny = (x1 - x0) / length * halfWidth;
            parts.push(clockwise([[x0 + nx, y0 + ny], [x1 + nx, y1 + ny], [x1 - nx, y1 - ny], [x0 - nx, y0 - ny]]));
        }
    }
    return parts;
}

function drawBackground(raster, scale) {
    const b = BACKGROUND, w = raster.width, h = raster.height;
    const [from, to] = b.sky.map(rgb), glow = rgb(b.glow.colour);
    for (let y = 0; y < h; ++y) {
        for (let x = 0; x < w; ++x) {
            const u = (x + 0.5) / w, v = (y + 0.5) / h;
            const t = Math.min(1, Math.max(0, (u + v) / 2));
            const sky = [0, 1, 2].map(c => from[c] + (to[c] - from[c]) * t);
            const d = Math.min(1, Math.hypot(u - b.glow.cx, v - b.glow.cy) / b.glow.r);
            const a = b.glow.opacity * (1 - d);
            raster.set(x, y, sky.map((value, c) => value + (glow[c] - value) * a));
        }
    }
    const dots = [];
    const spacing = b.dots.spacing * scale;
    for (let y = spacing / 2; y < h; y += spacing)
        for (let x = spacing / 2; x < w; x += spacing)
            dots.push([[x, y]]);
    raster.fill(strokePolygons(dots, b.dots.diameter * scale / 2), b.dots.colour, b.dots.opacity);
}

// The splash picture: the workspace background with the large logo (730 x 228 design pixels) in
// the middle, as the window shows them, at scale times the 1920 x 1080 design.
function splashPicture(width, height, scale) {
    const raster = new Raster(width, height);
    drawBackground(raster, scale);
    const box = { width: 730, height: 228 };
    const l = logoLayout(box.width, box.height, 'large');
    const originX = (width - box.width * scale) / 2 + l.left * scale;
    const originY = (height - box.height * scale) / 2 + l.top * scale;
    const inLogo = (x, y) => [originX + x * l.scale * scale, originY + y * l.scale * scale];
    const markUnit = l.markSize / 100;
    const inMark = (x, y) => inLogo(x * markUnit, l.markY + y * markUnit);
    for (const shape of MARK) {
        if (shape.rect) {
            const [x, y, w, h, r] = shape.rect;
            raster.fill([roundedRectangle(x, y, w, h, r, inMark)], shape.fill);
        } else {
            const lines = flatten(parsePath(shape.d), inMark);
            raster.fill(strokePolygons(lines, shape.width / 2 * markUnit * l.scale * scale), shape.stroke);
        }
    }
    for (const word of l.words)
        raster.fill(flatten(word.commands, inLogo), word.fill);
    return raster.png();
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
    case 'splash': return splashPicture(width, height, Number(rest[0]));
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

// Every picture that a table names as a record {asset, width, height} must have a design of the
// same size: the shared asset table and the board controls' settings table.
function pictureRecords(value, key, found) {
    if (value === null || typeof value !== 'object')
        return found;
    if (typeof value.asset === 'string')
        found.push([key, value]);
    else
        for (const [name, inner] of Object.entries(value))
            pictureRecords(inner, `${key}.${name}`, found);
    return found;
}
for (const tableFile of ['assets.js', 'config.js']) {
    const table = {};
    vm.runInNewContext(fs.readFileSync(path.join(args.ui, tableFile), 'utf8').replace(/^\.pragma library/m, ''), table);
    for (const [key, value] of pictureRecords(table, tableFile, [])) {
        if (!value.asset.endsWith('.svg'))
            continue;
        const file = value.asset.replace(/^qrc:\//, '');
        const design = designs.get(file);
        if (!design)
            throw new Error(`${key}: no design for ${file}`);
        if (design.width !== value.width || design.height !== value.height)
            throw new Error(`${key}: ${file} is ${design.width} x ${design.height} in designs.txt, ${value.width} x ${value.height} in ${tableFile}`);
    }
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
