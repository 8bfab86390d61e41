import { describe, expect, it, vi } from 'vitest';
import { calendarMonth, dayTimes, nextIngress, panchangAt, type CalendarMonth, type Ingress, type NextChange } from '../engine';
import { DayCache, IngressCache, MonthCache, NextChangesCache, PanchangCache } from './searches';
import { wholeMonthSteps } from '../engine/testing/monthSteps';

const at = (y: number, m: number, d: number, h = 12, min = 0) => new Date(y, m, d, h, min, 0, 0);

const HOUR = 3_600_000;
const ms = (d: Date | null | undefined) => d?.getTime() ?? null;

describe('the frame caches', () => {
  it.each([
    ['Hyderabad over two days', { lat: 17.385, lon: 78.4867 }, Date.UTC(2026, 2, 9), 48, 0.5, 2, 3],
    // a sunrise more than a day before the instant: the day search finds a later one
    ['66° N at midsummer', { lat: 66, lon: 20 }, Date.UTC(2026, 5, 28), 72, 1, 2, 72],
  ])(
    'give the Vedic day as a fresh search does: %s',
    (_, place, from, hours, step, minCalls, maxCalls) => {
      const compute = vi.fn(dayTimes);
      const cache = new DayCache(compute);
      for (let h = 0; h < hours; h += step) {
        const t = new Date(from + h * HOUR);
        const kept = cache.get(t, place, 'unequal');
        const fresh = dayTimes(t, place, 'unequal');
        expect(ms(kept.day.sunrise)).toBeCloseTo(ms(fresh.day.sunrise)!, -3);
        expect(ms(kept.day.nextSunrise)).toBeCloseTo(ms(fresh.day.nextSunrise)!, -3);
        expect([kept.hora?.lord, kept.chogh?.name, kept.activeKaal?.key, kept.isDaytime]).toEqual([
          fresh.hora?.lord,
          fresh.chogh?.name,
          fresh.activeKaal?.key,
          fresh.isDaytime,
        ]);
      }
      expect(compute.mock.calls.length).toBeGreaterThanOrEqual(minCalls);
      expect(compute.mock.calls.length).toBeLessThanOrEqual(maxCalls);
      // another reckoning or place is another day
      const t = new Date(from);
      expect(cache.get(t, place, 'equal').horas).toEqual(dayTimes(t, place, 'equal').horas);
      expect(cache.get(t, { lat: 28.61, lon: 77.21 }, 'equal').day.sunrise).toEqual(dayTimes(t, { lat: 28.61, lon: 77.21 }).day.sunrise);
      // each fresh day found before it began searches back for the sunrise before it
    },
    30_000,
  );

  it('give the panchang as a fresh search does, searching again only when a limb changes', () => {
    const compute = vi.fn(panchangAt);
    const cache = new PanchangCache(compute);
    const from = Date.UTC(2026, 11, 14, 4);
    let changes = 0;
    let last = '';
    for (let m = 0; m < 3 * 24 * 60; m += 10) {
      const t = new Date(from + m * 60_000);
      const rise = new Date(from + Math.floor(m / 1440) * 86_400_000);
      const kept = cache.get(t, rise);
      const fresh = panchangAt(t, rise);
      for (const k of ['tithi', 'nakshatra', 'yoga', 'karana'] as const) {
        expect([kept[k].index, kept[k].value, kept[k].into]).toEqual([fresh[k].index, fresh[k].value, fresh[k].into]);
        expect(ms(kept[k].endsAt)).toBeCloseTo(ms(fresh[k].endsAt)!, -3);
      }
      expect([kept.nakshatra.pada, kept.vara]).toEqual([fresh.nakshatra.pada, fresh.vara]);
      const limbs = `${fresh.tithi.index} ${fresh.nakshatra.index} ${fresh.yoga.index} ${fresh.karana.index}`;
      if (limbs !== last) changes++;
      last = limbs;
    }
    expect(compute).toHaveBeenCalledTimes(changes);
  });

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
    const compute = vi.fn((year: number, month: number) => wholeMonthSteps({ year, month } as CalendarMonth));
    const cache = new MonthCache(compute);
    const here = { lat: 17.385, lon: 78.4867 };
    cache.get(at(2026, 0, 1), here);
    cache.get(at(2026, 0, 31, 23), here);
    expect(compute).toHaveBeenCalledTimes(1);
    expect(cache.get(at(2026, 1, 1), here)).toEqual({ year: 2026, month: 1 });
    cache.get(at(2026, 1, 2), { lat: 17.385, lon: 78.5 });
    expect(compute).toHaveBeenCalledTimes(3);
  });

  it('compute a month first through the selected day, then the rest as the whole month would be, stored once whole', () => {
    const here = { lat: 28.6139, lon: 77.209 };
    const write = vi.fn();
    const cache = new MonthCache(undefined, { read: () => null, write });
    const first = cache.get(at(2026, 11, 14), here);
    expect([first.days.length, cache.pending(at(2026, 11, 1), here), write.mock.calls.length]).toEqual([14, true, 0]);
    expect(cache.get(at(2026, 11, 14, 18), here)).toBe(first);
    expect(cache.get(at(2026, 11, 16), here).days).toHaveLength(16);
    expect(cache.finish(at(2026, 11, 16), here)).toBe(true);
    const whole = cache.get(at(2026, 11, 16), here);
    expect(whole).toEqual(calendarMonth(2026, 11, here));
    expect(write).toHaveBeenCalledExactlyOnceWith(2026, 11, here, whole);
    expect([cache.pending(at(2026, 11, 16), here), cache.finish(at(2026, 11, 16), here)]).toEqual([false, false]);
  });

  it('fill in the months beside the selected one, across a year, and drop those left behind', () => {
    const compute = vi.fn((year: number, month: number) => wholeMonthSteps({ year, month } as CalendarMonth));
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
