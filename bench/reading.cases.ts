/** Benchmark case of the personal reading record: one profile with a birth chart, read at different instants. */
import { buildReading } from '../src/analysis/index';
import { skySnapshot, type SkySnapshot } from '../src/engine/index';
import type { BenchCase } from './harness';

const DAY = 86400000;
const PROFILE = {
  id: 'p-bench',
  name: 'Bench',
  lagnaSign: 0,
  moonSign: 0,
  birth: { date: '1990-05-17', time: '08:42', lat: 28.6139, lon: 77.209, offsetMinutes: 330, tz: 'Asia/Kolkata', place: 'Delhi' },
};
/** Forty skies, 9.1 days apart; building them is not timed. */
const SKIES: readonly SkySnapshot[] = Array.from({ length: 40 }, (_, i) =>
  skySnapshot(new Date(Date.UTC(2026, 11, 15, 12) + i * 9.1 * DAY)),
);

export const READING_CASES: readonly BenchCase[] = [
  {
    name: 'buildReading (profile with a birth chart)',
    targetMs: 1,
    runs: 3000,
    fn: (i) => {
      const sky = SKIES[i % SKIES.length];
      return buildReading(PROFILE, sky, sky.date);
    },
  },
];
