/**
 * Engine benchmark: median time per call of the operations the frame runs on
 * every render or caches. Add a module's cases to CASES to measure it too.
 */
import { runAll } from './harness';
import { SKY_TIME_CASES } from './skyTime.cases';
import { TRANSIT_CASES } from './transit.cases';

const CASES = [...SKY_TIME_CASES, ...TRANSIT_CASES];

runAll('KORVAN engine benchmark', CASES);
