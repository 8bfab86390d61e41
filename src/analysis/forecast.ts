/**
 * The area forecast: one bar per day or per calendar month, each the mean of
 * the six transit area scores over several sampled instants.
 */
import { MS_PER_DAY } from '../engine/angles';
import {
  averageSamples,
  highLow,
  instantOf,
  readerOf,
  sampleAreas,
  SAMPLES_PER_DAY,
  SAMPLES_PER_MONTH,
  type AreaMark,
  type ProfileSource,
} from './forecastSamples';
import type { LifeAreaId } from './lifeAreaTables';
import { addLocalMonths } from './localMonths';

/** Above this many days a custom range is shown in months. */
export const MAX_RANGE_DAYS = 45;
/** The most months a custom range shows. */
export const MAX_RANGE_MONTHS = 36;

export type BarUnit = 'day' | 'month';

/** One bar of the outlook. */
export interface ForecastBar {
  /** The start of the bar. */
  at: Date;
  unit: BarUnit;
  /** The mean of the samples' means, unrounded, 0–100. */
  score: number;
  /** Area id → mean score, unrounded. */
  byId: Record<LifeAreaId, number>;
  high: AreaMark;
  low: AreaMark;
}

export interface ForecastSummary {
  /** The mean of the bar scores. */
  mean: number;
  best: ForecastBar;
  worst: ForecastBar;
  /** Best score minus worst score. */
  spread: number;
}

const count = (n: unknown, fallback: number) => (typeof n === 'number' && Number.isFinite(n) ? Math.max(0, Math.floor(n)) : fallback);

/** Where bar i of a series starts and which instants it samples. */
type BarPlan = (from: Date, i: number) => { start: Date; samples: Date[] };

/** A series of n bars from `from`; bars whose samples all fail are left out. */
function series(profile: ProfileSource, fromOption: Date, n: number, unit: BarUnit, plan: BarPlan): ForecastBar[] {
  const from = instantOf(fromOption);
  if (!from) return [];
  const reader = readerOf(profile);
  const out: ForecastBar[] = [];
  for (let i = 0; i < n; i++) {
    const { start, samples } = plan(from, i);
    const avg = averageSamples(samples.map((t) => sampleAreas(reader, t)));
    if (avg) out.push({ at: start, unit, score: avg.mean, byId: avg.byId, ...highLow(avg.byId) });
  }
  return out;
}

/**
 * Day bars: each starts a whole number of 24-hour steps from `from` and averages
 * four samples 6 hours apart.
 * @param profile the person, or a reader of them
 * @param options from (the first bar's start), days (default 7)
 * @returns the bars in order; a day whose samples all fail is left out; empty for an invalid from
 */
export function forecastDays(profile: ProfileSource, options: { from: Date; days?: number }): ForecastBar[] {
  return series(profile, options.from, count(options.days, 7), 'day', (from, s) => {
    const start = from.getTime() + s * MS_PER_DAY;
    const samples = Array.from({ length: SAMPLES_PER_DAY }, (_, k) => new Date(start + (MS_PER_DAY * k) / SAMPLES_PER_DAY));
    return { start: new Date(start), samples };
  });
}

/**
 * Month bars: each runs from the 1st of a local calendar month at from's time of
 * day to the 1st of the next, and averages five samples spread evenly over it.
 * @param profile the person, or a reader of them
 * @param options from (its own month is the first), months (default 7)
 * @returns the bars in order; a month whose samples all fail is left out; empty for an invalid from
 */
export function forecastMonths(profile: ProfileSource, options: { from: Date; months?: number }): ForecastBar[] {
  return series(profile, options.from, count(options.months, 7), 'month', (from, i) => {
    const start = addLocalMonths(from, i, 1);
    const span = addLocalMonths(from, i + 1, 1).getTime() - start.getTime();
    const samples = Array.from({ length: SAMPLES_PER_MONTH }, (_, k) => new Date(start.getTime() + ((k + 0.5) / SAMPLES_PER_MONTH) * span));
    return { start, samples };
  });
}

/**
 * The bars of a custom range: days up to 45 days (the day of `to` is not a bar),
 * else the months from from's month to to's, counted inclusively, at most 36.
 * @param profile the person, or a reader of them
 * @param options from and to
 * @returns the bars; empty when either is an invalid Date or to is not after from
 */
export function forecastRange(profile: ProfileSource, options: { from: Date; to: Date }): ForecastBar[] {
  const from = instantOf(options.from);
  const to = instantOf(options.to);
  if (!from || !to || to.getTime() <= from.getTime()) return [];
  const n = Math.round((to.getTime() - from.getTime()) / MS_PER_DAY);
  if (n <= MAX_RANGE_DAYS) return forecastDays(profile, { from, days: Math.max(1, n) });
  const months = (to.getFullYear() - from.getFullYear()) * 12 + (to.getMonth() - from.getMonth()) + 1;
  return forecastMonths(profile, { from, months: Math.min(MAX_RANGE_MONTHS, Math.max(1, months)) });
}

/**
 * The summary of a series.
 * @param bars the series in order
 * @returns mean, best (first of the highest), worst (last of the lowest) and spread; null for no bars
 */
export function forecastSummary(bars: readonly ForecastBar[]): ForecastSummary | null {
  if (!bars.length) return null;
  let best = bars[0];
  let worst = bars[0];
  for (const b of bars) {
    if (b.score > best.score) best = b;
    if (b.score <= worst.score) worst = b;
  }
  return { mean: bars.reduce((s, b) => s + b.score, 0) / bars.length, best, worst, spread: best.score - worst.score };
}
