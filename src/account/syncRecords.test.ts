import { describe, expect, it } from 'vitest';
import { applyProfileOps, putProfile } from '../profiles/profileOps';
import type { Profile, Tombstone } from '../profiles/profiles';
import { seeded } from '../lib/seeded';
import { nextStamp, resetClockForTests, STAMP_BOUND } from '../storage/clock';
import {
  heldBack,
  MAX_ANSWER_RECORDS,
  MAX_CURSOR,
  mergeSyncRecords,
  readSyncAnswer,
  syncedAfter,
  sentAgain,
  syncOutbox,
  syncOps,
  withSyncMerge,
  type SyncRecord,
} from './syncRecords';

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
/** A value nested n levels deep. */
const deep = (n: number): unknown => {
  let v: unknown = 0;
  for (let i = 0; i < n; i++) v = { v };
  return v;
};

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
    ['an earlier deletion of a recorded one changes nothing', [], [tomb('a', 9)], [deletion('a', 3)], [], ['a@9'], false],
    [
      'a later deletion of a recorded one moves it on and last',
      [],
      [tomb('a', 3), tomb('b', 4)],
      [deletion('a', 9)],
      [],
      ['b@4', 'a@9'],
      true,
    ],
    ['so a profile between the two deletions stays deleted', [], [tomb('a', 3)], [deletion('a', 9), change('a', 5)], [], ['a@9'], true],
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
  const DAY = 86_400_000;
  cases.push(
    ['a deletion 90 days later prunes an older tombstone', [], [tomb('old', DAY)], [deletion('b', 91 * DAY)], [], ['b@7862400000'], true],
    ['one 89 days later keeps it', [], [tomb('old', DAY)], [deletion('b', 90 * DAY)], [], ['old@86400000', 'b@7776000000'], true],
    [
      'a later deletion of a recorded one prunes relative to its own time',
      [],
      [tomb('a', 909 * DAY), tomb('b', 911 * DAY), tomb('c', 910 * DAY), tomb('x', 1_000 * DAY - 5)],
      [deletion('x', 1_000 * DAY)],
      [],
      ['b@78710400000', 'x@86400000000'],
      true,
    ],
    [
      'an old deletion merged from elsewhere prunes only what is 90 days older than itself',
      [],
      [tomb('a', 909 * DAY), tomb('x', 1_000 * DAY)],
      [deletion('y', 900 * DAY)],
      [],
      ['a@78537600000', 'x@86400000000', 'y@77760000000'],
      true,
    ],
    [
      'a received deletion is pruned only by the later ones',
      [],
      [],
      [deletion('a', DAY), deletion('b', 92 * DAY), deletion('c', 2 * DAY)],
      [],
      ['b@7948800000', 'c@172800000'],
      true,
    ],
  );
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

  it('a received profile keeps the payload key order, and a "__proto__" key as a key, not as its prototype', () => {
    const payload = JSON.parse('{"__proto__":{"polluted":true},"name":"x","updatedAt":1,"lagnaSign":1,"moonSign":2}') as object;
    const [put] = syncOps([{ kind: 'profile', id: 'a', updatedAt: 5, payload } as SyncRecord]);
    const profile = (put as { profile: Profile }).profile;
    expect(Object.getPrototypeOf(profile)).toBe(Object.prototype);
    expect(Object.keys(profile)).toEqual(['__proto__', 'name', 'updatedAt', 'lagnaSign', 'moonSign', 'id']);
    expect(profile.updatedAt).toBe(5);
    expect(Object.keys(syncOps([change('b', 3)]).map((op) => (op as { profile: Profile }).profile)[0])).toEqual([
      'name',
      'lagnaSign',
      'moonSign',
      'id',
      'updatedAt',
    ]);
  });

  it('received as operations on the stored record, keeps it when nothing changes and moves the active profile off a removed one', () => {
    const s = { profiles: [prof('a', 1), prof('b', 1)], tombstones: [], activeProfile: 'a', recent: [], place: null };
    expect(applyProfileOps(s, syncOps([change('a', 1)]))).toBe(s);
    expect(applyProfileOps(s, syncOps([deletion('a', 2)])).activeProfile).toBe('b');
    expect(applyProfileOps({ ...s, profiles: [prof('a', 1)] }, syncOps([deletion('a', 2)])).activeProfile).toBeNull();
  });
});

