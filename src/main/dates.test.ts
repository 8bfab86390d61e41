import { describe, expect, it } from 'vitest';
import { dayOffset, firstOfMonthStep, isLive, readingInstant, shiftDays } from './dates';

const at = (y: number, m: number, d: number, h = 12, min = 0) => new Date(y, m, d, h, min, 0, 0);

describe('the selected date', () => {
  it('is read at local noon unless it is today', () => {
    const now = at(2026, 2, 9, 21, 15);
    expect(readingInstant(at(2026, 2, 9, 3), now)).toEqual(now);
    expect(isLive(at(2026, 2, 8, 23, 59), now)).toBe(false);
    expect(readingInstant(at(2026, 2, 8, 23, 59), now)).toEqual(at(2026, 2, 8, 12));
  });

  it('moves by days keeping its time of day, and by months onto day 1', () => {
    expect(shiftDays(at(2026, 2, 1, 7, 30), -1)).toEqual(at(2026, 1, 28, 7, 30));
    expect(firstOfMonthStep(at(2026, 0, 31, 9), 1)).toEqual(at(2026, 1, 1, 9));
    expect(firstOfMonthStep(at(2026, 2, 31, 9), -1)).toEqual(at(2026, 1, 1, 9));
    expect(firstOfMonthStep(at(2026, 11, 31, 9), 1)).toEqual(at(2027, 0, 1, 9));
  });

  it('is a whole number of days from today whatever its time of day', () => {
    const now = at(2026, 2, 9, 0, 5);
    expect(dayOffset(at(2026, 2, 8, 23, 59), now)).toBe(-1);
    expect(dayOffset(at(2026, 2, 9, 23, 59), now)).toBe(0);
    expect(dayOffset(at(2026, 3, 9, 1), now)).toBe(31);
  });
});
