import { describe, expect, it, vi } from 'vitest';
import { nextChanges, type Ingress, type NextChange } from '../engine';
import { memoryStorage } from '../storage/testing/memoryStorage';
import type { TableStore } from '../tabs/snapshot';
import { IngressCache, NextChangesCache } from './searches';
import { CHANGES_CACHE_KEY, isAreaReading, isOutlook, StoredReadings, type StoredChanges } from './storedReadings';
import { checksum } from './storedMonths';

const T0 = Date.UTC(2026, 11, 14, 4);
const DAY_MS = 86_400_000;

/** A store of one kind of table the way the page gives it to a cache. */
const storeOf = <T>(table: { read(k: string): T | null; write(k: string, v: T): void }): TableStore<T> => ({
  read: (k) => table.read(`x|${k}`),
  write: (k, v) => table.write(`x|${k}`, v),
});

describe('per-day tables stored across loads', () => {
  it('give the coming changes again from a later instant of the day, their days counted from it', () => {
    const store = memoryStorage();
    const readings = new StoredReadings(() => store);
    const list = nextChanges(new Date(T0));
    const compute = vi.fn(() => list);
    new NextChangesCache(compute, storeOf(readings.changes)).get(new Date(T0), T0);
    const later = new Date(T0 + 3_600_000);
    const again = new NextChangesCache(compute, storeOf(readings.changes)).get(later, T0 + 3_600_000);
    expect(compute).toHaveBeenCalledTimes(1);
    expect(again.map((c) => c.days)).toEqual(list.map((c) => (c.date.getTime() - later.getTime()) / DAY_MS));
    // once the first of them has happened, or from before the instant searched, they are searched again
    const first = list[0].date.getTime();
    new NextChangesCache(compute, storeOf(readings.changes)).get(new Date(first), first);
    new NextChangesCache(compute, storeOf(readings.changes)).get(new Date(T0 - 1), T0 - 1);
    expect(compute).toHaveBeenCalledTimes(3);
  });

  it('give a graha its stored ingress until it happens', () => {
    const store = memoryStorage();
    const readings = new StoredReadings(() => store);
    const exit = { type: 'ingress', graha: 'moon', date: new Date(T0 + 3_600_000), fromSign: 1, toSign: 2, retrograde: false };
    const compute = vi.fn(() => exit as Ingress);
    new IngressCache(compute, storeOf(readings.ingresses)).exitOf('moon', new Date(T0));
    expect(new IngressCache(compute, storeOf(readings.ingresses)).exitOf('moon', new Date(T0 + 3_599_999))).toEqual(exit);
    expect(compute).toHaveBeenCalledTimes(1);
    new IngressCache(compute, storeOf(readings.ingresses)).exitOf('moon', new Date(T0 + 3_600_000));
    new IngressCache(compute, storeOf(readings.ingresses)).exitOf('sun', new Date(T0));
    expect(compute).toHaveBeenCalledTimes(3);
  });

  it('drop an entry that is damaged or not of the kind asked for', () => {
    const store = memoryStorage();
    const readings = new StoredReadings(() => store);
    const list = nextChanges(new Date(T0));
    const put = (value: StoredChanges | Record<string, unknown>) => {
      const data = JSON.stringify(value);
      store.setItem(CHANGES_CACHE_KEY, JSON.stringify([{ key: 'k', data, sum: checksum(data) }]));
    };
    const change = list[0] as NextChange & Record<string, unknown>;
    const bad = [
      { fromMs: T0, list: [{ ...change, date: 'soon' }] },
      { fromMs: T0, list: [{ ...change, graha: 'pluto' }] },
      { fromMs: T0, list: [change, change] },
      { fromMs: 'then', list },
      { fromMs: T0, list: [{ ...change, days: undefined }] },
    ];
    for (const value of bad) {
      put(value);
      expect(readings.changes.read('k')).toBeNull();
      expect(store.getItem(CHANGES_CACHE_KEY)).toBeNull();
    }
    put({ fromMs: T0, list });
    expect(readings.changes.read('k')).toEqual({ fromMs: T0, list });
    // a changed text under the old checksum
    const [entry] = JSON.parse(store.getItem(CHANGES_CACHE_KEY)!) as { data: string }[];
    store.setItem(CHANGES_CACHE_KEY, JSON.stringify([{ ...entry, data: entry.data.replace(`"fromMs":${T0}`, `"fromMs":${T0 - 1}`) }]));
    expect(readings.changes.read('k')).toBeNull();
    expect(readings.clear()).toBe(false);
  });

  it('check the outlook bars and the area readings whole', () => {
    const byId = { work: 50, wealth: 50, home: 50, health: 50, bonds: 50, learning: 50 };
    const mark = { id: 'work', label: 'Work', score: 50 };
    const bar = { at: new Date(T0), unit: 'day', score: 50, byId, high: mark, low: mark };
    expect(isOutlook([bar])).toBe(true);
    for (const wrong of [
      { ...bar, unit: 'week' },
      { ...bar, byId: { ...byId, home: null } },
      { ...bar, high: { ...mark, id: 'fame' } },
    ]) {
      expect(isOutlook([bar, wrong])).toBe(false);
    }
    const area = {
      id: 'work',
      label: 'Work',
      of: '',
      houses: [10, 6],
      score: 50,
      band: 'mixed',
      seen: '',
      lean: '',
      lifts: ['sun'],
      holds: [],
    };
    const reading = { span: 'day', at: new Date(T0), areas: [area] };
    expect(isAreaReading(reading, 'x|areas|p|1|day|2026-12-14T09|123')).toBe(true);
    expect(isAreaReading(reading, 'x|areas|p|1|month|2026-12|123')).toBe(false);
    expect(isAreaReading({ ...reading, areas: [{ ...area, lifts: ['pluto'] }] }, 'x|areas|p|1|day|d|1')).toBe(false);
    expect(isAreaReading({ ...reading, areas: [{ ...area, changes: [{ key: 'sun', date: 'x', text: '' }] }] }, 'x|day|')).toBe(false);
  });
});
