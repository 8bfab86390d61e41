/**
 * The panchang calendar: one day's limbs at its sunrise with month, skipped
 * tithis and festivals, and a whole month of such days. Days are days of the
 * computer's own time zone; the place gives the sunrises.
 */
import type { ObservanceTime } from './festivals';
import { festivalsOn, type FestivalEntry, type SignEntered, type SkippedTithi, type TimedTithi } from './festivalRules';
import { monthsAlong, tithiFromIndex, tithiIndexAt, type LunarMonth, type MonthLookup, type ShortTithi } from './lunarMonth';
import {
  karanaAt,
  LimbBoundaries,
  memoSunMoon,
  nakshatraAt,
  tithiAt,
  varaOf,
  yogaAt,
  type SunMoonFn,
  type KaranaLimb,
  type NakshatraLimb,
  type TithiLimb,
  type VaraInfo,
  type YogaLimb,
} from './panchang';
import { rashiOf } from './sky';
import { RASHIS } from './tables';
import { localDateAt } from './localDate';
import { standInDay, vedicDay, type GeoPoint, type VedicDay } from './vedicDay';

export interface CalendarDay {
  /** the day at 12:00:00.000 in the computer's zone */
  date: Date;
  sunrise: Date;
  sunset: Date;
  tithi: TithiLimb;
  nakshatra: NakshatraLimb;
  yoga: YogaLimb;
  karana: KaranaLimb;
  vara: VaraInfo;
  masa: LunarMonth | null;
  skipped: SkippedTithi[];
  festivals: FestivalEntry[];
}

export interface CalendarMonth {
  year: number;
  /** 0 = January */
  month: number;
  label: string;
  /** empty cells before the 1st in a week that starts on Monday */
  leadingBlanks: number;
  days: CalendarDay[];
}

/** The three instants of a Vedic day that a day's festivals read. */
export type SunriseDay = Pick<VedicDay, 'sunrise' | 'sunset' | 'nextSunrise'>;

/** The tithis at a day's observance times, each with its instant. */
export type ObservanceTithis = Record<ObservanceTime, TimedTithi>;

/** What the festival table makes of one day. */
export interface DayFestivals {
  /** the lunar month at sunrise, or null */
  masa: LunarMonth | null;
  skipped: SkippedTithi[];
  festivals: FestivalEntry[];
  /** the tithis at this day's observance times, which the day after reads */
  at: ObservanceTithis;
}

/**
 * The tithis at a day's observance times: sunrise; midday, the middle of the
 * daytime; afternoon, three quarters of it; sunset; midnight, halfway from
 * sunset to the next sunrise.
 * @param day its sunrise, sunset and next sunrise
 * @param src longitude source of this day
 * @param t the tithi at its sunrise when already known (default: found here)
 * @throws when an instant is not a valid date
 */
export function observanceTithis(day: SunriseDay, src: SunMoonFn, t: ShortTithi = tithiIndexAt(day.sunrise, src)): ObservanceTithis {
  const { sunrise, sunset, nextSunrise } = day;
  const rise = sunrise.getTime();
  const dayMs = sunset.getTime() - rise;
  const timed = (time: Date): TimedTithi => ({ ...tithiIndexAt(time, src), time });
  return {
    sunrise: { index: t.index, num: t.num, paksha: t.paksha, withinPaksha: t.withinPaksha, time: sunrise },
    midday: timed(new Date(rise + dayMs / 2)),
    afternoon: timed(new Date(rise + 0.75 * dayMs)),
    sunset: timed(sunset),
    midnight: timed(new Date(sunset.getTime() + (nextSunrise.getTime() - sunset.getTime()) / 2)),
  };
}

/**
 * The lunar month, skipped tithis and festival entries of one Vedic day.
 * @param day its sunrise, sunset and next sunrise
 * @param t the tithi at its sunrise
 * @param src longitude source of this day (its samples are shared with the limbs)
 * @param months lunar months by instant
 * @param dayBefore the observance tithis of the calendar day before, at that
 *   day's own instants; called at most once, and only when a festival needs them
 * @throws when an instant is not a valid date, or what dayBefore throws
 */
