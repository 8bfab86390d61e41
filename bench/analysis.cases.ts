/** Benchmark cases of the chart analysis on ready-made natal charts (the chart itself is not timed). */
import { balaTable, detectYogas, favourTable, yogaChart } from '../src/analysis/index';
import { natalChart, type NatalChart } from '../src/engine/index';
import type { BenchCase } from './harness';

const BIRTH = Date.UTC(1990, 4, 17, 3, 12);
const DAY = 86400000;

/** Sixty birth charts, 37.3 days apart, so the calls do not see one chart only. */
const CHARTS: readonly NatalChart[] = Array.from({ length: 60 }, (_, i) => natalChart(new Date(BIRTH + i * 37.3 * DAY), 28.6139, 77.209));
const chart = (i: number) => CHARTS[i % CHARTS.length];

export const ANALYSIS_CASES: readonly BenchCase[] = [
  { name: 'detectYogas (natal chart)', targetMs: 0.5, runs: 5000, fn: (i) => detectYogas(yogaChart(chart(i).grahas, chart(i).lagnaSign, 'natal')) },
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
];
