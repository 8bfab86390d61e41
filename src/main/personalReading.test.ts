import { describe, expect, it, vi } from 'vitest';
import { readingBasis } from '../analysis';
import { skySnapshot } from '../engine';
import { activeProfileOf, type Profile } from '../profiles/profiles';
import { BasisCache, personalReading } from './personalReading';

const NOW = new Date(Date.UTC(2026, 11, 15, 12));
const SKY = skySnapshot(NOW);
const profile = (over: Partial<Profile> | Record<string, unknown>): Profile => ({
  id: 'p-1',
  name: 'A',
  lagnaSign: 3,
  moonSign: 4,
  ...over,
});

describe('the reading of the Personal and Snapshot tabs', () => {
  it('is the active profile, else the first, else none', () => {
    const list = [profile({ id: 'a' }), profile({ id: 'b' })];
    expect(activeProfileOf({ profiles: list, activeProfile: 'b' })!.id).toBe('b');
    expect(activeProfileOf({ profiles: list, activeProfile: 'gone' })!.id).toBe('a');
    expect(activeProfileOf({ profiles: null, activeProfile: null })).toBeNull();
  });

  it('reads a profile, and falls back to the generic sky without one or when its stored chart is damaged', () => {
    const read = personalReading(profile({}), SKY, NOW);
    expect(read.generic).toBeNull();
    expect(read.reading!.lagna.sa).toBe('Karka');
    for (const p of [
      null,
      profile({ lagnaSign: '3' }),
      profile({ moonSign: undefined, birth: { date: 'x', time: null, lat: null, lon: null, offsetMinutes: 330, tz: null, place: null } }),
    ]) {
      const r = personalReading(p, SKY, NOW);
      expect(r.reading).toBeNull();
      expect(r.generic!.houses[0].rashi.sa).toBe('Mesha');
    }
  });

  it('logs a reading that fails and draws the generic sky', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const brokenSky = { ...SKY, grahas: { ...SKY.grahas, sun: undefined } } as never;
    const r = personalReading(profile({}), brokenSky, NOW);
    expect(r.reading).toBeNull();
    expect(error).toHaveBeenCalled();
    error.mockRestore();
  });

  it('keeps the birth chart of a profile until the profile changes, reading as a fresh basis does', () => {
    const compute = vi.fn(readingBasis);
    const cache = new BasisCache(compute);
    const birth = {
      date: '1990-05-17',
      time: '06:30',
      lat: 17.385,
      lon: 78.4867,
      offsetMinutes: 330,
      tz: 'Asia/Kolkata',
      place: 'Hyderabad',
    };
    const p = profile({ birth });
    const later = new Date(NOW.getTime() + 30_000);
    const kept = personalReading(p, skySnapshot(later), later, cache.get);
    personalReading({ ...p }, SKY, NOW, cache.get);
    // A rename, or the same chart under another id, is the same chart.
    personalReading({ ...p, id: 'p-2', name: 'Renamed', updatedAt: 9 }, SKY, NOW, cache.get);
    expect(compute).toHaveBeenCalledTimes(1);
    expect(kept.reading).toEqual(personalReading(p, skySnapshot(later), later).reading);
    personalReading(profile({ birth: { ...birth, time: '06:31' } }), SKY, NOW, cache.get);
    expect(compute).toHaveBeenCalledTimes(2);
  });
});
