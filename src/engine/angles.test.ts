import { describe, expect, it } from 'vitest';
import { addDays, addHours, addMs, formatDegMin, julianCenturies, julianDay, norm360, signedDelta, splitDegrees } from './angles';

describe('norm360 and signedDelta', () => {
  it.each([
    [-30, 330],
    [720, 0],
    [360, 0],
    [0, 0],
    [359.5, 359.5],
    [-720.25, 359.75],
    [-1e-14, 0], // a hair below 0 must not become 360
  ])('norm360(%d) = %d', (x, want) => {
    expect(norm360(x)).toBe(want);
  });

  it.each([
    [180, 180],
    [-180, 180],
    [190, -170],
    [-190, 170],
    [540, 180],
    [-1e-14, 0],
  ])('signedDelta(%d) = %d', (x, want) => {
    expect(signedDelta(x)).toBe(want);
  });
});

describe('degree text', () => {
  it.each([
    [29.99999, '30°00′'],
    [5.5, '5°30′'],
    [23 + 5 / 60, '23°05′'],
    [0, '0°00′'],
    [12 + 59 / 60 + 59.6 / 3600, '13°00′'],
  ])('formatDegMin(%d) = %s', (x, want) => {
    expect(formatDegMin(x)).toBe(want);
  });

  it('carries rounded seconds into minutes and degrees', () => {
    expect(splitDegrees(10 + 30 / 60 + 59.7 / 3600)).toEqual({ d: 10, m: 31, s: 0 });
    expect(splitDegrees(29.99999)).toEqual({ d: 30, m: 0, s: 0 });
  });
});

describe('time utilities', () => {
  it('Julian date and centuries on universal time', () => {
    const j2000 = new Date(Date.UTC(2000, 0, 1, 12));
    expect(julianDay(new Date(0))).toBe(2440587.5);
    expect(julianDay(j2000)).toBe(2451545);
    expect(julianCenturies(j2000)).toBe(0);
    expect(julianCenturies(new Date(Date.UTC(2100, 0, 1, 12)))).toBeCloseTo(1, 12);
  });

  it('adds without changing the argument', () => {
    const t = new Date(Date.UTC(2026, 2, 29, 0, 30));
    expect(addMs(t, 1).getTime() - t.getTime()).toBe(1);
    expect(addHours(t, -1.5).getTime() - t.getTime()).toBe(-5400000);
    expect(addDays(t, 1).getTime() - t.getTime()).toBe(86400000);
    expect(t.toISOString()).toBe('2026-03-29T00:30:00.000Z');
  });
});
