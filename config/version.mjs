// The application's version, read once at build time from package.json: the
// page's version text and the offline cache's name both come from here.
// KORVAN_VERSION may stand in for it in test builds (an update test builds the
// same sources twice under two versions).
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const PATTERN = /^\d+(\.\d+)*(-[0-9A-Za-z.-]+)?$/;

/** The version text of package.json, or of KORVAN_VERSION when set; throws on anything that is not a version. */
export function appVersion(env = process.env) {
  const pkg = JSON.parse(readFileSync(fileURLToPath(new URL('../package.json', import.meta.url)), 'utf8'));
  const version = String(env.KORVAN_VERSION || pkg.version || '').trim();
  if (!PATTERN.test(version)) throw new Error(`version: "${version}" is not a version text`);
  return version;
}
