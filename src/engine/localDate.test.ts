import { describe, expect, it } from 'vitest';
import { isoDate, localDateAt, parseIsoDate, sameDay } from './localDate';

describe('local dates', () => {
  it.each([
    ['2024-02-30', 2024, 2, 1], // rolls over into March
    ['2026-12-14', 2026, 11, 14],
    ['2026-13-01', 2027, 0, 1],
    ['987-3-7', 987, 2, 7],
  ])('parseIsoDate(%s) is local noon of the day', (text, y, m, d) => {
    const t = parseIsoDate(text)!;
    expect([t.getFullYear(), t.getMonth(), t.getDate(), t.getHours(), t.getMinutes(), t.getMilliseconds()]).toEqual([y, m, d, 12, 0, 0]);
  });

  it.each(['', '2026-12', '2026-00-10', '2026-12-0', 'x-1-2', '2026--1', 'Infinity-1-1', '99999999-1-1'])(
    'parseIsoDate(%j) is null',
    (text) => {
      expect(parseIsoDate(text)).toBeNull();
    },
  );

  it('writes the computer-zone date with two-digit month and day, the year unpadded', () => {
    expect(isoDate(localDateAt(2026, 2, 7, 23))).toBe('2026-03-07');
    expect(isoDate(localDateAt(987, 0, 1, 0))).toBe('987-01-01');
    expect(isoDate(parseIsoDate('2026-12-14')!)).toBe('2026-12-14');
  });

  it('compares days in the computer zone; a missing value is never the same day', () => {
    expect(sameDay(localDateAt(2026, 0, 1, 0), localDateAt(2026, 0, 1, 23))).toBe(true);
    expect(sameDay(localDateAt(2026, 0, 1, 23), localDateAt(2026, 0, 2, 0))).toBe(false);
    expect(sameDay(null, new Date())).toBe(false);
    expect(sameDay(undefined, undefined)).toBe(false);
  });
});