describe('stamps past the bound', () => {
  const record = (lists: { profiles: Profile[]; tombstones: Tombstone[] }) => ({ ...lists, activeProfile: null, recent: [], place: null });

  it.each([1e16, 1e308])('a version or deletion at %d is kept as it came and beaten by an edit stamped over it', (huge) => {
    resetClockForTests();
    const edit = nextStamp([huge], Date.UTC(2026, 0, 1));
    expect(edit).toBe(STAMP_BOUND + 1);
    const held = [
      { profiles: [prof('a', huge, 'far')], tombstones: [] },
      { profiles: [], tombstones: [tomb('a', huge)] },
    ];
    for (const lists of held) {
      const page = applyProfileOps(record(lists), [putProfile(prof('a', edit, 'edited'))]);
      const merged = mergeSyncRecords(lists, [change('a', edit, 'edited')]);
      for (const out of [page, merged]) expect(out.profiles?.map((p) => `${p.name}@${p.updatedAt}`)).toEqual([`edited@${edit}`]);
    }
    // Received, the far version is stored as it came, and an edit at the bound itself does not beat it.
    const far = mergeSyncRecords({ profiles: [], tombstones: [] }, [change('a', huge, 'far')]);
    expect(far.profiles[0].updatedAt).toBe(huge);
    expect(mergeSyncRecords(far, [change('a', STAMP_BOUND, 'tie')]).changed).toBe(false);
    expect(syncOutbox({ profiles: [prof('a', edit)], tombstones: [tomb('a', huge)] }, {}).map((r) => r.id)).toEqual(['a']);
  });
});

