/** The outlook series of a profile for a stretch. */
import { forecastDays, forecastMonths, forecastRange, type ForecastBar, type ProfileSource } from '../../analysis';
import { parseIsoDate } from '../../engine';

/**
 * The bars of a stretch: "7m" seven months and "custom" the range between its two local dates (each taken
 * at local noon), both from the current instant; anything else seven days from the current instant.
 * @param profile the person, or a reader of them
 * @param range "7d", "7m" or "custom"
 * @param dates from and to, year-month-day local dates (custom only)
 * @param now the current instant, from the frame's clock
 */
export function forecastSeries(
  profile: ProfileSource,
  range: string,
  { from, to }: { from: string; to: string },
  now: Date,
): ForecastBar[] {
  if (range === '7m') return forecastMonths(profile, { from: now, months: 7 });
  if (range === 'custom' && from && to) {
    const a = parseIsoDate(from);
    const b = parseIsoDate(to);
    return a && b ? forecastRange(profile, { from: a, to: b }) : [];
  }
  return forecastDays(profile, { from: now, days: 7 });
}
