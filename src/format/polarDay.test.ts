import { describe, expect, it } from 'vitest';
import type { VedicDay } from '../engine/vedicDay';
import { polarDayNote } from './polarDay';

const H = 3_600_000;
const six = new Date(Date.UTC(2026, 5, 21, 6));
const bounds = {
  sunrise: six,
  sunset: new Date(+six + 12 * H),
  nextSunrise: new Date(+six + 24 * H),
  dayLength: 12 * H,
  nightLength: 12 * H,
};

describe('polarDayNote', () => {
  it.each([
    ['midnightSun', 'UTC', 'The Sun does not set today (midnight sun); the hours are counted from 06:00.'],
    ['polarNight', 'UTC', 'The Sun does not rise today (polar night); the hours are counted from 06:00.'],
    // the 06:00 of the computer's zone, shown on the place's clock
    ['polarNight', 'Europe/Oslo', 'The Sun does not rise today (polar night); the hours are counted from 08:00.'],
  ] as const)('%s in %s', (polar, tz, want) => {
    expect(polarDayNote({ ...bounds, degenerate: true, polar }, tz)).toBe(want);
  });

  it('says nothing for a day the Sun rose on', () => {
    const day: VedicDay = { ...bounds, degenerate: false };
    expect(polarDayNote(day, 'UTC')).toBeNull();
  });
});