describe('the one merge, over random states', () => {
  const DAY = 86_400_000;
  const IDS = ['a', 'b', 'c', 'd', 'e', 'f'];
  /**
   * A state a page can hold (each id listed once, no profile covered by its
   * own tombstone) and records received for it; times within the keeping
   * span unless `spread`, which also brings pruning and stamps past the bound.
   */
  function randomCase(random: () => number, spread: boolean) {
    const pick = <T>(list: readonly T[]): T => list[Math.floor(random() * list.length)];
    const time = (): number => {
      if (spread && random() < 0.05) return pick([1e16, 1e308, STAMP_BOUND]);
      return 1 + Math.floor(random() * (spread ? 400 * DAY : 12));
    };
    const profiles: Profile[] = [];
    const tombstones: Tombstone[] = [];
    for (const id of IDS) {
      const roll = random();
      const at = time();
      if (roll < 0.35) profiles.push(prof(id, at, `${id}-local`));
      else if (roll < 0.6) tombstones.push(tomb(id, at));
      else if (roll < 0.7 && at < 1e15) {
        // A deletion that lost to a later edit: both are kept.
        tombstones.push(tomb(id, at));
        profiles.push(prof(id, at + 1 + Math.floor(random() * 3), `${id}-back`));
      }
    }
    const received = Array.from({ length: Math.floor(random() * 8) }, (_, n) =>
      random() < 0.3 ? deletion(pick(IDS), time()) : change(pick(IDS), time(), `r${n}`),
    );
    return { lists: { profiles, tombstones }, received };
  }
  const pickId = (random: () => number): string => IDS[Math.floor(random() * IDS.length)];

  it('is what the page stores, for 5,000 states', () => {
    const random = seeded(20261216);
    for (let n = 0; n < 5_000; n++) {
      const { lists, received } = randomCase(random, true);
      const stored = { ...lists, activeProfile: lists.profiles[0]?.id ?? null, recent: [], place: null };
      const page = withSyncMerge(stored, received);
      const merged = mergeSyncRecords(lists, received);
      const why = `case ${n}: ${JSON.stringify({ lists, received })}`;
      expect({ profiles: merged.profiles, tombstones: merged.tombstones }, why).toEqual({
        profiles: page.profiles,
        tombstones: page.tombstones,
      });
      expect(merged.changed, why).toBe(page !== stored);
    }
  });

  it('finds each profile alike by a scan of the list (few operations) and by an index of it (many), duplicate ids included', () => {
    const random = seeded(99);
    // Picks of an id never listed change nothing, and make the operations many.
    const idle = Array.from({ length: 9 }, () => ({ op: 'pick', id: 'none' }) as const);
    for (let n = 0; n < 2_000; n++) {
      const { lists, received } = randomCase(random, true);
      const twice = lists.profiles.length > 0 && random() < 0.3 ? [prof(lists.profiles[0].id, 0, 'copy')] : [];
      const stored = { ...lists, profiles: [...lists.profiles, ...twice], activeProfile: null, recent: [], place: null };
      const ops = [...syncOps(received), ...(random() < 0.5 ? [{ op: 'pick', id: pickId(random) } as const] : [])];
      const few = applyProfileOps(stored, ops);
      const many = applyProfileOps(stored, [...ops, ...idle]);
      expect(many, `case ${n}: ${JSON.stringify({ stored, ops })}`).toEqual(few);
    }
  });

  it('keeps for each id the latest version unless a deletion at least as late covers it, and the latest deletion', () => {
    const random = seeded(7);
    for (let n = 0; n < 5_000; n++) {
      const { lists, received } = randomCase(random, false);
      const merged = mergeSyncRecords(lists, received);
      const why = `case ${n}: ${JSON.stringify({ lists, received })}`;
      const want = { profiles: [] as string[], tombstones: [] as string[] };
      for (const id of IDS) {
        const deletions = [...lists.tombstones.filter((t) => t.id === id).map((t) => t.deletedAt)];
        deletions.push(...received.filter((r) => r.id === id && r.deletedAt).map((r) => r.deletedAt!));
        const versions = [...lists.profiles.filter((p) => p.id === id).map((p) => ({ at: p.updatedAt!, name: p.name }))];
        versions.push(...received.filter((r) => r.id === id && r.payload).map((r) => ({ at: r.updatedAt, name: r.payload!.name })));
        const deleted = deletions.length ? Math.max(...deletions) : -Infinity;
        // The first of the latest versions: one at the same time as the one held does not replace it.
        const latest = versions.reduce<{ at: number; name: string } | null>((best, v) => (!best || v.at > best.at ? v : best), null);
        if (latest && latest.at > deleted) want.profiles.push(`${id}@${latest.at}:${latest.name}`);
        if (deletions.length) want.tombstones.push(`${id}@${deleted}`);
      }
      expect(merged.profiles.map((p) => `${p.id}@${p.updatedAt}:${p.name}`).sort(), why).toEqual(want.profiles);
      expect(merged.tombstones.map((t) => `${t.id}@${t.deletedAt}`).sort(), why).toEqual(want.tombstones);
    }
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

  it('settles a deletion that lost to a later edit elsewhere: it is not sent again', () => {
    const local = { profiles: [prof('a', 5)], tombstones: [tomb('x', 3)] };
    // Sent the deletion of x; the service answers with x edited after it.
    const sent = syncOutbox(local, {});
    expect(sent.map((r) => r.id)).toEqual(['a', 'x']);
    const received = [change('x', 7, 'kept')];
    const merged = mergeSyncRecords(local, received);
    expect(merged.profiles.map((p) => p.id)).toEqual(['a', 'x']);
    const synced = syncedAfter({}, [], received, merged);
    expect(syncOutbox(merged, synced).map((r) => r.id)).toEqual(['a']);
    expect(sentAgain(sent, merged, synced)).toBe(1);
  });

  it('syncedAfter forgets ids no longer listed', () => {
    expect(syncedAfter({ 'p:gone': 1, 'p:a': 1 }, [], [], { profiles: [prof('a', 1)], tombstones: [] })).toEqual({ 'p:a': 1 });
  });

  it('keeps back what another device could not read, untouched, and says why', () => {
    const bad = [
      prof('num', 1, 42 as unknown as string),
      prof('sign', 1, 'Sign', { lagnaSign: 12 }),
      prof('lat', 1, 'Lat', {
        birth: { date: null, time: null, lat: '16' as unknown as number, lon: 1, offsetMinutes: 0, tz: null, place: null },
      }),
      prof('when', 'soon' as unknown as number),
      prof('', 1),
    ];
    const held = { profiles: [prof('a', 5), ...bad], tombstones: [tomb('c', 4), tomb('x'.repeat(201), 4)] };
    const before = JSON.stringify(held);
    expect(syncOutbox(held, {}).map((r) => r.id)).toEqual(['a', 'c']);
    expect(heldBack(held)).toEqual({ profiles: ['name', 'sign', 'birth', 'time', 'id'], deletions: ['id'] });
    expect(heldBack(lists)).toEqual({ profiles: [], deletions: [] });
    expect(JSON.stringify(held)).toBe(before);
  });
});

describe('readSyncAnswer', () => {
  const birth = { date: '1990-03-05', time: '10:30', lat: 16.2, lon: 80.6, offsetMinutes: 330, tz: 'Asia/Kolkata', place: 'Tenali' };
  const NOW = Date.UTC(2026, 11, 16);
  const facts = { since: 100, sent: 2 };
  const answer = (over: Record<string, unknown> = {}) => ({ records: [], cursor: 200, more: false, applied: 2, ...over });

  // [case, record, taken, counted as unreadable]
  it.each([
    ['a profile change', change('a', 2, 'A', { birth }), 1, 0],
    ['a deletion', deletion('a', 2), 1, 0],
    ['no birth at all', change('a', 2, 'A', { birth: null }), 1, 0],
    ['a birth with no offset', change('a', 2, 'A', { birth: { ...birth, offsetMinutes: undefined } }), 1, 0],
    ['a birth with a null offset', change('a', 2, 'A', { birth: { ...birth, offsetMinutes: null } }), 1, 0],
    ['a birth with an offset that is text', change('a', 2, 'A', { birth: { ...birth, offsetMinutes: '330' } }), 0, 1],
    ['nested deeper than 32 levels', change('a', 2, 'A', { natal: {}, extra: deep(40) }), 0, 1],
    ['longer than 64 KB as JSON', change('a', 2, 'x'.repeat(70_000)), 0, 1],
    ['just inside both bounds', change('a', 2, 'x'.repeat(60_000), { extra: deep(28) }), 1, 0],
    ['another kind, from a later protocol, is left out', { ...change('a', 2), kind: 'note' }, 0, 0],
    ['a time that is not a number', { ...change('a', 2), updatedAt: 'soon' }, 0, 1],
    ['a deletion time that is not a number', { ...deletion('a', 2), deletedAt: '2' }, 0, 1],
    ['no id', { ...change('a', 2), id: 7 }, 0, 1],
    ['no payload and no deletion', { kind: 'profile', id: 'a', updatedAt: 1, payload: null }, 0, 1],
    ['a name that is not text', change('a', 2, 5 as unknown as string), 0, 1],
    ['a rashi out of range', change('a', 2, 'A', { lagnaSign: 12 }), 0, 1],
    ['a rashi that is not whole', change('a', 2, 'A', { moonSign: 1.5 }), 0, 1],
    ['birth details of the wrong types', change('a', 2, 'A', { birth: { ...birth, lat: '16.2' } }), 0, 1],
    ['birth details that are not an object', change('a', 2, 'A', { birth: 'yesterday' }), 0, 1],
    ['natal longitudes that are not numbers', change('a', 2, 'A', { natal: { sun: 'x' } }), 0, 1],
    ['a record that is not an object', 'profile a', 0, 1],
    ['a null entry', null, 0, 1],
  ])('a record: %s', (_, record, taken, unreadable) => {
    const out = readSyncAnswer(answer({ records: [record] }), facts);
    expect(typeof out === 'object' && [out.records.length, out.unreadable]).toEqual([taken, unreadable]);
  });

  it('reads a missing or null birth offset as 330', () => {
    for (const offsetMinutes of [undefined, null]) {
      const out = readSyncAnswer(answer({ records: [change('a', 2, 'A', { birth: { ...birth, offsetMinutes } })] }), facts);
      expect(typeof out === 'object' && out.records[0].payload?.birth?.offsetMinutes).toBe(330);
    }
  });

  it('skips each bad record on its own: the good ones around it are taken in order, with the cursor', () => {
    const records = [null, change('a', 2), { ...change('b', 2), id: undefined }, change('c', 3, 'C', { lagnaSign: -1 }), deletion('d', 4)];
    const out = readSyncAnswer(answer({ records, cursor: 300 }), facts);
    expect(typeof out === 'object' && { ids: out.records.map((r) => r.id), unreadable: out.unreadable, cursor: out.cursor }).toEqual({
      ids: ['a', 'd'],
      unreadable: 3,
      cursor: 300,
    });
  });

  it.each([
    ['not an object (an HTML page read as nothing)', undefined],
    ['a list', []],
    ['an empty object', {}],
    ['records that are not a list', answer({ records: { a: 1 } })],
    ['no cursor', answer({ cursor: undefined })],
    ['a cursor that is text', answer({ cursor: '200' })],
    ['a cursor past any plausible time', answer({ cursor: MAX_CURSOR + 1 })],
    ['more with only unreadable records and the same cursor', answer({ more: true, cursor: 100, records: [null] })],
    ['more that is not a boolean', answer({ more: 'yes' })],
    ['more with nothing new and the same cursor', answer({ more: true, cursor: 100 })],
    ['applied that is not a count', answer({ applied: 1.5 })],
    ['applied larger than what was sent', answer({ applied: 3 })],
    ['applied missing', answer({ applied: undefined })],
  ])('refuses an answer: %s', (_, raw) => {
    expect(readSyncAnswer(raw, facts)).toBe('unreadable');
  });

  it('keeps the larger cursor when the answer moves it backwards, and takes its records', () => {
    const out = readSyncAnswer(answer({ cursor: 99, records: [change('a', 2)] }), facts);
    expect(typeof out === 'object' && [out.cursor, out.records.length]).toEqual([100, 1]);
  });

  it('takes a cursor years ahead of this computer, whose clock may run behind the service', () => {
    const out = readSyncAnswer(answer({ cursor: NOW + 10 * 365 * 86_400_000 }), facts);
    expect(typeof out === 'object' && out.cursor).toBe(NOW + 10 * 365 * 86_400_000);
  });

  it('takes a well-formed answer, drops an id inside a payload, and refuses one with too many records', () => {
    const payload = { id: 'other', name: 'A', lagnaSign: 0, moonSign: 0 };
    expect(readSyncAnswer(answer({ records: [{ ...change('a', 3), payload }], cursor: 100, more: true, applied: 0 }), facts)).toEqual({
      records: [{ kind: 'profile', id: 'a', updatedAt: 3, payload: { name: 'A', lagnaSign: 0, moonSign: 0 } }],
      unreadable: 0,
      cursor: 100,
      more: true,
      applied: 0,
    });
    expect(readSyncAnswer(answer({ records: new Array(MAX_ANSWER_RECORDS + 1).fill(deletion('a', 1)) }), facts)).toBe('too_many');
  });
});
