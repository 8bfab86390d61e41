// Runs TypeScript benchmark files through Vite's module runner (Node 20 cannot strip types itself).
// Usage: node bench/run.mjs bench/engine.bench.ts [more files]
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { runnerImport } from 'vite';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
for (const file of process.argv.slice(2)) {
  await runnerImport(path.resolve(file), { configFile: false, root, logLevel: 'error' });
}
