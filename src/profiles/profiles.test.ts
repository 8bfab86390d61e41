import { beforeEach, describe, expect, it } from 'vitest';
import { deletedOps, patchOps } from './actions';
import type { ProfileFields } from './profileOps';
import { withAdded, withDeleted, withPatch, withPick } from './testing/actions';
import { stampOrder } from '../storage/clock';
import { resetClockForTests } from '../storage/testing/clock';
import { applyTombstones, dropSampleProfiles, newProfile, newProfileId, type Profile } from './profiles';

const prof = (id: string, updatedAt?: number): Profile => ({ id, name: id, lagnaSign: 0, moonSign: 0, updatedAt });

describe('ids and new profiles', () => {
  it('writes the time in base 36 and 16 hex digits of a UUID', () => {
    const id = newProfileId(1_700_000_000_000, { randomUUID: () => '0123ABCD-4567-89ab-cdef-0123456789ab' });
    expect(id).toBe(`p-${(1_700_000_000_000).toString(36)}-0123abcd456789ab`);
    expect(newProfileId()).toMatch(/^p-[0-9a-z]+-[0-9a-f]{16}$/);
  });

  it('falls back to random bytes, then to two base-36 runs, without a UUID facility', () => {
    const draws = [0.5, 0.25];
    expect(newProfileId(36, {}, () => draws.shift()!)).toBe('p-10-i9'); // 0.5 = 0.i and 0.25 = 0.9 in base 36
    expect(newProfileId(36, null, Math.random)).toMatch(/^p-10-[0-9a-z]{1,16}$/);
    const bytes = { getRandomValues: (b: Uint8Array) => b.fill(0xab) };
    expect(newProfileId(36, bytes)).toBe('p-10-abababababababab');
  });

  it('a new profile has no birth data and is stamped with the given time', () => {
    expect(newProfile(undefined, 5)).toMatchObject({ name: 'New profile', lagnaSign: 0, moonSign: 0, natal: {}, updatedAt: 5 });
    expect(newProfile('Asha', 5)).not.toHaveProperty('birth');
  });
});

describe('tombstones', () => {
  it('a profile stays only when changed strictly after its deletion', () => {
    const list = [prof('same', 100), prof('later', 101), prof('none'), prof('other', 1)];
    const stones = [
      { id: 'same', deletedAt: 100 },
      { id: 'later', deletedAt: 100 },
      { id: 'none', deletedAt: 0 },
    ];
    expect(applyTombstones(list, stones).map((p) => p.id)).toEqual(['later', 'other']);
    expect(applyTombstones(list, [])).toBe(list);
  });

  it('drops sample profiles unless they carry a birth date', () => {
    const list = [prof('p-sample-1'), { ...prof('p-sample-3'), birth: { date: '1990-01-01' } as never }, prof('mine')];
    expect(dropSampleProfiles(list).map((p) => p.id)).toEqual(['p-sample-3', 'mine']);
    expect(dropSampleProfiles()).toEqual([]);
  });
});

describe('the profile actions as record changes', () => {
  // Each case is a new page: the stamp clock remembers no stamp of another.
  beforeEach(resetClockForTests);
  // a record with the profile fields and one more key, which every action keeps
  type Held = ProfileFields & { tab: string };
  const withProfiles = (ids: string[], extra: Partial<Held> = {}): Held => ({
    tab: 'journal',
    place: null,
    recent: [],
    tombstones: [],
    profiles: ids.map((id) => prof(id, 1)),
    activeProfile: ids[0] ?? null,
    ...extra,
  });

  it('pick moves the id to the front of recent, keeps 8, ignores unknown ids', () => {
    const ids = Array.from({ length: 9 }, (_, i) => `p${i}`);
    let s = withProfiles(ids);
    for (const id of ids) s = withPick(s, id);
    expect(s.recent).toEqual(['p8', 'p7', 'p6', 'p5', 'p4', 'p3', 'p2', 'p1']);
    s = withPick(s, 'p8');
    expect(s.recent.slice(0, 2)).toEqual(['p8', 'p7']);
    expect(s.recent).toHaveLength(8);
    expect(withPick(s, 'nobody')).toBe(s);
  });

  it('patch stamps the profile and never changes its id', () => {
    const s = withPatch(withProfiles(['a', 'b']), 'b', { name: 'Bee', id: 'zzz' }, 77);
    expect(s.profiles?.[1]).toMatchObject({ id: 'b', name: 'Bee', updatedAt: 77 });
    expect(s.profiles?.[0].updatedAt).toBe(1);
  });

  it('a change on a clock behind the copy it changes is still later than that copy', () => {
    // The profile came from a computer whose clock is ahead: updatedAt 1000, our clock reads 400.
    const s = withProfiles(['a', 'b']);
    const ahead = { ...s, profiles: s.profiles!.map((p) => ({ ...p, updatedAt: 1000 })) };
    expect(withPatch(ahead, 'a', { name: 'A' }, 400).profiles?.[0].updatedAt).toBe(1001);
    // and later than the edit stamped just before it
    expect(withDeleted(ahead, 'a', 400).tombstones).toEqual([{ id: 'a', deletedAt: 1002 }]);
  });

  it.each([1e16, 1e308])('a change of a profile a synced record stamped %s orders later than that copy', (far) => {
    const s = withProfiles(['a', 'b']);
    const synced = { ...s, profiles: s.profiles!.map((p) => ({ ...p, updatedAt: far })) };
    const edit = patchOps(synced, 'a', { name: 'A' }, 400)[0] as { profile: Profile };
    const gone = deletedOps(synced, 'a', 400)[0] as { at: number };
    for (const t of [edit.profile.updatedAt, gone.at]) {
      expect(Number.isSafeInteger(t)).toBe(true);
      expect(stampOrder(t)).toBeGreaterThan(stampOrder(far));
    }
  });

  it('add appends, activates and puts the id first in recent', () => {
    const s = withAdded(withProfiles(['a'], { recent: ['a'] }), prof('n', 2));
    expect(s.profiles?.map((p) => p.id)).toEqual(['a', 'n']);
    expect(s.activeProfile).toBe('n');
    expect(s.recent).toEqual(['n', 'a']);
    expect(s.tab).toBe('journal');
  });

  it('delete needs two profiles, records a tombstone and re-picks the active one', () => {
    const one = withProfiles(['a']);
    expect(withDeleted(one, 'a', 5)).toBe(one);
    const s = withDeleted(withProfiles(['a', 'b'], { recent: ['a', 'b'] }), 'a', 5);
    expect(s.profiles?.map((p) => p.id)).toEqual(['b']);
    expect(s.activeProfile).toBe('b');
    expect(s.tombstones).toEqual([{ id: 'a', deletedAt: 5 }]);
    expect(s.recent).toEqual(['a', 'b']);
    expect(withDeleted(withProfiles(['a', 'b', 'c'], { activeProfile: 'c' }), 'a', 5).activeProfile).toBe('c');
  });
});
