/**
 * A small benchmark harness: runs a case repeatedly after a warm-up and prints
 * its median time per call against its target. Figures only; nothing fails.
 */

export interface BenchCase {
  /** what is measured, as printed */
  name: string;
  /** the goal for the median, ms; none for a figure kept only to watch */
  targetMs?: number;
  /** calls timed after the warm-up */
  runs: number;
  /** one call; i counts the runs so each call can take a different instant */
  fn: (i: number) => unknown;
}

export interface BenchResult {
  name: string;
  medianMs: number;
  targetMs?: number;
  runs: number;
}

/** Runs one case: a tenth of its runs (at least 2) to warm up, then `runs` timed calls. */
export function measure(c: BenchCase): BenchResult {
  const warm = Math.max(2, Math.ceil(c.runs / 10));
  for (let i = 0; i < warm; i++) c.fn(i);
  const times: number[] = [];
  for (let i = 0; i < c.runs; i++) {
    const t0 = performance.now();
    c.fn(warm + i);
    times.push(performance.now() - t0);
  }
  times.sort((a, b) => a - b);
  const mid = times.length >> 1;
  const medianMs = times.length % 2 ? times[mid] : (times[mid - 1] + times[mid]) / 2;
  return { name: c.name, medianMs, targetMs: c.targetMs, runs: c.runs };
}

/** Runs every case and prints one line each. */
export function runAll(title: string, cases: readonly BenchCase[]): BenchResult[] {
  console.log(`${title} (Node ${process.version}, median per call)`);
  const results = cases.map(measure);
  const width = Math.max(...results.map((r) => r.name.length));
  for (const r of results) {
    const verdict =
      r.targetMs === undefined ? 'no target' : `target ≤ ${r.targetMs} ms   ${r.medianMs <= r.targetMs ? 'within target' : 'OVER TARGET'}`;
    console.log(`  ${r.name.padEnd(width)}  ${r.medianMs.toFixed(3).padStart(9)} ms   ${verdict}   (${r.runs} runs)`);
  }
  return results;
}
