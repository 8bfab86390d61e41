import { describe, expect, it, vi } from 'vitest';
import type { CalendarMonth, NextChange } from '../engine';
import { MonthCache, NextChangesCache } from './caches';

const at = (y: number, m: number, d: number, h = 12, min = 0) => new Date(y, m, d, h, min, 0, 0);

describe('the frame caches', () => {
  it('reuse the coming changes for 15 minutes within one reading day', () => {
    const compute = vi.fn((t: Date): NextChange[] => [{ days: t.getTime() } as unknown as NextChange]);
    const cache = new NextChangesCache(compute);
    const t0 = at(2026, 2, 9, 10).getTime();
    const first = cache.get(new Date(t0), t0);
    expect(cache.get(new Date(t0 + 60_000), t0 + 900_000)).toBe(first);
    expect(cache.get(new Date(t0 + 60_000), t0 + 900_001)).not.toBe(first);
    expect(compute).toHaveBeenCalledTimes(2);
    cache.get(at(2026, 2, 10), t0 + 900_002);
    expect(compute).toHaveBeenCalledTimes(3);
    cache.clear();
    cache.get(at(2026, 2, 10), t0 + 900_003);
    expect(compute).toHaveBeenCalledTimes(4);
  });

  it('keep the month per year, month and place', () => {
    const compute = vi.fn((year: number, month: number) => ({ year, month }) as CalendarMonth);
    const cache = new MonthCache(compute);
    const here = { lat: 17.385, lon: 78.4867 };
    cache.get(at(2026, 0, 1), here);
    cache.get(at(2026, 0, 31, 23), here);
    expect(compute).toHaveBeenCalledTimes(1);
    expect(cache.get(at(2026, 1, 1), here)).toEqual({ year: 2026, month: 1 });
    cache.get(at(2026, 1, 2), { lat: 17.385, lon: 78.5 });
    expect(compute).toHaveBeenCalledTimes(3);
  });

  it('fill in the months beside the selected one, across a year, and drop those left behind', () => {
    const compute = vi.fn((year: number, month: number) => ({ year, month }) as CalendarMonth);
    const cache = new MonthCache(compute);
    const here = { lat: 17.385, lon: 78.4867 };
    cache.get(at(2026, 11, 31), here);
    while (cache.prefetch(at(2026, 11, 31), here));
    expect(compute.mock.calls.map(([y, m]) => `${y}-${m}`)).toEqual(['2026-11', '2026-10', '2027-0']);
    expect(cache.get(at(2027, 0, 1), here)).toEqual({ year: 2027, month: 0 });
    expect(cache.prefetch(at(2027, 0, 1), here)).toBe(true); // February 2027
    expect(compute).toHaveBeenCalledTimes(4);
    // November 2026 was dropped when January became the selected month
    cache.get(at(2026, 10, 30), here);
    expect(compute).toHaveBeenCalledTimes(5);
  });
});
