// Renders the application icon from the one SVG artwork in this folder.
// The web build writes the five page icons with it; the desktop build takes
// the tray icon (32 x 32 straight RGBA) from the same art:
//   node tools/web/icons.mjs rgba 32 > tray.rgba     (4,096 bytes)
//   node tools/web/icons.mjs png 256 > icon-256.png
import { readFileSync } from 'node:fs';
import { resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Resvg } from '@resvg/resvg-js';

const here = dirname(fileURLToPath(import.meta.url));
export const ICON_SVG = resolve(here, 'icon.svg');

// A maskable icon is cropped by the platform to any shape inside the centre
// circle of radius 40 %: the tile becomes full-bleed ink with its grid, and
// the mark shrinks so that its tips keep clear of that circle.
const MASK_SCALE = 0.88;

/** The page's icon files: path under dist/, pixel size, maskable. */
export const PAGE_ICONS = [
  { file: 'icons/icon-192.png', size: 192, maskable: false },
  { file: 'icons/icon-512.png', size: 512, maskable: false },
  { file: 'icons/icon-maskable-192.png', size: 192, maskable: true },
  { file: 'icons/icon-maskable-512.png', size: 512, maskable: true },
  { file: 'icons/apple-touch-icon.png', size: 180, maskable: false },
];

/** The artwork as SVG text; maskable redraws it on a full-bleed tile. */
export function iconSvg({ maskable = false } = {}) {
  const art = readFileSync(ICON_SVG, 'utf8');
  if (!maskable) return art;
  const defs = art.match(/<defs>[\s\S]*?<\/defs>/);
  const mark = art.match(/<g id="mark">[\s\S]*?<\/g>/);
  const grid = art.match(/<path clip-path="url\(#tile-clip\)"([^>]*)\/>/);
  if (!defs || !mark || !grid) throw new Error(`${ICON_SVG}: expected <defs>, the tile grid and <g id="mark">`);
  const shift = (512 * (1 - MASK_SCALE)) / 2;
  return (
    '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512" width="512" height="512">' +
    defs[0] +
    '<rect width="512" height="512" fill="url(#ink)"/>' +
    `<path${grid[1]}/>` +
    `<g transform="translate(${shift} ${shift}) scale(${MASK_SCALE})">${mark[0]}</g></svg>`
  );
}

function render(size, maskable) {
  if (!Number.isInteger(size) || size < 1 || size > 4096)
    throw new RangeError(`icon size must be a whole number of pixels from 1 to 4096, got ${size}`);
  return new Resvg(iconSvg({ maskable }), { fitTo: { mode: 'width', value: size }, background: 'rgba(0,0,0,0)' }).render();
}

/**
 * The icon as a PNG file.
 * @param {number} size edge in pixels (1..4096)
 * @param {{maskable?: boolean}} [opts]
 * @returns {Buffer}
 */
export function renderIconPng(size, { maskable = false } = {}) {
  return render(size, maskable).asPng();
}

/**
 * The icon as straight (not premultiplied) RGBA rows, top row first:
 * size * size * 4 bytes.
 * @param {number} size edge in pixels (1..4096)
 * @param {{maskable?: boolean}} [opts]
 * @returns {Buffer}
 */
export function renderIconRgba(size, { maskable = false } = {}) {
  const px = Buffer.from(render(size, maskable).pixels);
  // The renderer answers premultiplied alpha; window icons expect straight alpha.
  for (let i = 0; i < px.length; i += 4) {
    const a = px[i + 3];
    if (a === 0 || a === 255) continue;
    for (let c = 0; c < 3; c++) px[i + c] = Math.min(255, Math.round((px[i + c] * 255) / a));
  }
  return px;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [kind, sizeText, flag] = process.argv.slice(2);
  const size = Number(sizeText);
  if ((kind !== 'png' && kind !== 'rgba') || !Number.isInteger(size) || (flag && flag !== '--maskable')) {
    process.stderr.write('usage: node tools/web/icons.mjs png|rgba SIZE [--maskable] > file\n');
    process.exit(2);
  }
  const opts = { maskable: flag === '--maskable' };
  process.stdout.write(kind === 'png' ? renderIconPng(size, opts) : renderIconRgba(size, opts));
}
