// The local server of the built page: files by path, the page for unknown
// page paths (those that do not decode too), a 404 for a missing file, and
// nothing from outside the served folder.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { request } from 'node:http';
import { serveDist } from '../../scripts/serve.mjs';

const tmp = mkdtempSync(join(tmpdir(), 'korvan-serve-'));
let site;

/** GET of a raw path, sent as written (fetch would normalise it): {status, body}. */
const get = (path) =>
  new Promise((ok, fail) => {
    const req = request(new URL(site.url), { path }, (res) => {
      let body = '';
      res.on('data', (c) => (body += c));
      res.on('end', () => ok({ status: res.statusCode, body }));
    });
    req.on('error', fail);
    req.end();
  });

describe('the local server', () => {
  before(async () => {
    mkdirSync(join(tmp, 'site', 'assets'), { recursive: true });
    writeFileSync(join(tmp, 'site', 'index.html'), 'the page');
    writeFileSync(join(tmp, 'site', 'assets', 'a b.js'), 'a script');
    writeFileSync(join(tmp, 'secret.txt'), 'outside');
    site = await serveDist({ root: join(tmp, 'site'), port: 0 });
  });
  after(() => {
    site.server.close();
    rmSync(tmp, { recursive: true, force: true });
  });

  it('answers files, the page for unknown page paths, and 404 for missing files', async () => {
    const cases = [
      ['/', 200, 'the page'],
      ['/assets/a%20b.js', 200, 'a script'],
      ['/journal?tab=kaala', 200, 'the page'],
      ['/%ZZ', 200, 'the page'],
      ['/%E0%A4', 200, 'the page'],
      ['/assets/%ZZ.js', 404, 'not found'],
      ['/assets/missing.js', 404, 'not found'],
      ['/../secret.txt', 404, 'not found'],
      ['/%2e%2e/secret.txt', 404, 'not found'],
    ];
    for (const [path, status, body] of cases) assert.deepEqual(await get(path), { status, body }, path);
  });
});
