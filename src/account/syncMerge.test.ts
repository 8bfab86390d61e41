import { describe, expect, it } from 'vitest';
import { seeded } from '../lib/seeded';
import { applyProfileOps, putProfile } from '../profiles/profileOps';
import type { Profile, Tombstone } from '../profiles/profiles';
import { nextStamp, STAMP_BOUND, STAMP_CEILING } from '../storage/clock';
import { resetClockForTests } from '../storage/testing/clock';
import { mergeSyncRecords } from './syncMerge';
import { syncListsOf, syncOutbox, type SyncRecord } from './syncRecords';
import { change, deletion, prof, tomb } from './testing/records';

const empty = { profiles: [], tombstones: [] };

describe('mergeSyncRecords', () => {
  // [case, local profiles, local tombstones, received, expected profiles (id@time:name), expected tombstones, changed]
  const cases: [string, Profile[], Tombstone[], SyncRecord[], string[], string[], boolean][] = [
    ['a new profile is appended', [prof('a', 5)], [], [change('b', 7)], ['a@5:a', 'b@7:b'], [], true],
    ['a newer copy replaces the local one', [prof('a', 5, 'old')], [], [change('a', 6, 'new')], ['a@6:new'], [], true],
    ['an older copy is ignored', [prof('a', 5, 'mine')], [], [change('a', 4, 'theirs')], ['a@5:mine'], [], false],
    ['the same copy at the same time changes nothing', [prof('a', 5, 'same')], [], [change('a', 5, 'same')], ['a@5:same'], [], false],
    // Two edits of one version on two computers meet on one stamp: the content that reads later wins everywhere.
    [
      'a different copy at the same time that reads later wins',
      [prof('a', 5, 'mine')],
      [],
      [change('a', 5, 'theirs')],
      ['a@5:theirs'],
      [],
      true,
    ],
    [
      'a different copy at the same time that reads earlier is ignored',
      [prof('a', 5, 'yours')],
      [],
      [change('a', 5, 'theirs')],
      ['a@5:yours'],
      [],
      false,
    ],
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
    const [profile] = mergeSyncRecords(empty, [{ kind: 'profile', id: 'a', updatedAt: 5, payload } as SyncRecord]).profiles;
    expect(Object.getPrototypeOf(profile)).toBe(Object.prototype);
    expect(Object.keys(profile)).toEqual(['__proto__', 'name', 'updatedAt', 'lagnaSign', 'moonSign', 'id']);
    expect(profile.updatedAt).toBe(5);
    expect(Object.keys(mergeSyncRecords(empty, [change('b', 3)]).profiles[0])).toEqual([
      'name',
      'lagnaSign',
      'moonSign',
      'id',
      'updatedAt',
    ]);
  });

  it('its decision, stored on the record, keeps it when nothing changes and moves the active profile off a removed one', () => {
    const s = { profiles: [prof('a', 1), prof('b', 1)], tombstones: [], activeProfile: 'a', recent: [], place: null };
    const store = (on: typeof s, received: SyncRecord[]) => applyProfileOps(on, mergeSyncRecords(syncListsOf(on), received).ops);
    expect(store(s, [change('a', 1)])).toBe(s);
    expect(store(s, [deletion('a', 2)]).activeProfile).toBe('b');
    expect(store({ ...s, profiles: [prof('a', 1)] }, [deletion('a', 2)]).activeProfile).toBeNull();
  });

  it('decides only what it received: the versions that stand, each as one operation, in the order received', () => {
    const lists = { profiles: [prof('a', 5, 'mine'), prof('b', 5)], tombstones: [tomb('c', 9)] };
    const received = [change('a', 4, 'older'), change('b', 5), deletion('c', 3), deletion('d', 2), change('a', 6, 'newer'), change('e', 1)];
    const ops = mergeSyncRecords(lists, received).ops;
    // b at its own version stands and is stored too: an earlier merge may have brought it into memory unstored.
    expect(
      ops.map((op) =>
        op.op === 'put' ? `put ${op.profile.id}@${op.profile.updatedAt}` : op.op === 'remove' ? `remove ${op.id}@${op.at}` : op.op,
      ),
    ).toEqual(['put b@5', 'remove d@2', 'put a@6', 'put e@1']);
  });
});

