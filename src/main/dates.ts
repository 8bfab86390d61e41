/**
 * The selected date and the instant a render reads. Every day other than
 * today is read at its local noon (the computer's zone), whatever time of
 * day the selected date carries.
 */
import { MS_PER_DAY, localDateAt, sameDay } from '../engine';

/** The selected date falls on today's local day. */
export function isLive(selected: Date, now: Date): boolean {
  return sameDay(selected, now);
}

/** The local day of an instant at 12:00:00.000. */
export function localNoon(t: Date): Date {
  return localDateAt(t.getFullYear(), t.getMonth(), t.getDate(), 12);
}

/** Now while live, else the selected day's local noon. */
export function readingInstant(selected: Date, now: Date): Date {
  return isLive(selected, now) ? new Date(now.getTime()) : localNoon(selected);
}

/** The date moved by whole calendar days, its wall-clock time of day kept. */
export function shiftDays(t: Date, days: number): Date {
  const out = new Date(t.getTime());
  out.setDate(out.getDate() + days);
  return out;
}

/**
 * Day 1 of the month `step` months from the date's month, its time of day
 * kept (31 January + 1 is 1 February, never 3 March).
 */
export function firstOfMonthStep(t: Date, step: number): Date {
  const out = new Date(t.getTime());
  out.setDate(1);
  out.setMonth(out.getMonth() + step);
  return out;
}

/** Whole days from today to the selected date, both taken at local noon. */
export function dayOffset(selected: Date, now: Date): number {
  return Math.round((localNoon(selected).getTime() - localNoon(now).getTime()) / MS_PER_DAY);
}
