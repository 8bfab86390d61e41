import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { MemoryStorage } from '../storage/testing/memoryStorage';
import { stubLocalStorage } from '../storage/testing/localStorage';
import type { Profile } from '../profiles/profiles';
import { ACCOUNT_KEY, readAccount } from './record';
import { syncProfiles } from './sync';
import { type SyncLists } from './syncRecords';
import { STAMP_BOUND } from '../storage/clock';

const DAY = 86_400_000;
const TOKEN = 'token-of-this-device';
const prof = (id: string, updatedAt: number, name = id): Profile => ({ id, name, lagnaSign: 1, moonSign: 2, updatedAt });

let store: MemoryStorage;
/** The bodies this device sent to /sync, in order. */
let sent: { since: number; records: { id: string }[] }[];
/** What the service answers next: the answer, given the request body. */
let answer: (body: { since: number; records: unknown[] }) => Record<string, unknown>;

const signIn = (over: Record<string, unknown> = {}) =>
  store.setItem(ACCOUNT_KEY, JSON.stringify({ token: TOKEN, email: 'a@example.com', since: 1, cursor: 0, ...over }));

beforeEach(() => {
  store = stubLocalStorage();
  sent = [];
  answer = (body) => ({ records: [], cursor: Date.now(), more: false, applied: body.records.length });
  vi.stubGlobal('navigator', {});
  vi.stubGlobal('fetch', async (_url: string, init: { body: string }) => {
    const body = JSON.parse(init.body) as { since: number; records: { id: string }[] };
    sent.push(body);
    return new Response(JSON.stringify(answer(body)), { status: 200, headers: { 'content-type': 'application/json' } });
  });
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('syncProfiles', () => {
  const lists: SyncLists = { profiles: [prof('a', 5, 'renamed')], tombstones: [] };

  it('counts what it sent as held only when the service applied all of it, or answered with it; else it all goes again', async () => {
    signIn();
    answer = () => ({ records: [], cursor: 1000, more: false, applied: 0 });
    expect(await syncProfiles(() => lists)).toMatchObject({ pushed: 0, sent: 1, resend: 1 });
    expect(readAccount()).toMatchObject({ cursor: 1000, synced: {} });
    answer = (body) => ({ records: [], cursor: 2000, more: false, applied: body.records.length });
    expect(await syncProfiles(() => lists)).toMatchObject({ pushed: 1, sent: 1, resend: 0 });
    await syncProfiles(() => lists);
    // A rename that loses to what the service holds: not applied, but answered with the winner.
    const renamed = { profiles: [prof('a', 6, 'older here')], tombstones: [] };
    const winner = { kind: 'profile', id: 'a', updatedAt: 7, payload: { name: 'newer there', lagnaSign: 1, moonSign: 2 } };
    answer = () => ({ records: [winner], cursor: 3000, more: false, applied: 0 });
    const r = await syncProfiles(() => renamed);
    expect(r).toMatchObject({ pushed: 0, sent: 1, resend: 0 });
    await syncProfiles(() => r);
    expect(sent.map((b) => b.records.map((x) => x.id))).toEqual([['a'], ['a'], [], ['a'], []]);
  });

  it('with this clock years behind the service, takes its cursor, and keeps a stored one that is ahead of the clock', async () => {
    const service = Date.now();
    vi.useFakeTimers({ now: service - 3 * 365 * DAY, toFake: ['Date'] });
    signIn({ cursor: service - 5000 });
    answer = () => ({
      records: [{ kind: 'profile', id: 'b', updatedAt: service, payload: { name: 'B', lagnaSign: 0, moonSign: 0 } }],
      cursor: service,
      more: false,
      applied: 1,
    });
    const r = await syncProfiles(() => lists);
    expect(sent[0].since).toBe(service - 5000);
    expect(r.profiles.map((p) => p.id)).toEqual(['a', 'b']);
    expect(readAccount()?.cursor).toBe(service);
  });

  it('asks for everything again only for a stored cursor past any plausible time', async () => {
    signIn({ cursor: STAMP_BOUND + 1 });
    await syncProfiles(() => lists);
    expect(sent[0].since).toBe(0);
  });

  it('moves the cursor on the sign-in as stored then: one made meanwhile in another window stays', async () => {
    signIn();
    answer = (body) => ({
      records: [{ kind: 'profile', id: 'b', updatedAt: 9, payload: { name: 'b', lagnaSign: 1, moonSign: 2 } }],
      cursor: Date.now(),
      more: false,
      applied: body.records.length,
    });
    // Another window signs in anew while this one stores what the answer brought.
    const theirs = { token: 'token-of-another-sign-in', email: 'b@example.com', since: 2, cursor: 0, synced: {} };
    const merge = () => (store.setItem(ACCOUNT_KEY, JSON.stringify(theirs)), true);
    expect((await syncProfiles(() => lists, merge)).skipped).toBe('replaced');
    expect(JSON.parse(store.getItem(ACCOUNT_KEY)!)).toEqual(theirs);
  });
});
