import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';

const root = join(import.meta.dirname, '..');
const version = (JSON.parse(readFileSync(join(root, 'package.json'), 'utf8')) as { version: string }).version;
const filesOf = (dir: string, ends: RegExp): string[] =>
  readdirSync(join(root, dir), { recursive: true, encoding: 'utf8' })
    .filter((f) => ends.test(f))
    .map((f) => join(dir, f));

describe('the version', () => {
  // A version written by hand goes stale with the next release: the setup
  // program and its card take package.json's, as the page and the shell do.
  it('is written in no source of the setup program, its card or the shell', () => {
    const sources = [...filesOf('setup/src', /\.(cpp|hpp)$/), ...filesOf('shell/src', /\.(cpp|hpp)$/), ...filesOf('ui', /\.(js|html)$/)];
    expect(sources.length).toBeGreaterThan(10);
    const written = sources.filter((f) => {
      const text = readFileSync(join(root, f), 'utf8');
      return text.includes(`"${version}"`) || text.includes(`'${version}'`);
    });
    expect(written).toEqual([]);
  });
});
