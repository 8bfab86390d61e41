/** Benchmark cases of the sky snapshot, the Vedic day, the panchang and the month calendar. */
import { calendarMonth, dayTimes, panchangAt, skySnapshot } from '../src/engine/index';
import type { BenchCase } from './harness';

const BASE = Date.UTC(2026, 11, 14, 6, 30);
const HOUR = 3600000;
const DELHI = { lat: 28.6139, lon: 77.209 };

/** An instant i × 7 h 13 min after the base, so successive calls see different skies. */
const instant = (i: number) => new Date(BASE + i * 7.22 * HOUR);

export const SKY_TIME_CASES: readonly BenchCase[] = [
  { name: 'skySnapshot', targetMs: 0.5, runs: 2000, fn: (i) => skySnapshot(instant(i)) },
  { name: 'dayTimes (Delhi)', targetMs: 2, runs: 500, fn: (i) => dayTimes(instant(i), DELHI) },
  { name: 'panchangAt (all limb starts and ends)', targetMs: 6, runs: 300, fn: (i) => panchangAt(instant(i)) },
  {
    // what the Kaala tab shows of one day: the Vedic day's divisions and the five limbs at its sunrise
    name: "one day's full panchang (dayTimes + panchangAt at sunrise)",
    targetMs: 2.5,
    runs: 300,
    fn: (i) => {
      const d = dayTimes(instant(i), DELHI);
      return panchangAt(d.day.sunrise, d.day.sunrise);
    },
  },
  { name: 'calendarMonth (Delhi)', targetMs: 60, runs: 24, fn: (i) => calendarMonth(2026, i % 12, DELHI) },
];
