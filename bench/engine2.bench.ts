/**
 * Timing figures for the sign-change searches, the natal chart and the dasha.
 * Prints the median of repeated runs after a warm-up; nothing is asserted.
 */
import { MS_PER_DAY } from '../src/engine/angles';
import { dashaYearsToMs, runningDasha } from '../src/engine/dasha';
import { natalChart } from '../src/engine/natal';
import { nextChanges, signTimeline } from '../src/engine/transit';

const start = Date.UTC(2026, 11, 14, 12);

/** Median wall time in ms of fn over runs calls, each with its own instant, after warm calls. */
function medianMs(runs: number, warm: number, fn: (k: number) => unknown): number {
  for (let k = 0; k < warm; k++) fn(k);
  const times: number[] = [];
  for (let k = 0; k < runs; k++) {
    const t0 = performance.now();
    fn(k);
    times.push(performance.now() - t0);
  }
  times.sort((a, b) => a - b);
  const mid = Math.floor(times.length / 2);
  return times.length % 2 ? times[mid] : (times[mid - 1] + times[mid]) / 2;
}

const instant = (k: number) => new Date(start + k * 11.3 * MS_PER_DAY);
const birth = new Date(Date.UTC(1990, 4, 17, 9));

const rows: [string, number, string][] = [
  ['nextChanges, nine grahas', medianMs(30, 3, (k) => nextChanges(instant(k))), '≤ 100 ms'],
  ['signTimeline, saturn (12 ingresses)', medianMs(10, 2, (k) => signTimeline('saturn', instant(k))), '≤ 500 ms'],
  ['natalChart', medianMs(500, 50, (k) => natalChart(new Date(birth.getTime() + k * 3607000), 28.61, 77.21)), '≤ 1 ms'],
  ['runningDasha', medianMs(2000, 100, (k) => runningDasha(birth, 123.4, new Date(birth.getTime() + dashaYearsToMs(k * 0.05)))), ''],
];

console.log(`engine timings on Node ${process.version} (median)`);
for (const [name, ms, target] of rows) {
  console.log(`  ${name.padEnd(38)} ${ms.toFixed(3).padStart(9)} ms  ${target}`);
}
