// Generates src/drawings/faceMetrics.ts: the advance and the ink above and
// below the baseline of every character the kundli sets, read once from the
// font files the page draws with (the heading face of the graha labels, the
// mono face of the sign numbers and the birth layer, and the symbol face that
// draws each sign the text faces lack), so that its cells are laid out from
// the sizes drawn. Run `node tools/web/face-metrics.mjs` after changing a
// face; its test fails while the table and the fonts disagree.
import { readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import * as fontkit from 'fontkit';
import * as prettier from 'prettier';
import { PAGE_FONTS } from './page-files.mjs';
import { SYMBOL_FONTS, assignSymbols } from './symbol-fonts.mjs';

const modules = new URL('../../node_modules/', import.meta.url);
export const TABLE_FILE = fileURLToPath(new URL('../../src/drawings/faceMetrics.ts', import.meta.url));

const LATIN = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 =';
/** The signs a graha label carries after its abbreviation: the retrograde sign and the divisional charts' marks. */
const LABEL_SIGNS = '℞▲●▼';

const fontOf = (file) => {
  const from = PAGE_FONTS.find((f) => f.file === file)?.from;
  if (!from) throw new Error(`no page font ${file}`);
  return fontkit.create(readFileSync(fileURLToPath(new URL(from, modules))));
};

const round = (v) => Math.round(v * 1000) / 1000;

/** [advance, rise, drop] in em of one character of a font. */
function metrics(font, ch) {
  const g = font.glyphForCodePoint(ch.codePointAt(0));
  const em = font.unitsPerEm;
  const box = g.bbox;
  const inked = Number.isFinite(box.minY) && Number.isFinite(box.maxY);
  return [round(g.advanceWidth / em), inked ? round(Math.max(0, box.maxY / em)) : 0, inked ? round(Math.max(0, -box.minY / em)) : 0];
}

function table(font, chars) {
  return Object.fromEntries([...chars].map((ch) => [ch, metrics(font, ch)]));
}

/** The three tables as read from the fonts. */
export function faceMetrics() {
  const sources = SYMBOL_FONTS.map((s) => ({ ...s, bytes: readFileSync(fileURLToPath(new URL(s.from, modules))) }));
  const { by } = assignSymbols(sources, LABEL_SIGNS);
  const symbols = {};
  for (const s of sources) {
    const signs = by.get(s.file);
    if (signs) Object.assign(symbols, table(fontkit.create(s.bytes), signs));
  }
  return {
    head: table(fontOf('fonts/chakra-petch-600.woff2'), LATIN),
    mono: table(fontOf('fonts/space-mono-400.woff2'), LATIN),
    symbols,
  };
}

const entries = (t) =>
  Object.entries(t)
    .map(([ch, m]) => `  ${JSON.stringify(ch)}: [${m.join(', ')}],`)
    .join('\n');

/** The module's text. */
export function faceMetricsModule(m = faceMetrics()) {
  return `/**
 * The advance, and the ink above and below the baseline, of each character
 * the kundli sets, in em of its face: [advance, rise, drop]. Generated from
 * the page's font files by tools/web/face-metrics.mjs; do not edit.
 */
export type CharMetrics = readonly [advance: number, rise: number, drop: number];

/** The heading face (Chakra Petch 600) of the graha labels. */
export const HEAD_METRICS: Readonly<Record<string, CharMetrics>> = {
${entries(m.head)}
};

/** The mono face (Space Mono 400) of the sign numbers and the birth layer. */
export const MONO_METRICS: Readonly<Record<string, CharMetrics>> = {
${entries(m.mono)}
};

/** The signs after a label's abbreviation, each from the symbol face that draws it. */
export const SYMBOL_METRICS: Readonly<Record<string, CharMetrics>> = {
${entries(m.symbols)}
};
`;
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  const options = { ...(await prettier.resolveConfig(TABLE_FILE)), filepath: TABLE_FILE };
  writeFileSync(TABLE_FILE, await prettier.format(faceMetricsModule(), options));
}
