import { afterEach, describe, expect, it, vi } from 'vitest';
import { HOSTS } from '../config/hosts';
import { ALLOWED_HOSTS, checkForUpdate, compareVersions, parseManifest, updateCheckDue } from './update';

describe('compareVersions', () => {
  it.each([
    ['1.6', '1.6.0', 0],
    ['1.10.0', '1.9.9', 1],
    ['2.0.0-beta', '2.0.0', -1],
    ['2.0.0-alpha', '2.0.0-beta', -1],
    ['1.6.0-rc.10', '1.6.0-rc.9', -1],
    // only the text between the first and the second hyphen counts
    ['1.0.0-rc-zzz', '1.0.0-rc-aaa', 0],
    ['1.0.0-rc-1', '1.0.0-rd', -1],
    [' 1.7.0 ', '1.6.9', 1],
    ['1.x.2', '1.0.2', 0],
    ['', '0', 0],
  ])('%s against %s is %i', (a, b, want) => {
    expect(compareVersions(a, b)).toBe(want);
    expect(compareVersions(b, a)).toBe(-want || 0);
  });
});

describe('parseManifest', () => {
  it('keeps exactly version, a secure url and notes cut to 400 characters', () => {
    const m = parseManifest({ version: ' 1.7.0 ', url: 'https://korvan.example/a/../dl', notes: 'n'.repeat(500), extra: 1 });
    expect(m).toEqual({ version: '1.7.0', url: 'https://korvan.example/dl', notes: 'n'.repeat(400) });
  });

  it.each([
    ['plain web scheme', { version: '1.7.0', url: 'http://korvan.example/dl' }, null],
    ['not an address', { version: '1.7.0', url: 'dl/page' }, null],
    ['not text', { version: '1.7.0', url: 42 }, null],
  ])('a url on %s becomes null', (_, value, url) => {
    expect(parseManifest(value)).toEqual({ version: '1.7.0', url, notes: '' });
  });

  it.each([['v1.7.0'], ['1.7.'], ['1..7'], ['1.7.0-'], [''], [170]])('refuses the version %j', (version) => {
    expect(parseManifest({ version })).toBeNull();
  });

  it.each([[null], ['1.7.0'], [['1.7.0']], [7]])('refuses %j, which is not an object', (value) => {
    expect(parseManifest(value)).toBeNull();
  });
});

describe('updateCheckDue', () => {
  const now = 1_800_000_000_000;
  const H = 3_600_000;
  it.each([
    [0, true],
    [undefined, true],
    [now - 23 * H, false],
    [now - 24 * H, true],
    [now + H, true],
  ])('last check %s', (last, due) => {
    expect(updateCheckDue(last, now)).toBe(due);
  });
});

const MANIFEST_URL = `${HOSTS.web}/downloads/version.json`;

function answering(body: unknown, init: { status?: number; url?: string } = {}) {
  return vi.fn(async (_url: string, _init?: RequestInit) => {
    const res = new Response(typeof body === 'string' ? body : JSON.stringify(body), { status: init.status ?? 200 });
    if (init.url) Object.defineProperty(res, 'url', { value: init.url });
    return res;
  });
}

describe('checkForUpdate', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it('answers a newer manifest, asking without cache for JSON', async () => {
    const fetch = answering({ version: '1.7.0', url: 'https://korvan.example/dl', notes: 'faster' });
    expect(await checkForUpdate({ url: MANIFEST_URL, current: '1.6.0', fetch })).toEqual({
      version: '1.7.0',
      url: 'https://korvan.example/dl',
      notes: 'faster',
    });
    const [url, init] = fetch.mock.calls[0];
    expect(url).toBe(MANIFEST_URL);
    expect(init).toMatchObject({ method: 'GET', cache: 'no-store', headers: { accept: 'application/json' } });
  });

  it.each([
    ['the same version', answering({ version: '1.6.0' })],
    ['an older version', answering({ version: '1.5.9' })],
    ['an invalid version', answering({ version: 'latest' })],
    ['a failed response', answering({ version: '9.0.0' }, { status: 503 })],
    ['a body that is not JSON', answering('<html>')],
    ['a redirect to another host', answering({ version: '9.0.0' }, { url: 'https://elsewhere.example/v.json' })],
    ['a network failure', vi.fn(async () => Promise.reject(new TypeError('offline')))],
  ])('answers null for %s', async (_, fetch) => {
    expect(await checkForUpdate({ url: MANIFEST_URL, current: '1.6.0', fetch })).toBeNull();
  });

  it('never asks an address outside the allowed hosts, by name, port or scheme', async () => {
    const web = new URL(HOSTS.web);
    expect(ALLOWED_HOSTS).toContain(web.host);
    for (const url of [
      'https://elsewhere.example/version.json',
      `https://${web.hostname}:8443/downloads/version.json`,
      `http://${web.host}/downloads/version.json`,
      `https://${web.hostname}.evil.example/version.json`,
      'not an address',
      '',
    ]) {
      const fetch = answering({ version: '9.0.0' });
      expect(await checkForUpdate({ url, current: '1.6.0', fetch }), url).toBeNull();
      expect(fetch, url).not.toHaveBeenCalled();
    }
    const fetch = answering({ version: '9.0.0' });
    expect(await checkForUpdate({ url: MANIFEST_URL, current: '', fetch })).toBeNull();
    expect(fetch).not.toHaveBeenCalled();
  });

  it.each([
    ['honours', true],
    ['ignores', false],
  ])('gives up after 6 seconds on a server that answers after 7, when its fetch %s the abort', async (_, honours) => {
    vi.useFakeTimers();
    let signal: AbortSignal | undefined;
    const fetch = vi.fn(
      (_url: string, init?: RequestInit) =>
        new Promise<Response>((resolve, reject) => {
          signal = init?.signal ?? undefined;
          if (honours) signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
          setTimeout(() => resolve(new Response(JSON.stringify({ version: '9.0.0' }))), 7_000);
        }),
    );
    let settled: unknown = 'pending';
    void checkForUpdate({ url: MANIFEST_URL, current: '1.6.0', fetch }).then((m) => (settled = m));
    await vi.advanceTimersByTimeAsync(5_999);
    expect(settled).toBe('pending');
    await vi.advanceTimersByTimeAsync(1);
    expect(settled).toBeNull();
    expect(signal?.aborted).toBe(true);
    await vi.advanceTimersByTimeAsync(2_000);
    expect(settled).toBeNull();
    expect(vi.getTimerCount()).toBe(0);
  });
});
