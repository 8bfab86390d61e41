import { describe, expect, it } from 'vitest';
import { MS_PER_DAY } from './angles';
import { dashaLife, dashaYearsToMs, mahadashas, runningDasha, subPeriods, VIMSHOTTARI, type DashaPeriod } from './dasha';

const birth = new Date(Date.UTC(1990, 4, 17, 3, 12));
const years = (p: DashaPeriod) => (p.end.getTime() - p.start.getTime()) / dashaYearsToMs(1);
const ms = (d: Date) => d.getTime();

describe('mahadashas', () => {
  it.each([
    ['Moon at 0° (start of Ashwini): full ketu', 0, 'ketu', 7],
    ['Moon at 6°40′ (half of Ashwini): half a ketu', 20 / 3, 'ketu', 3.5],
    ['Moon at the start of Bharani: full venus', 360 / 27, 'venus', 20],
    ['Moon at 125°, in Magha: ketu again, 5/8 of it left', 125, 'ketu', 7 * 0.625],
    ['Moon three quarters into Revati: quarter of mercury', 360 - 360 / 27 / 4, 'mercury', 17 / 4],
    ['a longitude above 360 is reduced first', 360 + 20 / 3, 'ketu', 3.5],
  ])('%s', (_name, moonLon, lord, balanceYears) => {
    const first = mahadashas(birth, moonLon).periods[0];
    expect(first.lord).toBe(lord);
    expect(ms(first.start)).toBe(ms(birth));
    expect(years(first)).toBeCloseTo(balanceYears, 9);
  });

  it('refuses an invalid birth instant or Moon longitude', () => {
    expect(() => mahadashas(new Date(NaN), 10)).toThrow(RangeError);
    expect(() => runningDasha(birth, NaN, birth)).toThrow(RangeError);
  });

  it('runs eleven periods back to back, the last two repeating the first lords at full length', () => {
    const { periods, cycleEnd } = mahadashas(birth, 100);
    expect(periods).toHaveLength(11);
    for (let i = 1; i < periods.length; i++) expect(ms(periods[i].start)).toBe(ms(periods[i - 1].end));
    expect(periods.map((p) => p.lord).slice(9)).toEqual(periods.map((p) => p.lord).slice(0, 2));
    expect(years(periods[9])).toBeCloseTo(VIMSHOTTARI.find((r) => r.lord === periods[0].lord)!.years, 9);
    expect(ms(cycleEnd) - ms(birth)).toBe(120 * 365.25 * MS_PER_DAY);
    expect(periods.every((p) => p.level === 1)).toBe(true);
  });
});

describe('dashaLife', () => {
  it('lists ten periods with ages, the tenth ending after the 120th year', () => {
    const life = dashaLife(birth, 20 / 3);
    expect(life).toHaveLength(10);
    expect(life[0].ageStart).toBe(0);
    expect(life[0].ageEnd).toBeCloseTo(3.5, 9);
    expect(life[9].ageStart).toBeCloseTo(116.5, 9);
    expect(life[9].ageEnd).toBeCloseTo(123.5, 9);
  });

  it('lists nine when the Moon stands exactly at the start of its nakshatra', () => {
    const life = dashaLife(birth, 0);
    expect(life).toHaveLength(9);
    expect(life[8].ageEnd).toBeCloseTo(120, 9);
  });
});

