/**
 * The day against which a view of one Vedic day shows its times: the
 * reading instant's calendar day when the Vedic day began on it. Before
 * sunrise the rows are the previous day's, so no day is: every time of such
 * a view carries its weekday ("Thu 06:39", "Fri 00:38"), and none can be
 * taken for a time of the day the header names.
 */
import type { VedicDay } from '../engine/vedicDay';
import { dayOf, type DayMark } from './format';

/**
 * @param day the Vedic day the view lays out
 * @param now the reading instant
 * @param tz the place's zone
 * @returns the mark of now's day, or null when the Vedic day began on another day
 */
export function shownDay(day: Pick<VedicDay, 'sunrise'>, now: Date, tz?: string | null): DayMark {
  const on = dayOf(now, tz);
  return on !== null && dayOf(day.sunrise, tz) === on ? on : null;
}
