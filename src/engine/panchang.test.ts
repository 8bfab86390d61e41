import { describe, expect, it } from 'vitest';
import { newMoonAfter } from './lunarMonth';
import { karanaAt, moonSunElongation, nakshatraAt, panchangAt, tithiAt, varaOf, yogaAt } from './panchang';
import { findForward } from './search';
import { localDateAt } from './localDate';

const T = new Date(Date.UTC(2026, 11, 14, 12));
const near = (a: Date | null, b: Date | null, ms = 2) => {
  expect(a).not.toBeNull();
  expect(Math.abs(a!.getTime() - b!.getTime())).toBeLessThanOrEqual(ms);
};

/** The instant the elongation reaches deg after T. */
const atElongation = (deg: number) => findForward(moonSunElongation, deg, T, 2, 40)!;

describe('limb boundaries', () => {
  it.each([
    ['tithi', tithiAt],
    ['karana', karanaAt],
    ['yoga', yogaAt],
    ['nakshatra', nakshatraAt],
  ] as const)('a %s begins where the previous one ends', (_name, limbAt) => {
    const now = limbAt(T);
    const next = limbAt(new Date(now.endsAt!.getTime() + 1));
    expect(next.index).toBe((now.index + 1) % now.count);
    near(next.startedAt, now.endsAt);
    const before = limbAt(new Date(now.endsAt!.getTime() - 2));
    expect(before.index).toBe(now.index);
    near(before.endsAt, now.endsAt);
    expect(now.startedAt!.getTime()).toBeLessThanOrEqual(T.getTime());
    expect(now.into).toBeGreaterThanOrEqual(0);
    expect(now.into).toBeLessThan(now.span);
  });
});

describe('names at the new moon', () => {
  const nm = newMoonAfter(T)!;
  it('turns Amavasya (30) and Naga into Pratipada and Kimstughna', () => {
    const before = panchangAt(new Date(nm.getTime() - 60000));
    const after = panchangAt(new Date(nm.getTime() + 60000));
    expect([before.tithi.num, before.tithi.name, before.tithi.paksha, before.tithi.withinPaksha]).toEqual([30, 'Amavasya', 'Krishna', 15]);
    expect([before.karana.num, before.karana.name, before.karana.fixed]).toEqual([60, 'Naga', true]);
    expect([after.tithi.num, after.tithi.name, after.tithi.paksha]).toEqual([1, 'Pratipada', 'Shukla']);
    expect([after.karana.num, after.karana.name, after.karana.fixed]).toEqual([1, 'Kimstughna', true]);
    near(after.tithi.startedAt, nm);
    near(before.tithi.endsAt, nm);
  });

  it.each([
    [183, 'tithi', 16, 'Pratipada'],
    [177, 'tithi', 15, 'Purnima'],
    [9, 'karana', 2, 'Bava'],
    [339, 'karana', 57, 'Vishti'],
    [345, 'karana', 58, 'Shakuni'],
    [351, 'karana', 59, 'Chatushpada'],
    [51, 'karana', 9, 'Bava'],
  ] as const)('at elongation %d° the %s is %d %s', (deg, limb, num, name) => {
    const t = atElongation(deg);
    const l = limb === 'tithi' ? tithiAt(t) : karanaAt(t);
    expect([l.num, l.name]).toEqual([num, name]);
  });

  it('gives the nakshatra its pada and lord', () => {
    const n = nakshatraAt(T);
    expect(n.pada).toBe(Math.floor(n.into / (n.span / 4)) + 1);
    expect(n.num).toBe(n.index + 1);
    expect(typeof n.lord).toBe('string');
  });
});

describe('vara', () => {
  it('is the weekday of the computer zone, taken from the vara instant', () => {
    const mondayEarly = localDateAt(2026, 11, 14, 0); // Monday 00:00 local
    expect(varaOf(mondayEarly)).toEqual({ index: 1, sa: 'Somavara', en: 'Monday', lord: 'moon' });
    expect(varaOf(new Date(mondayEarly.getTime() - 1)).en).toBe('Sunday');
    const p = panchangAt(mondayEarly, localDateAt(2026, 11, 13, 7));
    expect(p.vara.en).toBe('Sunday');
  });
});
