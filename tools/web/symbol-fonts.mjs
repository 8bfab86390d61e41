// Build step for the symbol fonts: the three text faces carry Latin only, so
// every other sign the page writes (graha and rashi glyphs, aspect signs, the
// dictate and add signs, arrows and marks) comes from small subsets of
// symbol fonts, made here so the page never depends on the computer's fonts.
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import * as fontkit from 'fontkit';
import subsetFont from 'subset-font';

const modules = new URL('../../node_modules/', import.meta.url);

/** The signs the page writes that the text faces lack. A sign missing here is listed by the page's glyph test. */
export const SYMBOLS = '✦◉⤢✕▸▾☉☾♂☿♃♀♄☊☋♈♉♊♋♌♍♎♏♐♑♒♓⇄☌⚹□△☍▲▼→←🎙▴─＋℞●';

/**
 * The source fonts in order of preference, each built as one subset file of
 * its own family (the stylesheet lists the families after each text face): a
 * sign comes from the first source that draws it.
 */
export const SYMBOL_FONTS = [
  {
    file: 'fonts/symbols-1.woff2',
    family: 'KORVAN Symbols 1',
    from: '@fontsource/noto-sans-symbols/files/noto-sans-symbols-symbols-400-normal.woff2',
  },
  {
    file: 'fonts/symbols-2.woff2',
    family: 'KORVAN Symbols 2',
    from: '@fontsource/noto-sans-symbols-2/files/noto-sans-symbols-2-symbols-400-normal.woff2',
  },
  { file: 'fonts/symbols-3.woff2', family: 'KORVAN Symbols 3', from: '@fontsource/dejavu-sans/files/dejavu-sans-latin-400-normal.woff2' },
  { file: 'fonts/symbols-4.woff2', family: 'KORVAN Symbols 4', from: '@fontsource/noto-sans-jp/files/noto-sans-jp-103-400-normal.woff2' },
];

/**
 * The signs each source is subset to: every sign of `symbols` goes to the first source that has it.
 * @returns file -> the signs it carries, and the signs no source draws
 */
export function assignSymbols(sources, symbols = SYMBOLS) {
  const fonts = sources.map((s) => fontkit.create(s.bytes));
  const by = new Map(sources.map((s) => [s.file, '']));
  const none = [];
  for (const ch of new Set(symbols)) {
    const i = fonts.findIndex((f) => f.hasGlyphForCodePoint(ch.codePointAt(0)));
    if (i < 0) none.push(ch);
    else by.set(sources[i].file, by.get(sources[i].file) + ch);
  }
  return { by, none };
}

// Subsetting takes seconds; its results are kept between runs, keyed by what they are made from.
const cacheDir = new URL('.cache/korvan-symbols/', modules);

async function subsetCached(bytes, text) {
  const key = createHash('sha256').update(bytes).update(text).digest('hex').slice(0, 32);
  const file = new URL(`${key}.woff2`, cacheDir);
  try {
    return readFileSync(file);
  } catch {
    const out = await subsetFont(bytes, text, { targetFormat: 'woff2' });
    try {
      mkdirSync(cacheDir, { recursive: true });
      writeFileSync(file, out);
    } catch {
      // no room for the cache: made again next time
    }
    return out;
  }
}

/** The built symbol fonts: path under dist/ -> WOFF2 bytes. Fails when a sign has no source. */
export async function symbolFontFiles() {
  const sources = SYMBOL_FONTS.map((s) => ({ ...s, bytes: readFileSync(fileURLToPath(new URL(s.from, modules))) }));
  const { by, none } = assignSymbols(sources);
  if (none.length) throw new Error(`no symbol font draws ${none.join(' ')}`);
  const out = new Map();
  for (const s of sources) {
    const text = by.get(s.file);
    if (text) out.set(s.file, await subsetCached(s.bytes, text));
  }
  return out;
}
