// Sweeps of every lunar month from 1900 to 2100: the names and adhika flags
// of consecutive months, and where the festival table puts each festival.
// The new moons are found once and shared by both sweeps.
import { describe, expect, it } from 'vitest';
import { MS_PER_DAY } from './angles';
import { festivalsOfDay, observanceTithis, type ObservanceTithis } from './calendar';
import type { FestivalEntry } from './festivalRules';
import { FESTIVALS } from './festivals';
import { festivalTithiIndex, lunarMonth, monthBetween, newMoonAfter, tithiIndexAt, type LunarMonth, type MonthLookup } from './lunarMonth';
import { memoSunMoon, type SunMoonFn } from './panchang';
import { rashiOf, siderealLongitude } from './sky';
import { vedicDay, type VedicDay } from './vedicDay';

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
const SWEEP_TIMEOUT_MS = 240_000;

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

const HOUR_MS = 3_600_000;
/**
 * The calendar years of the sweep with real sunrises, holding seven whole
 * lunar years; in 1916 and 1922 a festival's tithi began within two minutes
 * before the previous day's observance time, and after the instant 24 hours
 * before the next day's.
 */
const [REAL_FROM_YEAR, REAL_TO_YEAR] = [1916, 1923];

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

const NIJA_CHAITRA = MONTHS.filter((m) => m.index === 0 && !m.adhika).map((m) => m.start.getTime());
/** Number of the lunar year (from a nija Chaitra) holding an instant, −1 before the first. */
const yearOf = (ms: number) => NIJA_CHAITRA.findIndex((s, i) => s <= ms && ms < (NIJA_CHAITRA[i + 1] ?? Infinity));
const ROW_TITHIS = FESTIVALS.map(([i, p, n]) => [i, festivalTithiIndex(p, n)] as const);

/**
 * Whether some row's tithi, in the row's month, runs through the span from a
 * to b (under a day): only a day whose span it runs through can list it.
 */
function touchesARow(a: Date, b: Date, src: SunMoonFn, lookup: MonthLookup): boolean {
  const from = tithiIndexAt(a, src).index;
  const runs = (tithiIndexAt(b, src).index - from + 30) % 30;
  const [atA, atB] = [lookup(a)?.index, from + runs >= 30 ? lookup(b)?.index : undefined];
  return ROW_TITHIS.some(([i, g]) => {
    const d = (g - from + 30) % 30;
    // past index 29 the tithi lies beyond the new moon, in the month that holds b
    return d <= runs && (from + d >= 30 ? atB : atA) === i;
  });
}

/** One day a festival is held on, and whether its tithi held at its observance time that day. */
interface HeldDay {
  dayNo: number;
  atTime: boolean;
}

/** festival name → lunar year → the days it is held on */
type Held = Map<string, Map<number, HeldDay[]>>;
const noneHeld = (): Held => new Map(FESTIVALS.map((r) => [r[3], new Map<number, HeldDay[]>()]));

/** Notes the festivals of one day (numbered dayNo) in the lunar year of its next sunrise. */
function noteHeld(held: Held, dayNo: number, nextSunrise: Date, festivals: readonly FestivalEntry[], at: ObservanceTithis): void {
  const year = yearOf(nextSunrise.getTime());
  for (const f of festivals) {
    if (f.kind !== 'festival') continue;
    const [, p, n] = FESTIVALS.find((r) => r[3] === f.name)!;
    const byYear = held.get(f.name)!;
    byYear.set(year, [...(byYear.get(year) ?? []), { dayNo, atTime: at[f.at!].index === festivalTithiIndex(p, n) }]);
  }
}

/**
 * Every row is held once in each of the lunar years given, or on two days
 * running when its tithi holds at its observance time on both; never in a
 * year that skips the row's month name.
 */
function expectHeldOncePerYear(
  held: Held,
  years: readonly number[],
  skippedNames: ReadonlyMap<number, ReadonlySet<number>> = new Map(),
): void {
  for (const [masaIndex, , , name] of FESTIVALS) {
    const byYear = held.get(name)!;
    for (const y of years) {
      const on = byYear.get(y) ?? [];
      const where = `${name} in the lunar year from ${iso(new Date(NIJA_CHAITRA[y]))}: days ${on.map((h) => `${h.dayNo}${h.atTime ? '' : ' (not at its time)'}`).join(', ')}`;
      if (skippedNames.get(y)?.has(masaIndex)) {
        expect(on, where).toEqual([]);
        continue;
      }
      expect(on.length, where).toBeGreaterThanOrEqual(1);
      expect(on.length, where).toBeLessThanOrEqual(2);
      if (on.length === 2) {
        expect(on[1].dayNo - on[0].dayNo, where).toBe(1);
        expect(
          on.every((h) => h.atTime),
          where,
        ).toBe(true);
      }
    }
  }
}

