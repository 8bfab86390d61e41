// Build step for the page's fixed-name files: the seven text fonts and the
// Devanagari face copied from the font packages, the symbol fonts subset from theirs, and the five icons rendered from the one SVG artwork. The
// stylesheet and the manifest refer to these names, so they are never hashed.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { PAGE_ICONS, renderIconPng } from './icons.mjs';
import { symbolFontFiles } from './symbol-fonts.mjs';

const modules = new URL('../../node_modules/', import.meta.url);

/** Each built font file and the package file it is copied from (latin subset). */
export const PAGE_FONTS = [
  { file: 'fonts/chakra-petch-500.woff2', from: '@fontsource/chakra-petch/files/chakra-petch-latin-500-normal.woff2' },
  { file: 'fonts/chakra-petch-600.woff2', from: '@fontsource/chakra-petch/files/chakra-petch-latin-600-normal.woff2' },
  { file: 'fonts/inter-400.woff2', from: '@fontsource/inter/files/inter-latin-400-normal.woff2' },
  { file: 'fonts/inter-500.woff2', from: '@fontsource/inter/files/inter-latin-500-normal.woff2' },
  { file: 'fonts/inter-600.woff2', from: '@fontsource/inter/files/inter-latin-600-normal.woff2' },
  { file: 'fonts/space-mono-400.woff2', from: '@fontsource/space-mono/files/space-mono-latin-400-normal.woff2' },
  { file: 'fonts/space-mono-700.woff2', from: '@fontsource/space-mono/files/space-mono-latin-700-normal.woff2' },
  // notes and names written in Devanagari; the stylesheet names its range, so it is fetched only for such text
  {
    file: 'fonts/noto-sans-devanagari-400.woff2',
    from: '@fontsource/noto-sans-devanagari/files/noto-sans-devanagari-devanagari-400-normal.woff2',
  },
];

/**
 * The faces every tab draws with from its start (the page test holds this).
 * The page asks for them before its first layout: a face that arrives after
 * it lays the whole page out again.
 */
export const START_FONTS = [
  'fonts/chakra-petch-500.woff2',
  'fonts/chakra-petch-600.woff2',
  'fonts/inter-400.woff2',
  'fonts/space-mono-400.woff2',
  'fonts/space-mono-700.woff2',
  'fonts/symbols-1.woff2',
  'fonts/symbols-2.woff2',
];

/** How the stylesheet names the fonts: beside assets/, left to resolve at run time. */
export const FONT_URL = /^\.\.\/fonts\/[a-z0-9-]+\.woff2$/;

/** Every fixed-name page file: path under dist/ -> bytes. */
export async function pageFiles() {
  const out = new Map();
  for (const f of PAGE_FONTS) out.set(f.file, readFileSync(fileURLToPath(new URL(f.from, modules))));
  for (const [file, bytes] of await symbolFontFiles()) out.set(file, bytes);
  for (const i of PAGE_ICONS) out.set(i.file, renderIconPng(i.size, { maskable: i.maskable }));
  return out;
}

const TYPES = { '.woff2': 'font/woff2', '.png': 'image/png' };

/** Vite plugin: emits the fonts and icons into the build, serves them in development, and preloads the start's faces. */
export function pageFilesPlugin() {
  let files;
  let base = '/';
  const all = () => (files ??= pageFiles());
  return {
    name: 'korvan-page-files',
    configResolved(config) {
      base = config.base;
    },
    transformIndexHtml() {
      return START_FONTS.map((file) => ({
        tag: 'link',
        // fonts are fetched without credentials; a preload in another mode would be fetched twice
        attrs: { rel: 'preload', href: base + file, as: 'font', type: 'font/woff2', crossorigin: true },
        injectTo: 'head',
      }));
    },
    async generateBundle() {
      for (const [fileName, source] of await all()) this.emitFile({ type: 'asset', fileName, source });
    },
    configureServer(server) {
      // made at once, so the files are ready when the page first asks
      all().catch(() => {});
      server.middlewares.use((req, res, next) => {
        const path = decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname).replace(/^\/+/, '');
        all().then(
          (files) => {
            const body = files.get(path);
            if (!body) return next();
            res.setHeader('content-type', TYPES[path.slice(path.lastIndexOf('.'))]);
            res.end(body);
          },
          (err) => next(err),
        );
      });
    },
  };
}
