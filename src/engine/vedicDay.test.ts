import { describe, expect, it } from 'vitest';
import { beginsAfter, dayHolds, sunUpSpans, vedicDay } from './vedicDay';

const TROMSO = { lat: 69.6492, lon: 18.9553 };
const UTQIAGVIK = { lat: 71.2906, lon: -156.7887 };
const LONGYEARBYEN = { lat: 78.2232, lon: 15.6267 };
const MCMURDO = { lat: -77.8419, lon: 166.6863 };
const H = 3_600_000;
const utc = (iso: string) => new Date(`${iso}Z`).getTime();

describe('the 06:00 stand-in day at the polar turnings', () => {
  // The Sun's own events near each instant (UTC); a stand-in day of the computer's zone holds
  // those that fall within it, whatever that zone is.
  it.each([
    [
      'Tromsø, 27 Nov 2026 (rises and sets, next sunrise months away)',
      TROMSO,
      '2026-11-27T11:00',
      '2026-11-27T10:20:20',
      '2026-11-27T10:42:28',
    ],
    ['Utqiagvik, 11 May 2027 (sets, rises, then stays up)', UTQIAGVIK, '2027-05-11T22:00', '2027-05-11T10:26:07', '2027-05-11T10:19:56'],
    ['Longyearbyen, June solstice', LONGYEARBYEN, '2026-06-21T12:00', null, null],
    ['Longyearbyen, December solstice', LONGYEARBYEN, '2026-12-21T12:00', null, null],
    ['McMurdo, June solstice', MCMURDO, '2026-06-21T12:00', null, null],
    ['McMurdo, December solstice', MCMURDO, '2026-12-21T12:00', null, null],
  ])('%s', (_name, place, at, rise, set) => {
    const day = vedicDay(new Date(utc(at)), place);
    if (!day.degenerate) throw new Error('expected the 06:00 stand-in day');
    const within = (iso: string | null) => iso !== null && utc(iso) >= day.sunrise.getTime() && utc(iso) < day.nextSunrise.getTime();
    for (const [got, want] of [
      [day.sun.rise, rise],
      [day.sun.set, set],
    ] as const) {
      if (within(want)) expect(Math.abs((got?.getTime() ?? 0) - utc(want!))).toBeLessThan(2000);
      else if (want) expect(got?.getTime()).not.toBeCloseTo(utc(want), -4);
      else expect(got).toBeNull();
    }
    // the Sun is up between its own rise and set, or all day or none by noon where it has neither
    const up = sunUpSpans(day).reduce((sum, u) => sum + u.end.getTime() - u.start.getTime(), 0);
    if (!day.sun.rise && !day.sun.set) expect(up).toBe(day.polar === 'midnightSun' ? 24 * H : 0);
    else expect(up).toBeGreaterThan(0);
    expect(up).toBeLessThanOrEqual(24 * H);
  });

  it('Tromsø on 27 Nov 2026 in a zone whose 06:00 day holds both: up from 11:20 to 11:42', () => {
    const day = vedicDay(new Date(utc('2026-11-27T11:00')), TROMSO);
    if (!day.degenerate || !day.sun.rise || !day.sun.set) return; // the computer's 06:00 leaves them out
    expect(sunUpSpans(day)).toEqual([{ start: day.sun.rise, end: day.sun.set }]);
  });
});

describe('a day found before it begins', () => {
  const t = new Date(utc('2027-02-15T11:00')); // Mon 15 Feb 2027, 12:00 at Longyearbyen

  it('keeps the next day as it is found and carries the sunrise before the polar night', () => {
    const day = vedicDay(t, LONGYEARBYEN);
    expect(day.degenerate).toBe(false);
    expect(beginsAfter(day, t)).toBe(true);
    expect(Math.abs(day.sunrise.getTime() - utc('2027-02-16T10:21:13'))).toBeLessThan(2000);
    if (day.degenerate) return;
    expect(Math.abs((day.lastSunrise?.getTime() ?? 0) - utc('2026-10-26T10:12:03'))).toBeLessThan(2000);
  });

  it('is held for the instants that give it again, and not for those that do not', () => {
    const day = vedicDay(t, LONGYEARBYEN);
    for (const x of [day.sunrise.getTime() - 23 * H, t.getTime(), day.sunrise.getTime() - 1, day.sunrise.getTime() + H]) {
      const again = vedicDay(new Date(x), LONGYEARBYEN);
      expect(dayHolds(day, new Date(x)), new Date(x).toISOString()).toBe(
        !again.degenerate && Math.abs(+again.sunrise - +day.sunrise) < 60_000,
      );
    }
    // further back the search is made again
    expect(dayHolds(day, new Date(day.sunrise.getTime() - 25 * H))).toBe(false);
    expect(beginsAfter(day, new Date(day.sunrise.getTime() + 1))).toBe(false);
  });
});