export function festivalsOfDay(
  day: SunriseDay,
  t: ShortTithi,
  src: SunMoonFn,
  months: MonthLookup,
  dayBefore: () => ObservanceTithis,
): DayFestivals {
  const { sunrise, nextSunrise } = day;
  const masa = months(sunrise);

  const r = rashiOf(src(sunrise).sun).index;
  const l = rashiOf(src(nextSunrise).sun).index;
  const sunSignChanged: SignEntered | null = l !== r ? { index: l, ...RASHIS[l] } : null;

  const at = observanceTithis(day, src, t);
  let prior: ObservanceTithis | undefined;
  const before = (u: ObservanceTime) => (prior ??= dayBefore())[u];

  const f = t.index;
  const g = tithiIndexAt(nextSunrise, src).index;
  const between = Math.min(2, Math.max(0, ((g - f + 30) % 30) - 1));
  const skipped: SkippedTithi[] = [];
  for (let k = 1; k <= between; k++) {
    const s = tithiFromIndex((f + k) % 30);
    // A skipped tithi below the sunrise one lies past the new moon, in the month the next sunrise is in.
    const own = masa && s.index < f ? months(nextSunrise) : masa;
    skipped.push({ ...s, masaIndex: own ? own.index : null, masaAdhika: own ? own.adhika : false });
  }
  return { masa, skipped, festivals: festivalsOn({ t, masa, sunSignChanged, at, skipped, before }), at };
}

/**
 * The Vedic day a calendar day is read at: the one holding its noon, unless
 * that begins on a later calendar day (the Sun has not risen for long before
 * it), which belongs to that day; this one is then read at its own 06:00
 * stand-in.
 */
function cellDay(y: number, m: number, d: number, place: GeoPoint): VedicDay {
  const noon = localDateAt(y, m, d, 12);
  const found = vedicDay(noon, place);
  return found.sunrise.getTime() >= localDateAt(y, m, d + 1, 0).getTime() ? standInDay(noon, place) : found;
}

/** A calendar day's cell, its observance tithis, and those of the day before as it reads them. */
interface DayWork {
  cell: CalendarDay;
  at: ObservanceTithis;
  before: () => ObservanceTithis;
}

/**
 * How many calendar days back the day before is looked for. Near the polar
 * circles a few local days running can show one and the same Vedic day.
 */
const MAX_DAYS_BACK = 7;

/** Two searches for one sunrise from other starts agree within milliseconds; two sunrises lie hours apart. */
const SAME_SUNRISE_MS = 60_000;

/** Calls fn once, on the first call, and answers every call with its result. */
function once<T>(fn: () => T): () => T {
  let done = false;
  let v: T;
  return () => {
    if (!done) {
      v = fn();
      done = true;
    }
    return v;
  };
}

/**
 * One calendar day and what its festivals read of the day before: the
 * observance tithis of the last earlier calendar day with another sunrise
 * (cells showing one Vedic day list the same festivals), from the previous
 * cell when there is one, else found only if a festival asks.
 */
