/** Benchmark cases of the sign-change searches, the natal chart and the dasha. */
import { MS_PER_DAY } from '../src/engine/angles';
import { dashaYearsToMs, runningDasha } from '../src/engine/dasha';
import { natalChart } from '../src/engine/natal';
import { nextChanges, signTimeline } from '../src/engine/transit';
import type { BenchCase } from './harness';

const START = Date.UTC(2026, 11, 14, 12);
const BIRTH = new Date(Date.UTC(1990, 4, 17, 9));

/** An instant i × 11.3 days after the start, so successive calls search different skies. */
const instant = (i: number) => new Date(START + i * 11.3 * MS_PER_DAY);

export const TRANSIT_CASES: readonly BenchCase[] = [
  { name: 'nextChanges, nine grahas', targetMs: 100, runs: 30, fn: (i) => nextChanges(instant(i)) },
  { name: 'signTimeline, saturn (12 ingresses)', targetMs: 500, runs: 10, fn: (i) => signTimeline('saturn', instant(i)) },
  { name: 'natalChart', targetMs: 1, runs: 500, fn: (i) => natalChart(new Date(BIRTH.getTime() + i * 3607000), 28.61, 77.21) },
  { name: 'runningDasha', runs: 2000, fn: (i) => runningDasha(BIRTH, 123.4, new Date(BIRTH.getTime() + dashaYearsToMs(i * 0.05))) },
];
