/**
 * Angle and time utilities shared by the whole engine. Instants are `Date`
 * values (UTC milliseconds since 1970); angles are degrees.
 */

/** Milliseconds in a day of the UTC time scale (no leap seconds). */
export const MS_PER_DAY = 86400000;

/** Milliseconds in an hour. */
const MS_PER_HOUR = 3600000;

/** Julian date of the Unix epoch 1970-01-01 00:00 UTC. */
const JD_UNIX_EPOCH = 2440587.5;

/** Julian date of J2000.0 (2000-01-01 12:00). */
const JD_J2000 = 2451545;

/**
 * Reduces an angle into [0, 360).
 * @param x degrees, any finite value
 * @returns degrees in [0, 360); a value a hair below 0 whose sum with 360 rounds
 *   to 360 gives 0, never 360
 */
export function norm360(x: number): number {
  const r = x % 360;
  if (r >= 0) return r;
  const v = r + 360;
  return v >= 360 ? 0 : v;
}

/**
 * Reduces an angle difference into (−180, 180].
 * @param x degrees, any finite value
 * @returns degrees in (−180, 180]
 */
export function signedDelta(x: number): number {
  const v = norm360(x);
  return v > 180 ? v - 360 : v;
}

/**
 * Julian date of an instant on universal time.
 * @param t instant
 * @returns Julian date in days (no Delta T applied)
 */
export function julianDay(t: Date): number {
  return t.getTime() / MS_PER_DAY + JD_UNIX_EPOCH;
}

/**
 * Julian centuries from J2000.0 on universal time.
 * @param t instant
 * @returns centuries of 36525 days, negative before 2000-01-01 12:00 UT
 */
export function julianCenturies(t: Date): number {
  return (julianDay(t) - JD_J2000) / 36525;
}

/**
 * An instant moved by a number of milliseconds; the argument is not changed.
 * @param t instant
 * @param ms milliseconds, signed
 */
export function addMs(t: Date, ms: number): Date {
  return new Date(t.getTime() + ms);
}

/**
 * An instant moved by days of 24 hours; the argument is not changed.
 * @param t instant
 * @param days days, signed, fractional allowed
 */
export function addDays(t: Date, days: number): Date {
  return addMs(t, days * MS_PER_DAY);
}

/**
 * An instant moved by hours; the argument is not changed.
 * @param t instant
 * @param hours hours, signed, fractional allowed
 */
export function addHours(t: Date, hours: number): Date {
  return addMs(t, hours * MS_PER_HOUR);
}

/** Degrees split into whole degrees, arcminutes and rounded arcseconds. */
export interface DegMinSec {
  d: number;
  m: number;
  s: number;
}

/**
 * Splits degrees into degrees, minutes and rounded seconds, carrying a
 * rounded 60″ into the minutes and 60′ into the degrees.
 * @param x degrees, non-negative
 * @returns {d, m (0–59), s (0–59)}
 */
export function splitDegrees(x: number): DegMinSec {
  let d = Math.floor(x);
  let m = Math.floor((x - d) * 60);
  let s = Math.round(((x - d) * 60 - m) * 60);
  if (s === 60) {
    s = 0;
    m += 1;
  }
  if (m === 60) {
    m = 0;
    d += 1;
  }
  return { d, m, s };
}

/**
 * Degrees and two-digit arcminutes, e.g. 23°05′; the seconds show only through
 * their carry.
 * @param x degrees within a sign, [0, 30)
 * @returns text such as "23°05′"
 */
export function formatDegMin(x: number): string {
  const { d, m } = splitDegrees(x);
  return `${d}°${String(m).padStart(2, '0')}′`;
}
