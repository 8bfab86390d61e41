import { describe, expect, it, vi } from 'vitest';
import { nextIngress, type CalendarMonth, type Ingress, type NextChange } from '../engine';
import { IngressCache, MonthCache, NextChangesCache } from './caches';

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

  it('give a graha its ingress again from the instant searched until it happens, never before or after', () => {
    const t0 = at(2026, 11, 14, 9).getTime();
    const compute = vi.fn((graha: string, t: Date) => ({ graha, date: new Date(t.getTime() + 3_600_000) }) as unknown as Ingress);
    const cache = new IngressCache(compute);
    const first = cache.exitOf('moon', new Date(t0));
    expect(cache.exitOf('moon', new Date(t0 + 3_599_999))).toBe(first);
    expect(compute).toHaveBeenCalledTimes(1);
    for (const t of [t0 - 1, t0 + 3_600_000]) cache.exitOf('moon', new Date(t));
    cache.exitOf('sun', new Date(t0));
    expect(compute).toHaveBeenCalledTimes(4);
    cache.clear();
    cache.exitOf('sun', new Date(t0));
    expect(compute).toHaveBeenCalledTimes(5);
    // over a day of live renders the answers are those of a fresh search
    const real = new IngressCache();
    for (let t = t0; t < t0 + 86_400_000; t += 3 * 3_600_000) {
      expect(real.exitOf('moon', new Date(t))?.date.getTime()).toBeCloseTo(nextIngress('moon', new Date(t))!.date.getTime(), -2);
    }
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
