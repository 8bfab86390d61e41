import { beforeAll, describe, expect, it, vi } from 'vitest';
import { calendarMonth, type CalendarMonth } from '../engine';
import { memoryStorage } from '../storage/testing/memoryStorage';
import { MonthCache } from './searches';
import { MONTHS_CACHE_KEY, MONTHS_STORED, StoredMonths, checksum, readMonth, storedMonthKey } from './storedMonths';
import { wholeMonthSteps } from '../engine/testing/monthSteps';

const DELHI = { lat: 28.6139, lon: 77.209 };
const key = (month = 11, place = DELHI, mode = 'equal', zone = 'Asia/Kolkata', code = '1.6.0') =>
  storedMonthKey(2026, month, place, mode, zone, code);

let december: CalendarMonth;
beforeAll(() => {
  december = calendarMonth(2026, 11, DELHI);
});

interface Stored {
  key: string;
  data: string;
  sum: number;
}
const storedList = (store: Storage): Stored[] => JSON.parse(store.getItem(MONTHS_CACHE_KEY) ?? '[]') as Stored[];
const keysOf = (store: Storage) => storedList(store).map((e) => e.key);

const setup = (limit = Infinity) => {
  const store = memoryStorage({}, limit);
  return { store, months: new StoredMonths(() => store) };
};

describe('months stored across loads', () => {
  it('give back the month as computed, Dates and all, under its key only', () => {
    const { months } = setup();
    months.write(key(), december);
    expect(months.read(key(), 2026, 11)).toEqual(december);
    const others = [
      key(10),
      key(11, { lat: 28.6139, lon: 77.3 }),
      key(11, DELHI, 'unequal'),
      key(11, DELHI, 'equal', 'UTC'),
      key(11, DELHI, 'equal', 'UTC', '1.7.0'),
    ];
    expect(new Set([key(), ...others]).size).toBe(6);
    for (const k of others) expect(months.read(k, 2026, 11)).toBeNull();
  });

  it('drop an entry that is damaged or not the month asked for, and read on without it', () => {
    const { store, months } = setup();
    months.write(key(), december);
    const [entry] = storedList(store);
    const flipped = entry.data.replace('"Ashtami"', '"Ashtamx"');
    const damaged = [
      { ...entry, data: flipped },
      { ...entry, data: entry.data.slice(0, -20), sum: checksum(entry.data.slice(0, -20)) },
      { ...entry, data: JSON.stringify({ ...december, month: 10 }), sum: checksum(JSON.stringify({ ...december, month: 10 })) },
      {
        ...entry,
        data: JSON.stringify({ ...december, days: december.days.slice(1) }),
        sum: checksum(JSON.stringify({ ...december, days: december.days.slice(1) })),
      },
    ];
    for (const bad of damaged) {
      store.setItem(MONTHS_CACHE_KEY, JSON.stringify([bad]));
      expect(months.read(key(), 2026, 11)).toBeNull();
      expect(store.getItem(MONTHS_CACHE_KEY)).toBeNull();
    }
    for (const text of ['not json', '{"key":1}', '[{"key":"x"}]']) {
      store.setItem(MONTHS_CACHE_KEY, text);
      expect(months.read(key(), 2026, 11)).toBeNull();
    }
    // a cell whose date is not its day, or a limb without its end
    const wrong = (day: Record<string, unknown>) => JSON.stringify({ ...december, days: [day, ...december.days.slice(1)] });
    expect(readMonth(wrong({ ...december.days[0], date: december.days[1].date }), 2026, 11)).toBeNull();
    expect(readMonth(wrong({ ...december.days[0], tithi: { ...december.days[0].tithi, endsAt: 'soon' } }), 2026, 11)).toBeNull();
  });

  it('keep a few months, the latest first, and give way to a full storage', () => {
    const { store, months } = setup();
    for (let m = 0; m < 5; m++) months.write(key(m), { ...december, month: m });
    expect(keysOf(store)).toEqual([key(4), key(3), key(2), key(1)].slice(0, MONTHS_STORED));
    // a month read is the last to go
    months.write(key(), december);
    for (let m = 0; m < 3; m++) months.write(key(m), { ...december, month: m });
    expect(months.read(key(), 2026, 11)).toEqual(december);
    months.write(key(5), { ...december, month: 5 });
    expect(keysOf(store)).toEqual([key(5), key(), key(2), key(1)]);
    store.failWrites = true;
    expect(() => months.write(key(5), december)).not.toThrow();
    expect(store.getItem(MONTHS_CACHE_KEY)).toBeNull();
    store.failWrites = false;
    // one month more than the room left: nothing stored, nothing thrown
    const small = setup(1000);
    small.months.write(key(), december);
    expect(small.store.getItem(MONTHS_CACHE_KEY)).toBeNull();
    expect(months.clear()).toBe(false);
    months.write(key(), december);
    expect([months.clear(), store.getItem(MONTHS_CACHE_KEY)]).toEqual([true, null]);
  });

  it('are read by the month cache before it computes one, and written once it has', () => {
    const read = vi.fn((year: number, month: number) => (month === 11 ? december : null));
    const write = vi.fn();
    const compute = vi.fn((year: number, month: number) => wholeMonthSteps({ ...december, year, month }));
    const cache = new MonthCache(compute, { read, write });
    expect(cache.get(new Date(2026, 11, 14), DELHI)).toBe(december);
    expect([compute.mock.calls.length, write.mock.calls.length]).toEqual([0, 0]);
    cache.prefetch(new Date(2026, 11, 14), DELHI);
    expect(compute).toHaveBeenCalledWith(2026, 10, DELHI);
    expect(write).toHaveBeenCalledWith(2026, 10, DELHI, expect.objectContaining({ month: 10 }));
    // kept in memory from then on
    cache.get(new Date(2026, 11, 20), DELHI);
    expect(read.mock.calls.length).toBe(2);
  });
});
