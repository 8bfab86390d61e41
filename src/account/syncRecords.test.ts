import { describe, expect, it } from 'vitest';
import type { Profile, Tombstone } from '../profiles/profiles';
import { mergeSyncRecords, readSyncRecords, syncedAfter, syncOutbox, withSyncMerge, type SyncRecord } from './syncRecords';

const prof = (id: string, updatedAt: number, name = id, extra: Partial<Profile> = {}): Profile => ({
  id,
  name,
  lagnaSign: 1,
  moonSign: 2,
  updatedAt,
  ...extra,
});
const change = (id: string, updatedAt: number, name = id, extra: Record<string, unknown> = {}): SyncRecord => ({
  kind: 'profile',
  id,
  updatedAt,
  payload: { name, lagnaSign: 1, moonSign: 2, ...extra },
});
const deletion = (id: string, at: number): SyncRecord => ({ kind: 'profile', id, updatedAt: at, deletedAt: at, payload: null });
const tomb = (id: string, deletedAt: number): Tombstone => ({ id, deletedAt });

describe('mergeSyncRecords', () => {
  // [case, local profiles, local tombstones, received, expected profiles (id@time:name), expected tombstones, changed]
  const cases: [string, Profile[], Tombstone[], SyncRecord[], string[], string[], boolean][] = [
    ['a new profile is appended', [prof('a', 5)], [], [change('b', 7)], ['a@5:a', 'b@7:b'], [], true],
    ['a newer copy replaces the local one', [prof('a', 5, 'old')], [], [change('a', 6, 'new')], ['a@6:new'], [], true],
    ['an older copy is ignored', [prof('a', 5, 'mine')], [], [change('a', 4, 'theirs')], ['a@5:mine'], [], false],
    ['a copy at the same time is ignored', [prof('a', 5, 'mine')], [], [change('a', 5, 'theirs')], ['a@5:mine'], [], false],
    ['a deletion later than the profile removes it', [prof('a', 5)], [], [deletion('a', 6)], [], ['a@6'], true],
    ['a deletion at exactly the profile time removes it', [prof('a', 5)], [], [deletion('a', 5)], [], ['a@5'], true],
    ['a deletion older than the profile keeps it and is recorded', [prof('a', 5)], [], [deletion('a', 4)], ['a@5:a'], ['a@4'], true],
    ['a deletion already recorded changes nothing', [], [tomb('a', 3)], [deletion('a', 9)], [], ['a@3'], false],
    ['a profile deleted here at the same time stays deleted', [], [tomb('a', 5)], [change('a', 5)], [], ['a@5'], false],
    ['a profile deleted here later stays deleted', [], [tomb('a', 6)], [change('a', 5)], [], ['a@6'], false],
    ['a profile changed after the local deletion comes back', [], [tomb('a', 5)], [change('a', 6)], ['a@6:a'], ['a@5'], true],
    ['records apply in order', [prof('a', 1)], [], [change('a', 3, 'three'), change('a', 2, 'two'), deletion('a', 3)], [], ['a@3'], true],
    [
      'a record of another kind or without an id is skipped',
      [],
      [],
      [{ ...change('x', 1), kind: 'note' } as unknown as SyncRecord, change('', 1)],
      [],
      [],
      false,
    ],
  ];
  it.each(cases)('%s', (_, profiles, tombstones, received, wantProfiles, wantTombs, changed) => {
    const before = JSON.stringify({ profiles, tombstones });
    const out = mergeSyncRecords({ profiles, tombstones }, received);
    expect(out.profiles.map((p) => `${p.id}@${p.updatedAt}:${p.name}`)).toEqual(wantProfiles);
    expect(out.tombstones.map((t) => `${t.id}@${t.deletedAt}`)).toEqual(wantTombs);
    expect(out.changed).toBe(changed);
    expect(JSON.stringify({ profiles, tombstones })).toBe(before);
  });

  it('a newer copy replaces the local one whole: fields the payload lacks are gone', () => {
    const local = prof('a', 1, 'a', {
      birth: { date: '1990-01-01', time: '10:00', lat: 1, lon: 2, offsetMinutes: 330, tz: null, place: null },
    });
    const out = mergeSyncRecords({ profiles: [local], tombstones: [] }, [change('a', 2)]);
    expect(out.profiles[0]).toEqual({ id: 'a', name: 'a', lagnaSign: 1, moonSign: 2, updatedAt: 2 });
  });

  it('withSyncMerge keeps the record when nothing changes and moves the active profile off a removed one', () => {
    const s = { profiles: [prof('a', 1), prof('b', 1)], tombstones: [], activeProfile: 'a', recent: [], place: null };
    expect(withSyncMerge(s, [change('a', 1)])).toBe(s);
    expect(withSyncMerge(s, [deletion('a', 2)]).activeProfile).toBe('b');
    expect(withSyncMerge({ ...s, profiles: [prof('a', 1)] }, [deletion('a', 2)]).activeProfile).toBeNull();
  });
});

