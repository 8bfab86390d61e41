/**
 * What a view says where a birth chart has a dasha cycle but none runs at
 * the reading instant, worded once for every view of the dasha.
 */
import { DASHA_CYCLE_YEARS, dashaYearsToMs, type DashaPeriod } from '../engine/dasha';
import { dayMonYear } from './format';

/**
 * The sentence for a lifetime list with no period running at an instant:
 * "The 120-year cycle ended on 01 Jan 1920." after its end (the periods past
 * it have run out too), "The cycle begins at birth, on 01 Jan 1800." before
 * birth.
 * @param life the lifetime mahadashas, from birth
 * @param at the reading instant
 * @param tz the place's zone
 * @returns null without a lifetime list, or while the cycle runs
 */
export function dashaOutsideNote(life: readonly DashaPeriod[] | null | undefined, at: Date, tz?: string | null): string | null {
  const birth = life?.[0]?.start.getTime();
  if (birth === undefined) return null;
  const t = at.getTime();
  const end = birth + dashaYearsToMs(DASHA_CYCLE_YEARS);
  if (t >= end) return `The ${DASHA_CYCLE_YEARS}-year cycle ended on ${dayMonYear(end, tz)}.`;
  if (t < birth) return `The cycle begins at birth, on ${dayMonYear(birth, tz)}.`;
  return null;
}
