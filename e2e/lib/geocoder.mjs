// A geocoder on 127.0.0.1 for the browser tests: answers the place search from
// fixtures (keyed by the lower-cased query), "unavailable" with 503 and
// "slowtown" after a delay, and records every request it receives. The page's
// host configuration is pointed at it through KORVAN_HOSTS before the page is
// built or served, so no test ever reaches the real service.
import { createServer } from 'node:http';
import { readFileSync, writeFileSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const FIXTURES = JSON.parse(readFileSync(join(root, 'e2e', 'web', 'fixtures', 'geocoder.json'), 'utf8'));
const EMPTY = { type: 'FeatureCollection', features: [] };

/** Starts the geocoder; resolves to {url, requests, hostsFile, close()}. `slowMs` delays "slowtown". */
export async function startGeocoder({ slowMs = 2500 } = {}) {
  const requests = [];
  const server = createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    requests.push({ path: req.url, headers: req.headers });
    const cors = { 'access-control-allow-origin': '*', 'content-type': 'application/json' };
    if (url.pathname !== '/api/') {
      res.writeHead(404, cors).end('{}');
      return;
    }
    const q = (url.searchParams.get('q') ?? '').toLowerCase();
    if (q === 'unavailable') {
      res.writeHead(503, cors).end('{"message":"busy"}');
      return;
    }
    const answer = () => res.writeHead(200, cors).end(JSON.stringify(FIXTURES[q] ?? EMPTY));
    if (q === 'slowtown') setTimeout(answer, slowMs);
    else answer();
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const url = `http://127.0.0.1:${server.address().port}`;
  const base = JSON.parse(readFileSync(join(root, 'config', 'hosts.json'), 'utf8'));
  const hostsFile = join(mkdtempSync(join(tmpdir(), 'korvan-hosts-')), 'hosts.json');
  writeFileSync(hostsFile, JSON.stringify({ ...base, geocoder: url }));
  return {
    url,
    requests,
    hostsFile,
    close: () =>
      new Promise((ok) => {
        server.closeAllConnections?.();
        server.close(() => ok());
      }),
  };
}
