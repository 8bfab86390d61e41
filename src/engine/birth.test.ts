import { describe, expect, it } from 'vitest';
import { birthInstant, birthToUtc, hasValidBirth, type BirthData } from './birth';

const base: BirthData = { date: '1990-05-17', time: '14:30', lat: 28.61, lon: 77.21, offsetMinutes: 330 };
const withBirth = (patch: Partial<BirthData>) => ({ birth: { ...base, ...patch } });

describe('birthToUtc', () => {
  it('reads the local time as UTC and takes the offset away', () => {
    expect(birthToUtc({ year: 1990, month: 5, day: 17, hour: 14, minute: 30, offsetMinutes: 330 }).toISOString()).toBe(
      '1990-05-17T09:00:00.000Z',
    );
    expect(birthToUtc({ year: 2001, month: 1, day: 1, hour: 0, minute: 15, offsetMinutes: -300 }).toISOString()).toBe(
      '2001-01-01T05:15:00.000Z',
    );
  });

  it('rolls days past the end of a month into the next, and keeps two-digit years literal', () => {
    expect(birthToUtc({ year: 2023, month: 2, day: 31, hour: 12, minute: 0, offsetMinutes: 0 }).toISOString()).toBe(
      '2023-03-03T12:00:00.000Z',
    );
    expect(birthToUtc({ year: 50, month: 1, day: 1, hour: 0, minute: 0, offsetMinutes: 0 }).getUTCFullYear()).toBe(50);
  });
});

describe('hasValidBirth', () => {
  it.each<[string, Partial<BirthData>, boolean]>([
    ['a complete record', {}, true],
    ['year 1800', { date: '1800-01-01' }, true],
    ['year 2200', { date: '2200-12-31' }, true],
    ['year 1799', { date: '1799-12-31' }, false],
    ['year 2201', { date: '2201-01-01' }, false],
    ['2023-02-31 (day not checked against the month)', { date: '2023-02-31' }, true],
    ['month 13', { date: '2000-13-01' }, false],
    ['day 0', { date: '2000-01-00' }, false],
    ['day 32', { date: '2000-01-32' }, false],
    ['a date with two parts', { date: '2000-01' }, false],
    ['a date part that is not a number', { date: '2000-0x-01' }, false],
    ['an empty date part', { date: '2000--01' }, false],
    ['no date', { date: null }, false],
    ['an empty time', { time: '' }, false],
    ['time 7:05', { time: '7:05' }, true],
    ['time 23:59 with seconds after it', { time: '23:59:30' }, true],
    ['time 12:60', { time: '12:60' }, false],
    ['time 24:00', { time: '24:00' }, false],
    ['a time with one part', { time: '1230' }, false],
    ['lat 90 and lon −180', { lat: 90, lon: -180 }, true],
    ['lat 90.5', { lat: 90.5 }, false],
    ['lon 180.1', { lon: 180.1 }, false],
    ['lat null', { lat: null }, false],
    ['lon NaN', { lon: NaN }, false],
  ])('%s → %s', (_name, patch, valid) => {
    expect(hasValidBirth(withBirth(patch))).toBe(valid);
  });

  it('is false for a profile without birth data', () => {
    expect(hasValidBirth({})).toBe(false);
    expect(hasValidBirth({ birth: null })).toBe(false);
    expect(hasValidBirth(null)).toBe(false);
  });
});

describe('birthInstant', () => {
  it('takes 05:30 local with no stored offset as 00:00 UTC the same day', () => {
    for (const offsetMinutes of [undefined, null]) {
      expect(birthInstant(withBirth({ date: '2000-06-15', time: '05:30', offsetMinutes }))?.toISOString()).toBe('2000-06-15T00:00:00.000Z');
    }
  });

  it('keeps a stored offset of 0 as 0', () => {
    expect(birthInstant(withBirth({ date: '2000-06-15', time: '05:30', offsetMinutes: 0 }))?.toISOString()).toBe(
      '2000-06-15T05:30:00.000Z',
    );
  });

  it('is null when the birth data are not valid', () => {
    expect(birthInstant(withBirth({ time: '12:60' }))).toBeNull();
  });
});
