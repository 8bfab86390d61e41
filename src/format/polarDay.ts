/**
 * What a day near or beyond the polar circles says in place of its sunrise
 * and sunset, worded once so that every view of the day reads the same.
 */
import { beginsAfter, type VedicDay } from '../engine/vedicDay';
import { formatterFor, time, timeOn, weekdayDate, type DayMark } from './format';

/**
 * The sentence that stands for the sunrise and the sunset of a fallback day,
 * with the time it is counted from in the place's zone: "The Sun does not
 * set today (midnight sun); the hours are counted from 06:00." where the Sun
 * neither rises nor sets on it; where it still rises or sets, "The next
 * sunrise is more than three days away; the hours are counted from 06:00."
 * (its own rise and set are shown beside it, `sunriseText`).
 * @param day the Vedic day
 * @param tz the place's zone
 * @returns null for a day with the Sun's own sunrise
 */
export function polarDayNote(day: VedicDay, tz?: string | null): string | null {
  if (!day.degenerate) return null;
  const from = `the hours are counted from ${time(day.sunrise, tz)}.`;
  if (day.sun.rise || day.sun.set) return `The next sunrise is more than three days away; ${from}`;
  const sun = day.polar === 'midnightSun' ? 'The Sun does not set today (midnight sun)' : 'The Sun does not rise today (polar night)';
  return `${sun}; ${from}`;
}

/**
 * The sentence for a day found before it began (the Sun has not risen for
 * more than 26 hours): "The Sun has not risen since Mon 26 Oct 2026; the next
 * sunrise is on Tue 16 Feb at 11:20."
 * @param day the Vedic day
 * @param now the reading instant
 * @param tz the place's zone
 * @returns null for a day that has begun by now
 */
export function notRisenNote(day: VedicDay, now: Date, tz?: string | null): string | null {
  if (!beginsAfter(day, now)) return null;
  const since = day.lastSunrise
    ? `since ${weekdayDate(day.lastSunrise, tz)} ${formatterFor(tz, { year: 'numeric' }).format(day.lastSunrise)}`
    : 'for more than a year';
  return `The Sun has not risen ${since}; the next sunrise is on ${weekdayDate(day.sunrise, tz)} at ${time(day.sunrise, tz)}.`;
}

/** The sentence a day's view shows for its sunrise and sunset, or null for an ordinary day. */
export function dayNote(day: VedicDay, now: Date, tz?: string | null): string | null {
  return polarDayNote(day, tz) ?? notRisenNote(day, now, tz);
}

/**
 * The Sun's own rise and set of a day as shown: for a fallback day the rise
 * and set it still has, "—" where there is none; each time as `timeOn`
 * the day it is read against.
 * @param on the day the view shows its times against (`shownDay`)
 */
export function sunTimes(day: VedicDay, on: DayMark, tz?: string | null): { rise: string; set: string } {
  const [rise, set] = day.degenerate ? [day.sun.rise, day.sun.set] : [day.sunrise, day.sunset];
  return { rise: timeOn(rise, on, tz), set: timeOn(set, on, tz) };
}
