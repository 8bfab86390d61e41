/**
 * Chart-analysis benchmark: median time per call of what every reading
 * computes for one chart. Add a module's cases to CASES to measure it too.
 */
import { ANALYSIS_CASES, FORECAST_CASES } from './analysis.cases';
import { runAll } from './harness';
import { READING_CASES } from './reading.cases';

const CASES = [...ANALYSIS_CASES, ...READING_CASES, ...FORECAST_CASES];

runAll('KORVAN chart-analysis benchmark', CASES);