describe('stamps past the bound', () => {
  const record = (lists: { profiles: Profile[]; tombstones: Tombstone[] }) => ({ ...lists, activeProfile: null, recent: [], place: null });

  it.each([1e16, 1e308, STAMP_CEILING])('a version or deletion at %d is kept as it came and beaten by any sound one', (huge) => {
    resetClockForTests();
    const edit = nextStamp([huge], Date.UTC(2026, 0, 1));
    expect(edit).toBe(Date.UTC(2026, 0, 1));
    const held = [
      { profiles: [prof('a', huge, 'far')], tombstones: [] },
      { profiles: [], tombstones: [tomb('a', huge)] },
    ];
    for (const lists of held) {
      const page = applyProfileOps(record(lists), [putProfile(prof('a', edit, 'edited'))]);
      const merged = mergeSyncRecords(lists, [change('a', edit, 'edited')]);
      for (const out of [page, merged]) expect(out.profiles?.map((p) => `${p.name}@${p.updatedAt}`)).toEqual([`edited@${edit}`]);
    }
    // Received, the far version is stored as it came, and gives way to a sound one, however old.
    const far = mergeSyncRecords({ profiles: [], tombstones: [] }, [change('a', huge, 'far')]);
    expect(far.profiles[0].updatedAt).toBe(huge);
    expect(mergeSyncRecords(far, [change('a', 1, 'old')]).profiles[0].name).toBe('old');
    expect(mergeSyncRecords({ profiles: [prof('a', 1, 'old')], tombstones: [] }, [change('a', huge, 'far')]).changed).toBe(false);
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

  it('is what the page stores, once or twice, and on a record that missed an earlier merge of the same, for 5,000 states', () => {
    const random = seeded(20261216);
    const listsOf = (s: { profiles: Profile[] | null; tombstones: Tombstone[] }) => ({ profiles: s.profiles, tombstones: s.tombstones });
    for (let n = 0; n < 5_000; n++) {
      const { lists, received } = randomCase(random, true);
      const stored = { ...lists, activeProfile: lists.profiles[0]?.id ?? null, recent: [], place: null };
      const merged = mergeSyncRecords(lists, received);
      const page = applyProfileOps(stored, merged.ops);
      const why = `case ${n}: ${JSON.stringify({ lists, received })}`;
      expect(listsOf(page), why).toEqual({ profiles: merged.profiles, tombstones: merged.tombstones });
      expect(merged.changed, why).toBe(page !== stored);
      // (A deletion pruned by a later one in the batch may be recorded again: pruning waits for the next deletion.)
      expect(applyProfileOps(page, merged.ops).profiles, why).toEqual(page.profiles);
      // The same batch again, merged into memory that holds the first merge while storage does not (in list order or not; the 90-day pruning may differ).
      const again = applyProfileOps(stored, mergeSyncRecords(merged, received).ops);
      const sorted = (s: { profiles: Profile[] | null }) => [...(s.profiles ?? [])].sort((x, y) => (x.id < y.id ? -1 : 1));
      expect(sorted(again), why).toEqual(sorted(page));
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
      const ops = [...mergeSyncRecords(lists, received).ops, ...(random() < 0.5 ? [{ op: 'pick', id: pickId(random) } as const] : [])];
      const few = applyProfileOps(stored, ops);
      const many = applyProfileOps(stored, [...ops, ...idle]);
      expect(many, `case ${n}: ${JSON.stringify({ stored, ops })}`).toEqual(few);
    }
  });

  it('keeps for each id the latest version (by content at one time) unless a deletion at least as late covers it, and the latest deletion', () => {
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
        // The latest version; of two at one time, the one whose content (here: its name) reads later.
        const later = (v: { at: number; name: string }, best: { at: number; name: string }) =>
          v.at > best.at || (v.at === best.at && v.name > best.name);
        const latest = versions.reduce<{ at: number; name: string } | null>((best, v) => (!best || later(v, best) ? v : best), null);
        if (latest && latest.at > deleted) want.profiles.push(`${id}@${latest.at}:${latest.name}`);
        if (deletions.length) want.tombstones.push(`${id}@${deleted}`);
      }
      expect(merged.profiles.map((p) => `${p.id}@${p.updatedAt}:${p.name}`).sort(), why).toEqual(want.profiles);
      expect(merged.tombstones.map((t) => `${t.id}@${t.deletedAt}`).sort(), why).toEqual(want.tombstones);
    }
  });
});
