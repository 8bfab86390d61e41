import { describe, expect, it } from 'vitest';
import type { VedicDay } from '../engine/vedicDay';
import { dayOf } from './format';
import { dayNote, polarDayNote, sunTimes } from './polarDay';

const H = 3_600_000;
const six = new Date(Date.UTC(2026, 10, 27, 6));
const bounds = {
  sunrise: six,
  sunset: new Date(+six + 12 * H),
  nextSunrise: new Date(+six + 24 * H),
  dayLength: 12 * H,
  nightLength: 12 * H,
};
const NONE = { rise: null, set: null };
const at = (h: number, m = 0) => new Date(+six + (h - 6) * H + m * 60_000);
const noon = at(12);

describe('what a day near the polar circles says for its sunrise and sunset', () => {
  const TURNING = 'The next sunrise is more than three days away; the hours are counted from 06:00.';
  it.each([
    [
      'midnight sun',
      { polar: 'midnightSun', sun: NONE },
      'UTC',
      'The Sun does not set today (midnight sun); the hours are counted from 06:00.',
      '—',
      '—',
    ],
    [
      'polar night',
      { polar: 'polarNight', sun: NONE },
      'UTC',
      'The Sun does not rise today (polar night); the hours are counted from 06:00.',
      '—',
      '—',
    ],
    // the 06:00 of the computer's zone, shown on the place's clock
    [
      'polar night, Oslo',
      { polar: 'polarNight', sun: NONE },
      'Europe/Oslo',
      'The Sun does not rise today (polar night); the hours are counted from 07:00.',
      '—',
      '—',
    ],
    // Tromsø, 27 Nov 2026: the Sun's centre is below at noon, yet it rises and sets
    [
      'rises and sets',
      { polar: 'polarNight', sun: { rise: at(10, 20), set: at(10, 42) } },
      'Europe/Oslo',
      TURNING.replace('06:00', '07:00'),
      '11:20',
      '11:42',
    ],
    // Utqiagvik, 11 May 2027: sets, rises and stays up
    [
      'sets then rises',
      { polar: 'midnightSun', sun: { rise: at(10, 26), set: at(10, 19) } },
      'America/Anchorage',
      TURNING.replace('06:00', '21:00'),
      '01:26',
      '01:19',
    ],
    ['only sets', { polar: 'polarNight', sun: { rise: null, set: at(11) } }, 'UTC', TURNING, '—', '11:00'],
  ] as const)('%s', (_name, fields, tz, note, rise, set) => {
    const day: VedicDay = { ...bounds, degenerate: true, ...fields };
    expect(polarDayNote(day, tz)).toBe(note);
    expect(dayNote(day, noon, tz)).toBe(note);
    expect(sunTimes(day, dayOf(noon, tz), tz)).toEqual({ rise, set });
  });

  it('a day the Sun rose on says nothing, its times weekday-marked only off the day read', () => {
    const day: VedicDay = { ...bounds, degenerate: false };
    expect(polarDayNote(day, 'UTC')).toBeNull();
    expect(dayNote(day, noon, 'UTC')).toBeNull();
    expect(sunTimes(day, dayOf(noon, 'UTC'), 'UTC')).toEqual({ rise: '06:00', set: '18:00' });
  });

  it.each([
    [
      'Longyearbyen, Mon 15 Feb 2027 12:00',
      new Date(Date.UTC(2026, 9, 26, 10, 12)),
      'The Sun has not risen since Mon 26 Oct 2026; the next sunrise is on Tue 16 Feb at 11:21.',
    ],
    ['no sunrise within a year', null, 'The Sun has not risen for more than a year; the next sunrise is on Tue 16 Feb at 11:21.'],
  ])('a day found before it began: %s', (_name, lastSunrise, note) => {
    const sunrise = new Date(Date.UTC(2027, 1, 16, 10, 21));
    const day: VedicDay = {
      degenerate: false,
      sunrise,
      sunset: new Date(Date.UTC(2027, 1, 16, 12, 4)),
      nextSunrise: new Date(Date.UTC(2027, 1, 17, 9, 56)),
      dayLength: 6_180_000,
      nightLength: 78_720_000,
      lastSunrise,
    };
    const now = new Date(Date.UTC(2027, 1, 15, 11));
    expect(dayNote(day, now, 'Arctic/Longyearbyen')).toBe(note);
    expect(sunTimes(day, dayOf(now, 'Arctic/Longyearbyen'), 'Arctic/Longyearbyen')).toEqual({ rise: 'Tue 11:21', set: 'Tue 13:04' });
    // once the day has begun it is an ordinary one
    expect(dayNote(day, new Date(+sunrise + H), 'Arctic/Longyearbyen')).toBeNull();
  });
});
