// Sweeps of every lunar month from 1900 to 2100: the names and adhika flags
// of consecutive months, and where the festival table puts each festival.
// The new moons are found once and shared by both sweeps.
import { describe, expect, it } from 'vitest';
import { MS_PER_DAY } from './angles';
import { festivalsOfDay, observanceTithis } from './calendar';
import { FESTIVALS } from './festivals';
import { festivalTithiIndex, lunarMonth, monthBetween, newMoonAfter, tithiIndexAt, type LunarMonth, type MonthLookup } from './lunarMonth';
import { memoSunMoon } from './panchang';
import { rashiOf, siderealLongitude } from './sky';

/** No lunar month is shorter than 29 days, so a search from 27 days after a new moon finds the next one. */
const SEARCH_AFTER_DAYS = 27;

function monthsOf(fromMs: number, toMs: number): LunarMonth[] {
  const moons = [newMoonAfter(new Date(fromMs))!];
  while (moons[moons.length - 1].getTime() < toMs) {
    moons.push(newMoonAfter(new Date(moons[moons.length - 1].getTime() + SEARCH_AFTER_DAYS * MS_PER_DAY))!);
  }
  return moons.slice(1).map((end, i) => monthBetween(moons[i], end));
}

const MONTHS = monthsOf(Date.UTC(1899, 11, 1), Date.UTC(2101, 1, 1));
const sunSign = (t: Date) => rashiOf(siderealLongitude('sun', t)).index;
const iso = (t: Date) => t.toISOString().slice(0, 10);

/** A sweep runs in about three seconds; a machine under load may take several times that. */
const SWEEP_TIMEOUT_MS = 30_000;

/** The months in which the Sun passes two signs (the next name is skipped), by start date. */
const TWO_SIGN_MONTHS = ['1963-11-16', '1983-01-14'];

describe('lunar months 1900–2100', () => {
  it('names the months around the new moon of 15 March 2067, a few minutes after the Sun enters Meena', () => {
    const at = (y: number, m: number, d: number) => lunarMonth(new Date(Date.UTC(y, m, d)))!;
    const rows = [at(2067, 2, 1), at(2067, 2, 25), at(2067, 3, 25)].map((m) => [iso(m.start), m.name, m.adhika]);
    expect(rows).toEqual([
      ['2067-02-13', 'Phalguna', false],
      ['2067-03-15', 'Chaitra', true],
      ['2067-04-13', 'Chaitra', false],
    ]);
  });

  it('follows an adhika month by the nija month of its name and otherwise steps one name on per sign the Sun passes', () => {
    expect(MONTHS.length).toBeGreaterThan(2480);
    const twoSigns: string[] = [];
    let adhika = 0;
    for (let i = 1; i < MONTHS.length; i++) {
      const [prev, m] = [MONTHS[i - 1], MONTHS[i]];
      const step = (m.index - prev.index + 12) % 12;
      const signsPassed = (sunSign(new Date(prev.end.getTime() - 1)) - sunSign(prev.start) + 12) % 12;
      const where = `${iso(prev.start)} ${prev.name} → ${m.name}`;
      expect(prev.adhika && m.adhika, where).toBe(false);
      expect(prev.adhika, where).toBe(signsPassed === 0);
      expect(step, where).toBe(signsPassed);
      if (prev.adhika) adhika++;
      if (signsPassed === 2) twoSigns.push(iso(prev.start));
    }
    expect(twoSigns).toEqual(TWO_SIGN_MONTHS);
    // about seven adhika months in nineteen years
    expect(adhika).toBeGreaterThan(70);
    expect(adhika).toBeLessThan(80);
  });
});

/** 1 January 1900, 06:00 in India. */
const FIRST_SUNRISE_MS = Date.UTC(1900, 0, 1, 0, 30);

/** A lookup over the swept months, walking forward with the days. */
function sweepLookup(months: readonly LunarMonth[]): MonthLookup {
  let k = 0;
  return (t) => {
    const ms = t.getTime();
    while (k > 0 && months[k].start.getTime() > ms) k--;
    while (k < months.length && months[k].end.getTime() <= ms) k++;
    return k < months.length && months[k].start.getTime() <= ms ? months[k] : null;
  };
}

