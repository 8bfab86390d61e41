/**
 * The daily version check: which hosts may answer, how version texts compare,
 * what a valid manifest is, and the request itself. Nothing is downloaded or
 * installed; the page only shows a badge that links to the manifest's page.
 */
import { HOSTS } from '../config/hosts';

/** What the maker's manifest says about the newest version. */
export interface VersionManifest {
  version: string;
  /** a secure-web address in its normalised form, or null */
  url: string | null;
  /** at most 400 characters */
  notes: string;
}

/** The origins whose host may answer a manifest: the maker's web host and the two legacy file hosts. */
const ALLOWED_ORIGINS: readonly URL[] = Object.freeze([HOSTS.web, HOSTS.raw, HOSTS.gist].map((o) => new URL(o)));

/** Host parts (lower-case name, and the port when it is not the scheme's default) that may answer. */
export const ALLOWED_HOSTS: readonly string[] = Object.freeze(ALLOWED_ORIGINS.map((u) => u.host));

/** Time between two checks. */
export const CHECK_INTERVAL_MS = 86_400_000;
/** How long a request may take before it is given up. */
export const REQUEST_TIMEOUT_MS = 6_000;

const NOTES_MAX = 400;
const VERSION_PATTERN = /^\d+(\.\d+)*(-[0-9A-Za-z.-]+)?$/;

function releaseNumbers(release: string): number[] {
  return release.split('.').map((piece) => {
    const digits = /^\d+/.exec(piece);
    return digits ? Number(digits[0]) : 0;
  });
}

function splitVersion(v: unknown): { nums: number[]; pre: string } {
  const text = (typeof v === 'string' || typeof v === 'number' ? String(v) : '').trim();
  const [release, pre = ''] = text.split('-');
  return { nums: releaseNumbers(release), pre };
}

/**
 * Orders two version texts: release numbers position by position (a missing
 * position counts 0), then a pre-release part sorts before none, and two
 * pre-release parts compare as plain text.
 * @returns -1, 0 or 1 as a sorts before, with or after b
 */
export function compareVersions(a: unknown, b: unknown): -1 | 0 | 1 {
  const x = splitVersion(a);
  const y = splitVersion(b);
  const n = Math.max(x.nums.length, y.nums.length);
  for (let i = 0; i < n; i++) {
    const d = (x.nums[i] ?? 0) - (y.nums[i] ?? 0);
    if (d !== 0) return d < 0 ? -1 : 1;
  }
  if (x.pre === y.pre) return 0;
  if (!x.pre) return 1;
  if (!y.pre) return -1;
  return x.pre < y.pre ? -1 : 1;
}

function secureUrl(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  try {
    const u = new URL(value);
    return u.protocol === 'https:' ? u.href : null;
  } catch {
    return null;
  }
}

/**
 * The manifest of a parsed JSON value, with exactly its three fields.
 * @returns null when the value is not an object or its version is invalid
 */
export function parseManifest(value: unknown): VersionManifest | null {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const rec = value as Record<string, unknown>;
  if (typeof rec.version !== 'string') return null;
  const version = rec.version.trim();
  if (!VERSION_PATTERN.test(version)) return null;
  const notes = typeof rec.notes === 'string' ? Array.from(rec.notes).slice(0, NOTES_MAX).join('') : '';
  return { version, url: secureUrl(rec.url), notes };
}

/**
 * Whether an address may be asked for a manifest: its host part equals one of
 * `ALLOWED_HOSTS`, reached by that host's own scheme (no downgrade to plain web).
 */
export function isAllowedManifestUrl(url: string): boolean {
  let u: URL;
  try {
    u = new URL(url);
  } catch {
    return false;
  }
  return ALLOWED_ORIGINS.some((o) => o.host === u.host && o.protocol === u.protocol);
}

/**
 * True when a check is due: never checked (0 or missing), at least 24 hours
 * since the last one, or a last check stamped in the future (a clock that was
 * wrong then must not block the check until it catches up).
 * @param last time of the last check in ms since 1970
 * @param now the clock, default now
 */
export function updateCheckDue(last: number | null | undefined, now: number = Date.now()): boolean {
  if (!last || !Number.isFinite(last)) return true;
  return now - last >= CHECK_INTERVAL_MS || last > now;
}

export type FetchFn = (input: string, init?: RequestInit) => Promise<Response>;

export interface CheckOptions {
  url: string | null | undefined;
  current: string | null | undefined;
  fetch?: FetchFn;
  timeoutMs?: number;
}

/**
 * Asks the manifest address for the newest version.
 * @returns the manifest when it is valid and newer than `current`; null otherwise, also on any failure
 */
export async function checkForUpdate({
  url,
  current,
  fetch: fetchFn,
  timeoutMs = REQUEST_TIMEOUT_MS,
}: CheckOptions): Promise<VersionManifest | null> {
  if (!url || !current || !isAllowedManifestUrl(url)) return null;
  const doFetch: FetchFn | undefined = fetchFn ?? (typeof fetch === 'function' ? (i, o) => fetch(i, o) : undefined);
  if (!doFetch) return null;
  const abort = typeof AbortController === 'function' ? new AbortController() : null;
  let timer: ReturnType<typeof setTimeout> | undefined;
  // The race also ends a request whose fetch does not honour the abort signal.
  const timedOut = new Promise<null>((resolve) => {
    timer = setTimeout(() => {
      abort?.abort();
      resolve(null);
    }, timeoutMs);
  });
  const ask = async (): Promise<VersionManifest | null> => {
    const res = await doFetch(url, {
      method: 'GET',
      cache: 'no-store',
      headers: { accept: 'application/json' },
      signal: abort?.signal,
    });
    if (!res.ok) return null;
    // A redirect must not let another host answer.
    if (res.url && !isAllowedManifestUrl(res.url)) return null;
    const manifest = parseManifest(await res.json());
    return manifest && compareVersions(manifest.version, current) === 1 ? manifest : null;
  };
  try {
    return await Promise.race([ask().catch(() => null), timedOut]);
  } finally {
    clearTimeout(timer);
  }
}