describe('syncOutbox', () => {
  const lists = { profiles: [prof('a', 5), prof('b', 1)], tombstones: [tomb('c', 4)] };

  it('with nothing known sends every profile, then every deletion', () => {
    expect(syncOutbox(lists, {}).map((r) => `${r.id}:${r.deletedAt ?? 'p'}`)).toEqual(['a:p', 'b:p', 'c:4']);
    expect(syncOutbox(lists, {})[0]).toEqual({
      kind: 'profile',
      id: 'a',
      updatedAt: 5,
      payload: { name: 'a', lagnaSign: 1, moonSign: 2, updatedAt: 5 },
    });
  });

  it('sends what differs from the versions the service holds, whatever the clocks say', () => {
    // b was changed on a computer whose clock runs behind: its time went down, and it still goes.
    const synced = { 'p:a': 5, 'p:b': 9, 't:c': 4 };
    expect(syncOutbox(lists, synced).map((r) => r.id)).toEqual(['b']);
    expect(syncOutbox(lists, { ...synced, 'p:b': 1, 't:c': 3 }).map((r) => r.id)).toEqual(['c']);
    expect(syncOutbox(lists, { ...synced, 'p:b': 1, 't:c': 8 })).toEqual([]);
  });

  it('after an exchange, an edit made while it was in flight still differs', () => {
    const sent = syncOutbox(lists, {});
    const editedMeanwhile = { ...lists, profiles: [prof('a', 6, 'edited'), prof('b', 1)] };
    const received = [change('d', 3)];
    const merged = mergeSyncRecords(editedMeanwhile, received);
    const synced = syncedAfter({}, sent, received, merged);
    expect(synced).toEqual({ 'p:a': 5, 'p:b': 1, 't:c': 4, 'p:d': 3 });
    expect(syncOutbox(merged, synced).map((r) => r.id)).toEqual(['a']);
  });

  it('syncedAfter forgets ids no longer listed', () => {
    expect(syncedAfter({ 'p:gone': 1, 'p:a': 1 }, [], [], { profiles: [prof('a', 1)], tombstones: [] })).toEqual({ 'p:a': 1 });
  });
});

describe('readSyncRecords', () => {
  const birth = { date: '1990-03-05', time: '10:30', lat: 16.2, lon: 80.6, offsetMinutes: 330, tz: 'Asia/Kolkata', place: 'Tenali' };
  it.each([
    ['a profile change', change('a', 2, 'A', { birth }), 1],
    ['a deletion', deletion('a', 2), 1],
    ['a time that is not a number reads as 0', { ...change('a', 2), updatedAt: 'soon' }, 1],
    ['another kind', { ...change('a', 2), kind: 'note' }, 0],
    ['no id', { ...change('a', 2), id: 7 }, 0],
    ['no payload and no deletion', { kind: 'profile', id: 'a', updatedAt: 1, payload: null }, 0],
    ['a name that is not text', change('a', 2, 5 as unknown as string), 0],
    ['a rashi out of range', change('a', 2, 'A', { lagnaSign: 12 }), 0],
    ['a rashi that is not whole', change('a', 2, 'A', { moonSign: 1.5 }), 0],
    ['birth details of the wrong types', change('a', 2, 'A', { birth: { ...birth, lat: '16.2' } }), 0],
    ['birth details that are not an object', change('a', 2, 'A', { birth: 'yesterday' }), 0],
    ['natal longitudes that are not numbers', change('a', 2, 'A', { natal: { sun: 'x' } }), 0],
    ['no birth at all', change('a', 2, 'A', { birth: null }), 1],
  ])('%s', (_, record, kept) => {
    expect(readSyncRecords([record])).toHaveLength(kept);
  });

  it('answers none for an answer that is not a list, and drops an id inside the payload', () => {
    expect(readSyncRecords({ records: [] })).toEqual([]);
    const [r] = readSyncRecords([{ ...change('a', 3), payload: { id: 'other', name: 'A', lagnaSign: 0, moonSign: 0 } }]);
    expect(r.payload).toEqual({ name: 'A', lagnaSign: 0, moonSign: 0 });
    expect(readSyncRecords([{ kind: 'profile', id: 'a', updatedAt: 1, deletedAt: 1, payload: null }])[0].updatedAt).toBe(1);
    expect(
      readSyncRecords([{ kind: 'profile', id: 'a', updatedAt: 'x', payload: { name: 'A', lagnaSign: 0, moonSign: 0 } }])[0].updatedAt,
    ).toBe(0);
  });
});
