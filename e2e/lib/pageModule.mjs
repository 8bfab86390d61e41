// A module of the page's own sources loaded into node, bundled with what it
// imports by the page's build tool, so test tooling (the sync service) runs
// the very rules the page runs instead of a copy of them.
import { build } from 'vite';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');

/** Imports the page's module at `path` (from the repository root, "src/…ts"); resolves to its exports. */
export async function importPageModule(path) {
  // A build sets NODE_ENV for the whole process, which would turn a dev server started later into a production one.
  const nodeEnv = process.env.NODE_ENV;
  let out;
  try {
    out = await build({
      configFile: false,
      root,
      logLevel: 'silent',
      build: { write: false, minify: false, lib: { entry: resolve(root, path), formats: ['es'], fileName: 'module' } },
    });
  } finally {
    if (nodeEnv === undefined) delete process.env.NODE_ENV;
    else process.env.NODE_ENV = nodeEnv;
  }
  const code = (Array.isArray(out) ? out[0] : out).output[0].code;
  return import(`data:text/javascript;base64,${Buffer.from(code).toString('base64')}`);
}
