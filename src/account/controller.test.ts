import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { applyProfileOps, putProfile, type ProfileOp } from '../profiles/profileOps';
import { newProfile } from '../profiles/profiles';
import type { ProfileFields } from '../profiles/profileOps';
import { stubLocalStorage } from '../storage/testing/localStorage';
import { AccountController, MAX_STALLED_PAGES } from './controller';
import { ACCOUNT_MESSAGES } from './errors';
import { ACCOUNT_KEY } from './record';

/** The cursor each answer gives, given the cursor sent; every answer says more until `pages` have been sent. */
let cursorAfter: (since: number, page: number) => number;
let pages: number;
let sent: number[];
/** Whether each answer brings a record. */
let bringsRecords: boolean;

beforeEach(() => {
  sent = [];
  bringsRecords = true;
  stubLocalStorage({ [ACCOUNT_KEY]: JSON.stringify({ token: 'token-of-this-device', email: 'a@example.com', cursor: 0 }) });
  vi.stubGlobal('navigator', {});
  vi.stubGlobal('fetch', async (_url: string, init: { body: string }) => {
    const { since } = JSON.parse(init.body) as { since: number };
    sent.push(since);
    const n = sent.length;
    const record = { kind: 'profile', id: `p-${n}`, updatedAt: n, payload: { name: `P${n}`, lagnaSign: 0, moonSign: 0 } };
    const answer = { records: bringsRecords ? [record] : [], cursor: cursorAfter(since, n), more: n < pages, applied: 0 };
    return new Response(JSON.stringify(answer), { status: 200, headers: { 'content-type': 'application/json' } });
  });
});
afterEach(() => vi.unstubAllGlobals());

function controller() {
  let s: ProfileFields = { profiles: [], tombstones: [], activeProfile: null, recent: [], place: null };
  const c = new AccountController({
    doc: { getElementById: () => null } as unknown as Document,
    settings: () => s,
    storeMerge: (ops: readonly ProfileOp[]) => ((s = applyProfileOps(s, ops)), null),
    drawSettingsTab: () => undefined,
  });
  return { c, profiles: () => s.profiles?.length };
}

describe('paging through more', () => {
  it('follows every answer that moves the cursor, however many', async () => {
    pages = 150;
    cursorAfter = (since) => since + 10;
    const { c, profiles } = controller();
    expect(await c.runSync({ loud: true })).toBe('Synced — 0 sent, 150 received.');
    expect(profiles()).toBe(150);
  });

  it.each([
    ['the same cursor again', (since: number) => since],
    ['a cursor behind the one sent', (since: number) => Math.max(0, since - 5)],
  ])('stops after 20 answers in a row with %s, keeping what came; progress between resets the count', async (_, stuck) => {
    // Each tenth answer moves the cursor on: never 20 stalled in a row.
    pages = 95;
    cursorAfter = (since, n) => (n % 10 === 0 ? since + 10 : stuck(since));
    const moving = controller();
    expect(await moving.c.runSync({ loud: true })).toMatch(/^Synced/);
    expect(sent.length).toBe(95);

    sent = [];
    pages = Infinity;
    cursorAfter = (since, n) => (n === 1 ? since + 10 : stuck(since));
    const stalled = controller();
    await expect(stalled.c.runSync({ loud: true })).rejects.toThrow(ACCOUNT_MESSAGES.endless);
    expect(sent.length).toBe(1 + MAX_STALLED_PAGES);
    expect(stalled.profiles()).toBe(1 + MAX_STALLED_PAGES);
  });

  it('stops a service whose cursor moves on over empty pages without end', async () => {
    pages = Infinity;
    bringsRecords = false;
    cursorAfter = (since) => since + 10;
    await expect(controller().c.runSync({ loud: true })).rejects.toThrow(ACCOUNT_MESSAGES.endless);
    expect(sent.length).toBe(MAX_STALLED_PAGES);
  });
});

describe('Sync now', () => {
  it('asked while a sync ends, waits for it and makes an exchange of its own, which sends the change made meanwhile', async () => {
    pages = 1;
    cursorAfter = (since) => since + 10;
    const bodies: { records: { id: string }[] }[] = [];
    const answer = globalThis.fetch;
    vi.stubGlobal('fetch', (url: string, init: { body: string }) => (bodies.push(JSON.parse(init.body) as never), answer(url, init)));
    let s: ProfileFields = { profiles: [], tombstones: [], activeProfile: null, recent: [], place: null };
    let release = (): void => undefined;
    const stored = new Promise<void>((ok) => (release = ok));
    const c = new AccountController({
      doc: { getElementById: () => null } as unknown as Document,
      settings: () => s,
      // The background sync's answer is in; its write waits.
      storeMerge: async (ops: readonly ProfileOp[]) => (await stored, (s = applyProfileOps(s, ops)), null),
      drawSettingsTab: () => undefined,
    });
    const background = c.runSync();
    await vi.waitFor(() => expect(bodies.length).toBe(1));
    s = applyProfileOps(s, [putProfile(newProfile('Made meanwhile', 5))]);
    const now = c.runSync({ loud: true });
    release();
    await background;
    // (This service applies nothing it is sent: the message says so.)
    expect(await now).toMatch(/^Synced — 0 of 1 sent, 1 received\./);
    expect(bodies.map((b) => b.records.map((r) => r.id).length)).toEqual([0, 1]);
  });
});

describe('Sync now after a 401', () => {
  it('waiting for a sync that the service signed out, says the session expired', async () => {
    let answer: (() => void) | null = null;
    vi.stubGlobal(
      'fetch',
      () =>
        new Promise<Response>((ok) => {
          answer = () => ok(new Response('{}', { status: 401, headers: { 'content-type': 'application/json' } }));
        }),
    );
    const { c } = controller();
    const background = c.runSync().catch(() => undefined);
    await vi.waitFor(() => expect(answer).not.toBeNull());
    const now = c.runSync({ loud: true });
    answer!();
    await background;
    await expect(now).rejects.toThrow(ACCOUNT_MESSAGES.expired);
  });
});