describe('subPeriods', () => {
  const venusMaha: DashaPeriod = { level: 1, lord: 'venus', start: birth, end: new Date(ms(birth) + dashaYearsToMs(20)) };

  it('starts with the period’s own lord: venus antardasha of a venus mahadasha is 3⅓ years', () => {
    const antars = subPeriods(venusMaha, 2);
    expect(antars.map((p) => p.lord)).toEqual(['venus', 'sun', 'moon', 'mars', 'rahu', 'jupiter', 'saturn', 'mercury', 'ketu']);
    expect(years(antars[0])).toBeCloseTo(10 / 3, 9);
    expect(antars.every((p) => p.level === 2)).toBe(true);
  });

  it('fills every parent exactly at all three levels; later periods start with their own lord', () => {
    const { periods } = mahadashas(birth, 123.456789);
    let checked = 0;
    const fills = (parent: DashaPeriod, children: DashaPeriod[]) => {
      expect(ms(children[0].start)).toBe(ms(parent.start));
      expect(ms(children[children.length - 1].end)).toBe(ms(parent.end));
      for (let i = 1; i < children.length; i++) expect(ms(children[i].start)).toBe(ms(children[i - 1].end));
      checked++;
    };
    for (const [i, maha] of periods.entries()) {
      const antars = subPeriods(maha, 2);
      fills(maha, antars);
      for (const antar of antars) fills(antar, subPeriods(antar, 3));
      if (i === 0) continue;
      expect(antars).toHaveLength(9);
      expect(antars[0].lord).toBe(maha.lord);
      expect(antars.every((a) => a.fullStart === undefined)).toBe(true);
    }
    expect(checked).toBeGreaterThan(11 * 9);
  });

  // The balance at birth is the unrun end of a full mahadasha: its sub-periods are
  // those of the full length, laid out from birth minus the part already run.
  // Figures are years from birth; the derivation of each row is written beside it.
  it.each([
    {
      // Start of Ashwini: nothing has run; the full ketu mahadasha, ketu antardasha first.
      name: 'start of a nakshatra',
      moonLon: 0,
      antars: [
        ['ketu', 0, 49 / 120],
        ['venus', 49 / 120, 189 / 120], // + 7 × 20/120
      ],
      count: 9,
      running: ['ketu', 'ketu', 'ketu'],
    },
    {
      // Half through Bharani: 10 of venus's 20 years have run. The full venus antardashas
      // end at 10/3, 13/3, 6, 43/6, 61/6 years from its notional start, so rahu runs at
      // birth with 1/6 year left, then jupiter 8/3, saturn 19/6, mercury 17/6, ketu 7/6.
      // Inside that rahu antardasha (3 years, 17/6 of them run) the mars pratyantardasha
      // (its last, from 2.825) is running.
      name: 'middle of a nakshatra',
      moonLon: (360 / 27) * 1.5,
      antars: [
        ['rahu', 0, 1 / 6],
        ['jupiter', 1 / 6, 17 / 6],
        ['saturn', 17 / 6, 6],
        ['mercury', 6, 53 / 6],
        ['ketu', 53 / 6, 10],
      ],
      count: 5,
      running: ['venus', 'rahu', 'mars'],
    },
    {
      // A sixth into Bharani: 10/3 years run, exactly the venus antardasha; the sun one starts at birth.
      name: 'a boundary of the sub-periods',
      moonLon: (360 / 27) * (1 + 1 / 6),
      antars: [
        ['sun', 0, 1],
        ['moon', 1, 1 + 5 / 3],
      ],
      count: 8,
      running: ['venus', 'sun', 'sun'],
    },
    {
      // Nine tenths into Magha: 6.3 of ketu's 7 years have run. Its antardashas end at
      // 0.408, 1.575, 1.925, 2.508, 2.917, 3.967, 4.9, 6.008 and 7 years, so only mercury
      // is left, with 0.7 years. That mercury antardasha lasts 7 × 17/120 = 0.99167 years,
      // 0.29167 of them run: past its mercury (0.1405) and ketu (0.0578) parts, inside venus.
      name: 'end of a nakshatra',
      moonLon: (360 / 27) * 9.9,
      antars: [['mercury', 0, 0.7]],
      count: 1,
      running: ['ketu', 'mercury', 'venus'],
    },
  ] as const)('the birth mahadasha at the $name', ({ moonLon, antars, count, running }) => {
    const { periods } = mahadashas(birth, moonLon);
    const got = subPeriods(periods[0], 2);
    const fromBirth = (d: Date) => (ms(d) - ms(birth)) / dashaYearsToMs(1);
    for (const [i, [lord, a, b]] of antars.entries()) {
      expect(got[i].lord).toBe(lord);
      expect(fromBirth(got[i].start)).toBeCloseTo(a, 6);
      expect(fromBirth(got[i].end)).toBeCloseTo(b, 6);
    }
    expect(got).toHaveLength(count);
    expect(ms(got[0].start)).toBe(ms(birth));
    const r = runningDasha(birth, moonLon, birth)!;
    expect([r.maha.lord, r.antar.lord, r.pratyantar.lord]).toEqual(running);
    expect(ms(r.pratyantar.start)).toBe(ms(birth));
    // the next mahadasha is laid out as before: nine, from its own lord, over its full length
    const next = subPeriods(periods[1], 2);
    expect(next.map((p) => p.lord)[0]).toBe(periods[1].lord);
    expect(years(next[0])).toBeCloseTo((years(periods[1]) * VIMSHOTTARI.find((v) => v.lord === periods[1].lord)!.years) / 120, 9);
  });

  it('refuses a lord that rules no period', () => {
    expect(() => subPeriods({ ...venusMaha, lord: 'bogus' as never }, 2)).toThrow(RangeError);
  });
});

describe('runningDasha', () => {
  const moonLon = 20 / 3; // ketu balance of 3.5 years, then venus
  const { periods } = mahadashas(birth, moonLon);

  it('is null before birth and from the end of the eleventh period', () => {
    expect(runningDasha(birth, moonLon, new Date(ms(birth) - 1))).toBeNull();
    expect(runningDasha(birth, moonLon, periods[10].end)).toBeNull();
    expect(runningDasha(birth, moonLon, new Date(ms(periods[10].end) - 1))?.maha.lord).toBe(periods[10].lord);
  });

  it('takes the new period exactly at a boundary, at every level', () => {
    const r = runningDasha(birth, moonLon, periods[1].start)!;
    expect(r.computed).toBe(true);
    expect([r.maha.lord, r.antar.lord, r.pratyantar.lord]).toEqual(['venus', 'venus', 'venus']);
    expect(ms(r.pratyantar.start)).toBe(ms(periods[1].start));
    const before = runningDasha(birth, moonLon, new Date(ms(periods[1].start) - 1))!;
    expect([before.maha.lord, before.antar.lord, before.pratyantar.lord]).toEqual(['ketu', 'mercury', 'saturn']);
  });

  it('answers periods that hold the instant', () => {
    const t = new Date(ms(birth) + dashaYearsToMs(40.3));
    const r = runningDasha(birth, moonLon, t)!;
    for (const p of [r.maha, r.antar, r.pratyantar]) {
      expect(ms(p.start)).toBeLessThanOrEqual(ms(t));
      expect(ms(t)).toBeLessThan(ms(p.end));
    }
    expect([r.maha.level, r.antar.level, r.pratyantar.level]).toEqual([1, 2, 3]);
  });
});
