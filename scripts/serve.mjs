// Serves the built web application from dist/ on 127.0.0.1.
// usage: node scripts/serve.mjs [port]   (port 0 or none picks a free one)
// Unknown page paths answer the page, as the desktop program's asset protocol does; a
// missing file (a path with an extension) is a 404, so the service worker never stores
// the page under a script's or stylesheet's name. A path that does not decode is
// unknown like any other.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.woff2': 'font/woff2',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
};

/** Starts the server; resolves to {server, url}. */
export function serveDist({ root = resolve(fileURLToPath(new URL('..', import.meta.url)), 'dist'), port = 0 } = {}) {
  const server = createServer(async (req, res) => {
    let raw = '/';
    try {
      raw = new URL(req.url ?? '/', 'http://x').pathname;
    } catch {
      // not an address at all: answered as an unknown page path
    }
    let path = null;
    try {
      path = decodeURIComponent(raw);
    } catch {
      // no file has a name that does not decode (/%ZZ): an unknown path, answered as below
    }
    const candidates = [];
    if (path !== null) {
      // normalize() folds "..", and the prefix check (with the separator, so a sibling
      // folder whose name starts like root's does not pass) keeps every answer inside root.
      const wanted = normalize(join(root, path));
      if (wanted === root || wanted.startsWith(root + sep)) candidates.push(wanted, wanted + '.html', join(wanted, 'index.html'));
    }
    if (extname(path ?? raw) === '') candidates.push(join(root, 'index.html'));
    for (const file of candidates) {
      try {
        const body = await readFile(file);
        res.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream', 'cache-control': 'no-cache' });
        res.end(body);
        return;
      } catch {
        // try the next candidate
      }
    }
    res.writeHead(404).end('not found');
  });
  return new Promise((ok) => {
    server.listen(port, '127.0.0.1', () => {
      const addr = server.address();
      ok({ server, url: `http://127.0.0.1:${addr.port}/` });
    });
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const { url } = await serveDist({ port: Number(process.argv[2] ?? 4173) });
  console.log(`KORVAN (offline web app) is served at ${url} — open it in a browser; Ctrl+C stops it.`);
}