describe('festivals 1900–2100', () => {
  it('holds every festival of the table once a lunar year, on one day or two running, never in an adhika month', () => {
    // Days from 06:00 to 06:00 Indian time (00:30 UTC) with sunset at 18:00:
    // the rules read only these three instants, and searching real sunrises for
    // 73,000 days would take minutes. Fixed to UTC, so that a day is always 24
    // hours long as real sunrises nearly are (local days of a zone with summer
    // time are not). A row can be listed only on a day through which its tithi
    // runs (at an observance time, skipped, or at sunrise), so the full rules
    // run on those days and on every day of an adhika month.
    const lookup = sweepLookup(MONTHS);
    const nijaChaitra = MONTHS.filter((m) => m.index === 0 && !m.adhika).map((m) => m.start.getTime());
    const yearOf = (ms: number) => nijaChaitra.findIndex((s, i) => s <= ms && ms < (nijaChaitra[i + 1] ?? Infinity));
    /** festival name → lunar year → numbers of the days (from the first sunrise) it is held on */
    const held = new Map<string, Map<number, number[]>>(FESTIVALS.map((r) => [r[3], new Map()]));
    const rowTithis = FESTIVALS.map(([i, p, n]) => [i, festivalTithiIndex(p, n)] as const);
    let days = 0;
    let checked = 0;
    let src = memoSunMoon();
    const riseAt = (dayNo: number) => new Date(FIRST_SUNRISE_MS + dayNo * MS_PER_DAY);
    const fixedDay = (dayNo: number) => ({ sunrise: riseAt(dayNo), sunset: new Date(riseAt(dayNo).getTime() + MS_PER_DAY / 2), nextSunrise: riseAt(dayNo + 1) });
    let sunrise = riseAt(0);
    for (let dayNo = 0; sunrise.getUTCFullYear() <= 2100; dayNo++) {
      const nextSunrise = riseAt(dayNo + 1);
      // a fresh sample source every month's worth of days; each next sunrise is the following day's sunrise
      if (dayNo % 32 === 0) src = memoSunMoon();
      const t = tithiIndexAt(sunrise, src);
      const runs = (tithiIndexAt(nextSunrise, src).index - t.index + 30) % 30;
      const masa = lookup(sunrise);
      const touched = rowTithis.some(([i, g]) => {
        const d = (g - t.index + 30) % 30;
        const own = t.index + d >= 30 ? lookup(nextSunrise) : masa;
        return d <= runs && own?.index === i;
      });
      days++;
      if (masa && (touched || masa.adhika)) {
        checked++;
        const day = fixedDay(dayNo);
        const { skipped, festivals } = festivalsOfDay(day, t, src, lookup, () => observanceTithis(fixedDay(dayNo - 1), src));
        for (const f of festivals) {
          if (f.kind !== 'festival') continue;
          // in an adhika month only a tithi skipped into the nija month after it brings a festival
          if (masa.adhika) expect(skipped.some((s) => !s.masaAdhika), `${iso(sunrise)} ${f.name}`).toBe(true);
          const year = yearOf(nextSunrise.getTime());
          const byYear = held.get(f.name)!;
          byYear.set(year, [...(byYear.get(year) ?? []), dayNo]);
        }
      }
      sunrise = nextSunrise;
    }
    expect(days).toBeGreaterThan(73_000);
    expect(checked).toBeGreaterThan(13_000);

    const skippedNames = new Map<number, Set<number>>();
    for (let i = 1; i < MONTHS.length; i++) {
      const [prev, m] = [MONTHS[i - 1], MONTHS[i]];
      if (!prev.adhika && (m.index - prev.index + 12) % 12 === 2) skippedNames.set(yearOf(m.start.getTime()), new Set([(prev.index + 1) % 12]));
    }
    const fullYears = nijaChaitra.length - 1;
    for (const [masaIndex, , , name] of FESTIVALS) {
      const byYear = held.get(name)!;
      for (let y = 0; y < fullYears; y++) {
        const on = byYear.get(y) ?? [];
        const where = `${name} in the lunar year from ${iso(new Date(nijaChaitra[y]))}: days ${on.join(', ')}`;
        if (skippedNames.get(y)?.has(masaIndex)) {
          expect(on, where).toEqual([]);
          continue;
        }
        expect(on.length, where).toBeGreaterThanOrEqual(1);
        expect(on.length, where).toBeLessThanOrEqual(2);
        if (on.length === 2) expect(on[1] - on[0], where).toBe(1);
      }
    }
    expect(skippedNames.size).toBe(TWO_SIGN_MONTHS.length);
  }, SWEEP_TIMEOUT_MS);
});