function calendarDayWork(date: Date, place: GeoPoint, months: MonthLookup, known: LimbBoundaries, previous?: DayWork): DayWork {
  const [y, m, d] = [date.getFullYear(), date.getMonth(), date.getDate()];
  const noon = localDateAt(y, m, d, 12);
  const day = cellDay(y, m, d, place);
  const { sunrise, sunset } = day;
  // One calculation: every search below samples instants from the same sunrise.
  const src = memoSunMoon();
  const tithi = tithiAt(sunrise, src, known);
  const sameSunrise = (v: { sunrise: Date }) => Math.abs(v.sunrise.getTime() - sunrise.getTime()) < SAME_SUNRISE_MS;
  let before: () => ObservanceTithis;
  if (previous) {
    const p = previous;
    before = sameSunrise(p.cell) ? p.before : () => p.at;
  } else {
    before = once(() => {
      let v: VedicDay = day;
      for (let back = 1; back <= MAX_DAYS_BACK && sameSunrise(v); back++) v = cellDay(y, m, d - back, place);
      return observanceTithis(v, src);
    });
  }
  const { masa, skipped, festivals, at } = festivalsOfDay(day, tithi, src, months, before);
  const cell: CalendarDay = {
    date: noon,
    sunrise,
    sunset,
    tithi,
    nakshatra: nakshatraAt(sunrise, src, known),
    yoga: yogaAt(sunrise, src, known),
    karana: karanaAt(sunrise, src, known),
    vara: varaOf(sunrise),
    masa,
    skipped,
    festivals,
  };
  return { cell, at, before };
}

/**
 * One calendar day at a place: the limbs, month and vara at that day's sunrise,
 * the tithis skipped before the next sunrise, and the day's festivals.
 * @param date any instant of the wanted day in the computer's zone
 * @param place latitude and longitude in degrees
 * @param months lunar months by instant, shared by the days of one calendar
 *   month (default: found for this day alone)
 * @throws when date is not a valid date or the latitude is invalid
 */
export function calendarDay(date: Date, place: GeoPoint, months: MonthLookup = monthsAlong()): CalendarDay {
  return calendarDayWork(date, place, months, new LimbBoundaries()).cell;
}

/** A calendar month computed day by day, in the order and with the shared work of calendarMonth. */
export interface MonthSteps {
  /** The month with the days computed so far, from the 1st; the same record until a step adds a day. */
  current(): CalendarMonth;
  /** Whether every day of the month is in. */
  readonly done: boolean;
  /**
   * Computes the next day.
   * @returns whether a day was added (false once done)
   * @throws as calendarMonth
   */
  step(): boolean;
}

/**
 * The days of a calendar month at a place, computed one step at a time: the
 * days it gives are calendarMonth's, whichever steps they were computed in.
 * @param year full year
 * @param month 0 (January) to 11
 * @param place latitude and longitude in degrees
 */
export function monthSteps(year: number, month: number, place: GeoPoint): MonthSteps {
  const days: CalendarDay[] = [];
  // The days share the two or three lunar months they fall in, and the limb boundaries between their sunrises.
  const months = monthsAlong();
  const known = new LimbBoundaries();
  // Each day after the 1st reads the day before from the cell before it.
  let previous: DayWork | undefined;
  const first = localDateAt(year, month, 1);
  const label = new Intl.DateTimeFormat('en-GB', { month: 'long', year: 'numeric' }).format(first);
  const leadingBlanks = (first.getDay() + 6) % 7;
  /** The local date of the next day to compute, or null once the month is done. */
  const nextDay = (): Date | null => {
    const local = days.length < 31 ? localDateAt(year, month, days.length + 1) : null;
    return local && local.getMonth() === month ? local : null;
  };
  let next = nextDay();
  let shown: CalendarMonth | null = null;
  return {
    current: () => (shown ??= { year, month, label, leadingBlanks, days: days.slice() }),
    get done() {
      return next === null;
    },
    step() {
      if (!next) return false;
      previous = calendarDayWork(next, place, months, known, previous);
      days.push(previous.cell);
      shown = null;
      next = nextDay();
      return true;
    },
  };
}

/**
 * Every day of a calendar month at a place, with the month's label and the
 * blank cells before the 1st in a Monday-first week.
 * @param year full year
 * @param month 0 (January) to 11
 * @param place latitude and longitude in degrees
 * @throws when the latitude is invalid
 */
export function calendarMonth(year: number, month: number, place: GeoPoint): CalendarMonth {
  const steps = monthSteps(year, month, place);
  while (steps.step());
  return steps.current();
}
