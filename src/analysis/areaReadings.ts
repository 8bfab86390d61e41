/**
 * The day and month readings of the six areas: the words of each area at one
 * instant with its score averaged over the day or the month, and for a month
 * the sign changes that move through the area's houses.
 */
import { MS_PER_DAY } from '../engine/angles';
import { ingressesWithin } from '../engine/ingress';
import type { GrahaKey } from '../engine/tables';
import { houseFrom } from './chart';
import {
  canForecast,
  instantOf,
  meanAreaScores,
  readerOf,
  SAMPLES_PER_DAY,
  SAMPLES_PER_MONTH,
  type ProfileSource,
} from './forecastSamples';
import { areaBand, areaNarrative, type AreaNarrative, type AreaScore } from './lifeAreas';
import type { AreaReading } from './lifeReading';
import type { LifeAreaId } from './lifeAreaTables';
import { addLocalMonths, localMonthStart } from './localMonths';
import { storedSign } from './readingProfile';
import { roundHalfUp } from './round';
import { grahaName, ordinal, rashiName } from './words';

/** A sign change of the month as one area reads it. */
export interface AreaChange {
  key: GrahaKey;
  date: Date;
  text: string;
}

/** A month area: the day area's words and the sign changes through its houses. */
export interface MonthArea extends AreaNarrative {
  changes: AreaChange[];
}

/** The grahas whose sign changes a month reading lists, in order; the Moon changes sign too often to tell. */
const MONTH_CHANGE_GRAHAS: readonly GrahaKey[] = Object.freeze(['sun', 'mercury', 'venus', 'mars', 'jupiter', 'saturn', 'rahu', 'ketu']);

/** An area's words at the instant with its averaged score. */
function scoredNarrative(area: AreaScore, means: Record<LifeAreaId, number> | null, skipMoon: boolean): AreaNarrative {
  const mean = means?.[area.id];
  const score = typeof mean === 'number' ? roundHalfUp(mean) : area.score;
  return { ...areaNarrative(area, { skipMoon }), score, band: areaBand(score) };
}

/**
 * The day reading of the six areas.
 * @param source the person, or a reader of them
 * @param at the instant read; scores average it and 6, 12 and 18 hours on
 * @returns {span "day", at, areas}, or null when the profile cannot be forecast or anything fails
 */
export function dayAreaReading(source: ProfileSource, at: Date): AreaReading<AreaNarrative> | null {
  try {
    const t = instantOf(at);
    const reader = readerOf(source);
    const profile = reader.profile;
    if (!t || !canForecast(profile)) return null;
    const now = reader.readAt(t);
    if (!now) return null;
    const instants = Array.from({ length: SAMPLES_PER_DAY }, (_, k) => new Date(t.getTime() + (MS_PER_DAY * k) / SAMPLES_PER_DAY));
    const means = meanAreaScores(reader, instants);
    return { span: 'day', at: t, areas: now.areas.map((a) => scoredNarrative(a, means, false)) };
  } catch {
    return null;
  }
}

/**
 * The month reading of the six areas for the local calendar month that holds an instant.
 * @param source the person, or a reader of them
 * @param at any instant of the month
 * @returns {span "month", at: the month's middle instant, areas with their sign changes}, or null when the
 *   profile cannot be forecast or anything fails
 */
export function monthAreaReading(source: ProfileSource, at: Date): AreaReading<MonthArea> | null {
  try {
    const t = instantOf(at);
    const reader = readerOf(source);
    const profile = reader.profile;
    if (!t || !canForecast(profile)) return null;
    const start = localMonthStart(t);
    const end = addLocalMonths(start, 1, 1);
    const span = end.getTime() - start.getTime();
    const mid = new Date(start.getTime() + span / 2);
    const now = reader.readAt(mid);
    if (!now) return null;
    const instants = Array.from({ length: SAMPLES_PER_MONTH }, (_, k) => new Date(start.getTime() + ((2 * k + 1) / 10) * span));
    const means = meanAreaScores(reader, instants);
    const lagnaSign = now.reading.houses[0]?.signIndex ?? storedSign(profile.lagnaSign) ?? 0;
    const days = Math.round(span / MS_PER_DAY);
    const changes = MONTH_CHANGE_GRAHAS.flatMap((key) =>
      ingressesWithin(key, start, days)
        .filter((i) => i.date.getTime() >= start.getTime() && i.date.getTime() < end.getTime())
        .map((i) => ({ key, date: i.date, toSign: i.toSign, from: houseFrom(lagnaSign, i.fromSign), to: houseFrom(lagnaSign, i.toSign) })),
    ).sort((a, b) => a.date.getTime() - b.date.getTime());
    const areas = now.areas.map((area): MonthArea => ({
      ...scoredNarrative(area, means, true),
      changes: changes
        .filter((c) => area.houses.includes(c.to) || area.houses.includes(c.from))
        .map((c) => ({
          key: c.key,
          date: c.date,
          text: area.houses.includes(c.to)
            ? `${grahaName(c.key)} enters the ${ordinal(c.to)}, into ${rashiName(c.toSign)}`
            : `${grahaName(c.key)} leaves the ${ordinal(c.from)} for the ${ordinal(c.to)}`,
        })),
    }));
    return { span: 'month', at: mid, areas };
  } catch {
    return null;
  }
}
