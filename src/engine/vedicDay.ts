/**
 * The sunrise-to-sunrise Vedic day at a place, with the 06:00 fallback day
 * where the Sun does not rise, and the Moon's rise and set within it.
 */
import { addHours, addMs, MS_PER_DAY } from './angles';
import { localDateAt } from './localDate';
import { makeObserver, searchRiseSet, sunNoonAltitude, type Observer, type RiseSetBody } from './astro';

/** What the engine reads of a place: its position on the ground. */
export interface GeoPoint {
  /** degrees, north positive, [−90, 90] */
  lat: number;
  /** degrees, east positive, [−180, 180] */
  lon: number;
  /** metres above sea level; no place carries it, so 0 */
  elevation?: number;
}

interface DayBounds {
  sunrise: Date;
  sunset: Date;
  nextSunrise: Date;
  /** sunset − sunrise, ms */
  dayLength: number;
  /** nextSunrise − sunset, ms */
  nightLength: number;
}

/** Why a day has no sunrise to count from: the Sun stays up, or stays down. */
export type PolarKind = 'midnightSun' | 'polarNight';

/** A day cut from the Sun's own rise and set. */
export interface SunDay extends DayBounds {
  degenerate: false;
  /**
   * Set only when the day begins after the instant it was found for (near the
   * polar circles, the Sun last rose more than 26 hours before it): the
   * Sun's previous sunrise, or null when none lies within a year.
   */
  lastSunrise?: Date | null;
}

/**
 * The 06:00 stand-in where the Sun does not rise within a search: its
 * "sunrise" and "sunset" are the 06:00 and 18:00 it is counted from, not the
 * Sun's; `sun` holds the Sun's own rise and set within it, where the day
 * still has them (a turning day near the polar circles), and `polar` tells
 * which way the Sun stays, by its altitude at noon.
 */
export interface FallbackDay extends DayBounds {
  degenerate: true;
  polar: PolarKind;
  sun: RiseSet;
}

export type VedicDay = SunDay | FallbackDay;

/** A body's first rise and first set within a span; either null when it does not happen. */
export interface RiseSet {
  rise: Date | null;
  set: Date | null;
}

export type MoonTimes = RiseSet;

/** Keeps a search from finding the event it starts at. */
const AFTER_EVENT_MS = 60000;
/** How far before t the first sunrise search starts. */
const LOOKBACK_HOURS = 26;
/** Days each sunrise search covers. */
const SUNRISE_LIMIT_DAYS = 3;
/** Days the sunset search covers. */
const SUNSET_LIMIT_DAYS = 2;
/** How long before its sunrise a day found before it began is given again without a search. */
const HELD_BEFORE_HOURS = 24;
/** How far back the previous sunrise is looked for: a pole sees one a year. */
const LAST_SUNRISE_LIMIT_DAYS = 370;

/**
 * The library's observer at a place.
 * @param place latitude and longitude in degrees, elevation in metres (default 0)
 */
export function observerOf(place: GeoPoint): Observer {
  return makeObserver(place.lat, place.lon, place.elevation ?? 0);
}

/**
 * The first rise (+1) or set (−1) of the Sun or the Moon after start, as the
 * library's rise and set search defines it.
 * @param body "Sun" or "Moon"
 * @param observer from observerOf
 * @param direction +1 rise, −1 set
 * @param start instant to search from
 * @param limitDays days to search, default 2
 * @returns the event, or null when none lies within limitDays
 * @throws when start is not a valid date or the latitude is invalid
 */
export function riseSetTime(body: RiseSetBody, observer: Observer, direction: 1 | -1, start: Date, limitDays = 2): Date | null {
  return searchRiseSet(body, observer, direction, start, limitDays);
}

/**
 * The 06:00 day of the computer's zone that holds t: 12-hour day and night,
 * with the Sun's own rise and set within it and the Sun above or below the
 * horizon at the place's first noon in it.
 */
function fallbackDay(t: Date, obs: Observer): FallbackDay {
  let six = localDateAt(t.getFullYear(), t.getMonth(), t.getDate(), 6);
  if (six.getTime() > t.getTime()) six = localDateAt(t.getFullYear(), t.getMonth(), t.getDate() - 1, 6);
  const half = MS_PER_DAY / 2;
  const next = addMs(six, MS_PER_DAY);
  const within = (x: Date | null) => (x && x.getTime() < next.getTime() ? x : null);
  return {
    degenerate: true,
    polar: sunNoonAltitude(obs, six) > 0 ? 'midnightSun' : 'polarNight',
    sun: { rise: within(riseSetTime('Sun', obs, 1, six, 1)), set: within(riseSetTime('Sun', obs, -1, six, 1)) },
    sunrise: six,
    sunset: addMs(six, half),
    nextSunrise: next,
    dayLength: half,
    nightLength: half,
  };
}

/**
 * The 06:00 stand-in day of the computer's zone holding t, whatever the Sun
 * does: what a calendar day without a sunrise of its own is read at.
 * @param t instant
 * @param place latitude and longitude in degrees
 * @throws when t is not a valid date or the latitude is invalid
 */
