/** Benchmark cases of the chart analysis on ready-made charts and skies (building them is not timed). */
import {
  balaTable,
  barDetail,
  detectYogas,
  forecastDays,
  forecastMonths,
  forecastRange,
  favourTable,
  transitContacts,
  vargaCharts,
  vargaSummary,
  VARGAS,
  yogaChart,
} from '../src/analysis/index';
import { natalChart, skySnapshot, type NatalChart, type SkySnapshot } from '../src/engine/index';
import type { BenchCase } from './harness';

const BIRTH = Date.UTC(1990, 4, 17, 3, 12);
const DAY = 86400000;

/** Sixty birth charts, 37.3 days apart, so the calls do not see one chart only. */
const CHARTS: readonly NatalChart[] = Array.from({ length: 60 }, (_, i) => natalChart(new Date(BIRTH + i * 37.3 * DAY), 28.6139, 77.209));
const chart = (i: number) => CHARTS[i % CHARTS.length];
/** Forty skies, 9.1 days apart. */
const SKIES: readonly SkySnapshot[] = Array.from({ length: 40 }, (_, i) =>
  skySnapshot(new Date(Date.UTC(2026, 11, 15, 12) + i * 9.1 * DAY)),
);

export const ANALYSIS_CASES: readonly BenchCase[] = [
  {
    name: 'detectYogas (natal chart)',
    targetMs: 0.5,
    runs: 5000,
    fn: (i) => detectYogas(yogaChart(chart(i).grahas, chart(i).lagnaSign, 'natal')),
  },
  {
    name: 'favourTable + balaTable (natal chart)',
    targetMs: 0.5,
    runs: 5000,
    fn: (i) => {
      const c = chart(i);
      favourTable(c, { lagnaSign: c.lagnaSign, moonSign: c.moonSign, kind: 'natal' });
      return balaTable(c, { lagnaSign: c.lagnaSign, ascendantDeg: c.ascendant });
    },
  },
  { name: 'transitContacts (one sky, one chart)', targetMs: 1, runs: 5000, fn: (i) => transitContacts(SKIES[i % SKIES.length], chart(i)) },
  {
    name: 'vargaCharts + vargaSummary of all 16',
    targetMs: 3,
    runs: 3000,
    fn: (i) => {
      const vc = vargaCharts(chart(i));
      return vc && VARGAS.map((v) => vargaSummary(vc, v.id));
    },
  },
];

const FORECAST_PROFILE = {
  id: 'p-bench-forecast',
  name: 'Bench',
  updatedAt: 1,
  lagnaSign: 0,
  moonSign: 0,
  birth: { date: '1990-05-17', time: '08:42', lat: 28.6139, lon: 77.209, offsetMinutes: 330, tz: 'Asia/Kolkata', place: 'Delhi' },
};
/** Each call starts on another day (or month), so no two calls read the same instants. */
const forecastFrom = (i: number) => new Date(Date.UTC(2026, 11, 15, 12) + i * 3.7 * DAY);
const MONTH_BARS = forecastMonths(FORECAST_PROFILE, { from: forecastFrom(0), months: 36 });

export const FORECAST_CASES: readonly BenchCase[] = [
  {
    name: 'forecastDays (7 days, 28 readings)',
    targetMs: 60,
    runs: 40,
    fn: (i) => forecastDays(FORECAST_PROFILE, { from: forecastFrom(i), days: 7 }),
  },
  {
    name: 'forecastMonths (7 months, 35 readings)',
    targetMs: 60,
    runs: 40,
    fn: (i) => forecastMonths(FORECAST_PROFILE, { from: forecastFrom(i * 10), months: 7 }),
  },
  {
    name: 'forecastRange (36 months, 180 readings)',
    targetMs: 300,
    runs: 12,
    fn: (i) => forecastRange(FORECAST_PROFILE, { from: forecastFrom(i * 10), to: forecastFrom(i * 10 + 300) }),
  },
  {
    name: 'barDetail (one month bar, bar before computed)',
    targetMs: 80,
    runs: 36,
    fn: (i) => barDetail(FORECAST_PROFILE, MONTH_BARS[i % MONTH_BARS.length], { stretch: MONTH_BARS }),
  },
];