/** The lunar years that begin and end between two instants. */
const yearsBetween = (fromMs: number, toMs: number) =>
  NIJA_CHAITRA.slice(0, -1).flatMap((s, y) => (s >= fromMs && NIJA_CHAITRA[y + 1] <= toMs ? [y] : []));

describe('festivals 1900–2100', () => {
  it(
    'holds every festival of the table once a lunar year, on one day or two running, never in an adhika month',
    () => {
      // Days from 06:00 to 06:00 Indian time (00:30 UTC) with sunset at 18:00:
      // the rules read only these three instants, and searching real sunrises for
      // 73,000 days would take minutes. Fixed to UTC, so that a day is always 24
      // hours long as real sunrises nearly are (local days of a zone with summer
      // time are not). A row can be listed only on a day through which its tithi
      // runs (at an observance time, skipped, or at sunrise), so the full rules
      // run on those days and on every day of an adhika month.
      const lookup = sweepLookup(MONTHS);
      const held = noneHeld();
      let days = 0;
      let checked = 0;
      let src = memoSunMoon();
      const riseAt = (dayNo: number) => new Date(FIRST_SUNRISE_MS + dayNo * MS_PER_DAY);
      const fixedDay = (dayNo: number) => ({
        sunrise: riseAt(dayNo),
        sunset: new Date(riseAt(dayNo).getTime() + MS_PER_DAY / 2),
        nextSunrise: riseAt(dayNo + 1),
      });
      let sunrise = riseAt(0);
      for (let dayNo = 0; sunrise.getUTCFullYear() <= 2100; dayNo++) {
        const nextSunrise = riseAt(dayNo + 1);
        // a fresh sample source every month's worth of days; each next sunrise is the following day's sunrise
        if (dayNo % 32 === 0) src = memoSunMoon();
        const masa = lookup(sunrise);
        days++;
        if (masa && (masa.adhika || touchesARow(sunrise, nextSunrise, src, lookup))) {
          checked++;
          const t = tithiIndexAt(sunrise, src);
          const { skipped, festivals, at } = festivalsOfDay(fixedDay(dayNo), t, src, lookup, () =>
            observanceTithis(fixedDay(dayNo - 1), src),
          );
          // in an adhika month only a tithi skipped into the nija month after it brings a festival
          for (const f of festivals)
            if (masa.adhika && f.kind === 'festival')
              expect(
                skipped.some((s) => !s.masaAdhika),
                `${iso(sunrise)} ${f.name}`,
              ).toBe(true);
          noteHeld(held, dayNo, nextSunrise, festivals, at);
        }
        sunrise = nextSunrise;
      }
      expect(days).toBeGreaterThan(73_000);
      expect(checked).toBeGreaterThan(13_000);

      const skippedNames = new Map<number, Set<number>>();
      for (let i = 1; i < MONTHS.length; i++) {
        const [prev, m] = [MONTHS[i - 1], MONTHS[i]];
        if (!prev.adhika && (m.index - prev.index + 12) % 12 === 2)
          skippedNames.set(yearOf(m.start.getTime()), new Set([(prev.index + 1) % 12]));
      }
      expectHeldOncePerYear(
        held,
        NIJA_CHAITRA.slice(0, -1).map((_, y) => y),
        skippedNames,
      );
      expect(skippedNames.size).toBe(TWO_SIGN_MONTHS.length);
    },
    SWEEP_TIMEOUT_MS,
  );

  it(
    'holds every festival once a lunar year with the real sunrises and sunsets of New York',
    () => {
      // Vedic days found from 16:00 UTC (about 11:00 in New York), so each
      // begins on that UTC date whatever the computer's zone; New York's sunrises
      // fall between 09:20 and 12:30 UTC, so a day's span lies within 08:00 of its
      // date and 14:00 of the next. Only days whose window a row's tithi runs
      // through are worked out, and a day before only when a festival asks.
      const NEW_YORK = { lat: 40.7128, lon: -74.006 };
      const [fromMs, toMs] = [Date.UTC(REAL_FROM_YEAR, 0, 1), Date.UTC(REAL_TO_YEAR + 1, 0, 1)];
      const lookup = sweepLookup(MONTHS);
      const held = noneHeld();
      const found = new Map<number, VedicDay>();
      const dayOf = (dayNo: number) => {
        let v = found.get(dayNo);
        if (!v) {
          v = vedicDay(new Date(fromMs + dayNo * MS_PER_DAY + 16 * HOUR_MS), NEW_YORK);
          expect(iso(v.sunrise), `day ${dayNo}`).toBe(iso(new Date(fromMs + dayNo * MS_PER_DAY)));
          found.set(dayNo, v);
        }
        return v;
      };
      let src = memoSunMoon();
      let checked = 0;
      for (let dayNo = 0; fromMs + dayNo * MS_PER_DAY < toMs; dayNo++) {
        if (dayNo % 32 === 0) src = memoSunMoon();
        const date = fromMs + dayNo * MS_PER_DAY;
        if (!touchesARow(new Date(date + 8 * HOUR_MS), new Date(date + MS_PER_DAY + 14 * HOUR_MS), src, lookup)) continue;
        checked++;
        const day = dayOf(dayNo);
        const { festivals, at } = festivalsOfDay(day, tithiIndexAt(day.sunrise, src), src, lookup, () =>
          observanceTithis(dayOf(dayNo - 1), src),
        );
        noteHeld(held, dayNo, day.nextSunrise, festivals, at);
      }
      const years = yearsBetween(fromMs, toMs);
      expect(years.length).toBe(REAL_TO_YEAR - REAL_FROM_YEAR);
      expect(checked).toBeGreaterThan(years.length * 60);
      expectHeldOncePerYear(held, years);
    },
    SWEEP_TIMEOUT_MS,
  );
});