export function standInDay(t: Date, place: GeoPoint): FallbackDay {
  return fallbackDay(t, observerOf(place));
}

/**
 * The Vedic day holding t: from the last sunrise at or before t to the next.
 * Where the Sun does not rise within a search (polar day or night) the 06:00
 * day of the computer's zone stands in; where it does not set, sunset is
 * sunrise + 12 h. Near the polar circles, when the Sun last rose more than 26
 * hours before t, the day found begins after t and carries the Sun's
 * previous sunrise (`lastSunrise`).
 * @param t instant
 * @param place latitude and longitude in degrees
 * @throws when t is not a valid date or the latitude is invalid
 */
export function vedicDay(t: Date, place: GeoPoint): VedicDay {
  const obs = observerOf(place);
  const nextRise = (from: Date) => riseSetTime('Sun', obs, 1, addMs(from, AFTER_EVENT_MS), SUNRISE_LIMIT_DAYS);
  let s = riseSetTime('Sun', obs, 1, addHours(t, -LOOKBACK_HOURS), SUNRISE_LIMIT_DAYS);
  let o = s ? nextRise(s) : null;
  while (s && o && o.getTime() <= t.getTime()) {
    s = o;
    o = nextRise(s);
  }
  if (!s || !o) return fallbackDay(t, obs);
  const sunset = riseSetTime('Sun', obs, -1, addMs(s, AFTER_EVENT_MS), SUNSET_LIMIT_DAYS) ?? addHours(s, 12);
  const day: SunDay = {
    degenerate: false,
    sunrise: s,
    sunset,
    nextSunrise: o,
    dayLength: sunset.getTime() - s.getTime(),
    nightLength: o.getTime() - sunset.getTime(),
  };
  // The first search found no sunrise in the 26 hours before t, so the one before lies further back.
  if (s.getTime() > t.getTime()) day.lastSunrise = riseSetTime('Sun', obs, 1, addHours(t, -LOOKBACK_HOURS), -LAST_SUNRISE_LIMIT_DAYS);
  return day;
}

/**
 * Whether a day begins after the instant it is read at (the Sun has not
 * risen since its `lastSunrise`).
 */
export function beginsAfter(day: VedicDay, t: Date): day is SunDay {
  return !day.degenerate && day.sunrise.getTime() > t.getTime();
}

/**
 * The spans of a day in which the Sun is above the horizon: sunrise to sunset
 * for a day cut from the Sun; for a stand-in day, what its own rise and set
 * leave above, or all of it or none by the Sun at noon where it has neither.
 * @param day the Vedic day
 * @returns spans in time order, within the day
 */
export function sunUpSpans(day: VedicDay): { start: Date; end: Date }[] {
  if (!day.degenerate) return [{ start: day.sunrise, end: day.sunset }];
  const { rise, set } = day.sun;
  const [from, to] = [day.sunrise, day.nextSunrise];
  if (!rise && !set) return day.polar === 'midnightSun' ? [{ start: from, end: to }] : [];
  if (rise && set && rise < set) return [{ start: rise, end: set }];
  const out: { start: Date; end: Date }[] = [];
  if (set) out.push({ start: from, end: set });
  if (rise) out.push({ start: rise, end: to });
  return out;
}

/**
 * Whether `vedicDay` at the same place gives this day for t: t lies within
 * the day and its sunrise within the first search's reach before t (a
 * fallback day is never given again: it follows the computer's zone).
 * @param day a day `vedicDay` gave
 * @param t instant
 */
export function dayHolds(day: VedicDay, t: Date): boolean {
  const x = t.getTime();
  const rise = day.sunrise.getTime();
  if (day.degenerate || x >= day.nextSunrise.getTime()) return false;
  // A day found before it began holds the instants of the day before it whose first search
  // finds its sunrise: none lies within the 26 hours before them, and this one is well in reach.
  if (day.lastSunrise !== undefined && x < rise) {
    const first = addHours(day.sunrise, -HELD_BEFORE_HOURS).getTime();
    const last = day.lastSunrise ? addHours(day.lastSunrise, LOOKBACK_HOURS).getTime() : -Infinity;
    return x >= first && x >= last;
  }
  return rise <= x && x < addHours(day.sunrise, LOOKBACK_HOURS).getTime();
}

/**
 * The Moon's rise and set within a Vedic day; either is null when it does not
 * happen before the next sunrise.
 * @param day the Vedic day
 * @param place latitude and longitude in degrees
 * @returns {rise, set}, always present
 * @throws when the latitude is invalid
 */
export function moonRiseSet(day: VedicDay, place: GeoPoint): MoonTimes {
  const obs = observerOf(place);
  const limit = (day.nextSunrise.getTime() - day.sunrise.getTime()) / MS_PER_DAY;
  const within = (x: Date | null) => (x && x.getTime() <= day.nextSunrise.getTime() ? x : null);
  return {
    rise: within(riseSetTime('Moon', obs, 1, day.sunrise, limit)),
    set: within(riseSetTime('Moon', obs, -1, day.sunrise, limit)),
  };
}
