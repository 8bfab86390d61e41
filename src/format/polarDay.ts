/**
 * What a day without a sunrise or a sunset says in place of them, worded
 * once so that every view of the day reads the same.
 */
import type { VedicDay } from '../engine/vedicDay';
import { time } from './format';

/**
 * The sentence that stands for the sunrise and the sunset of a fallback day
 * ("The Sun does not set today (midnight sun); the hours are counted from
 * 06:00."), with the time it is counted from in the place's zone.
 * @param day the Vedic day
 * @param tz the place's zone
 * @returns null for a day with the Sun's own sunrise
 */
export function polarDayNote(day: VedicDay, tz?: string | null): string | null {
  if (!day.degenerate) return null;
  const sun = day.polar === 'midnightSun' ? 'The Sun does not set today (midnight sun)' : 'The Sun does not rise today (polar night)';
  return `${sun}; the hours are counted from ${time(day.sunrise, tz)}.`;
}