/** Observance names → the tithi index each one stands for. */
const OBSERVED = [
  ['Shukla Ekadashi', 10],
  ['Purnima', 14],
  ['Krishna Ekadashi', 25],
  ['Amavasya', 29],
] as const;

/**
 * The sunrise of a place on day dayNo after 1 January 1900, cheaply: the Sun's
 * hour angle at the horizon from a seasonal declination, without the equation
 * of time or refraction. Days so cut chain as real ones do (each next sunrise
 * is the following day's sunrise) and last within minutes of 24 hours.
 */
function modelSunrise(place: { lat: number; lon: number }, dayNo: number): { rise: number; halfDayMs: number } {
  const DEG = Math.PI / 180;
  const decl = -23.44 * DEG * Math.cos((2 * Math.PI * (dayNo + 10)) / 365.2422);
  const h = Math.acos(-Math.tan(place.lat * DEG) * Math.tan(decl)) / DEG;
  const noon = Date.UTC(1900, 0, 1, 12) + dayNo * MS_PER_DAY - (place.lon / 15) * HOUR_MS;
  return { rise: noon - (h / 15) * HOUR_MS, halfDayMs: (h / 15) * HOUR_MS };
}

// Each place takes about three and a half seconds on its own, twice the days of a
// festival sweep's checked ones, hence twice its allowance under load.
describe('tithi observances 1900–2100', () => {
  it.each([
    ['Chennai', { lat: 13.0827, lon: 80.2707 }],
    ['New York', { lat: 40.7128, lon: -74.006 }],
  ])(
    'every paksha of %s lists its Ekadashi, every lunar month its Purnima and Amavasya, on one day or two running',
    (_, place) => {
      const lookup = sweepLookup(MONTHS);
      const dayOf = (dayNo: number) => {
        const { rise, halfDayMs } = modelSunrise(place, dayNo);
        return {
          sunrise: new Date(rise),
          sunset: new Date(rise + 2 * halfDayMs),
          nextSunrise: new Date(modelSunrise(place, dayNo + 1).rise),
        };
      };
      // month → observance name → the days listing it
      const listed = new Map<LunarMonth, Map<string, number[]>>();
      let src = memoSunMoon();
      let days = 0;
      for (let dayNo = 0; dayOf(dayNo).sunrise.getUTCFullYear() <= 2100; dayNo++) {
        if (dayNo % 32 === 0) src = memoSunMoon();
        days++;
        const day = dayOf(dayNo);
        const t = tithiIndexAt(day.sunrise, src);
        const runs = (tithiIndexAt(day.nextSunrise, src).index - t.index + 30) % 30;
        // only a day through which an observed tithi runs can list it
        if (!OBSERVED.some(([, g]) => (g - t.index + 30) % 30 <= runs)) continue;
        const { festivals } = festivalsOfDay(day, t, src, lookup, () => observanceTithis(dayOf(dayNo - 1), src));
        // every observed tithi lies after the day's sunrise within the month it began in
        const masa = lookup(day.sunrise)!;
        const byName = listed.get(masa) ?? new Map<string, number[]>();
        listed.set(masa, byName);
        for (const f of festivals) if (f.kind === 'observance') byName.set(f.name, [...(byName.get(f.name) ?? []), dayNo]);
      }
      const [first, last] = [dayOf(0).sunrise.getTime(), dayOf(days - 1).sunrise.getTime()];
      const whole = MONTHS.filter((m) => m.start.getTime() > first && m.end.getTime() < last);
      expect(whole.length).toBeGreaterThan(2480);
      let twice = 0;
      for (const m of whole) {
        for (const [name] of OBSERVED) {
          const on = listed.get(m)?.get(name) ?? [];
          const where = `${name} in the month from ${iso(m.start)}: days ${on.join(', ')}`;
          expect(on.length, where).toBeGreaterThanOrEqual(1);
          expect(on.length, where).toBeLessThanOrEqual(2);
          if (on.length === 2) {
            expect(on[1] - on[0], where).toBe(1);
            twice++;
          }
        }
      }
      // a tithi that holds two sunrises is listed on both
      expect(twice).toBeGreaterThan(0);
    },
    2 * SWEEP_TIMEOUT_MS,
  );
});
