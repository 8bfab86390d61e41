import { describe, expect, it } from 'vitest';
import type { ObservanceTime } from './festivals';
import { festivalsOn, type FestivalInput, type SkippedTithi, type TimedTithi } from './festivalRules';
import { lunarMonth, tithiFromIndex, type LunarMonth } from './lunarMonth';
import { moonSunElongation } from './panchang';
import { findForward } from './search';
import { RASHIS } from './tables';

const T = new Date(Date.UTC(2026, 11, 14, 12));
const month = (index: number, adhika = false): LunarMonth => ({ ...lunarMonth(T)!, index, adhika });
/** An instant whose tithi index is i (the middle of that tithi, after T). */
const during = (i: number) => new Date(findForward(moonSunElongation, i * 12 + 6, T)!.getTime());

/**
 * A day's input with the sunrise tithi i and, unless given, the same tithi at
 * every observance time; the day before had the tithi before i at its own.
 */
function input(
  i: number,
  masaIndex: number | null,
  over: Partial<Record<ObservanceTime, number>> = {},
  extra: Partial<FestivalInput> = {},
): FestivalInput {
  const time = during(i);
  const at = {} as Record<ObservanceTime, TimedTithi>;
  for (const u of ['sunrise', 'midday', 'afternoon', 'sunset', 'midnight'] as const) at[u] = { ...tithiFromIndex(over[u] ?? i), time };
  const before = () => tithiFromIndex((i + 29) % 30);
  return {
    t: tithiFromIndex(i),
    masa: masaIndex === null ? null : month(masaIndex),
    sunSignChanged: null,
    at,
    skipped: [],
    before,
    ...extra,
  };
}
const names = (x: FestivalInput) => festivalsOn(x).map((f) => f.name);
/** The day before had tithi i at the observance time asked for. */
const dayBefore = (i: number): Pick<FestivalInput, 'before'> => ({ before: () => tithiFromIndex(i) });

describe('festivalsOn', () => {
  it('lists the festival before the Ekadashi observance', () => {
    const got = festivalsOn(input(10, 3));
    expect(got.map((f) => [f.name, f.kind])).toEqual([
      ['Devshayani Ekadashi', 'festival'],
      ['Shukla Ekadashi', 'observance'],
    ]);
    expect(got[0]).toMatchObject({ at: 'sunrise', note: 'Vishnu sleeps; the four-month Chaturmasya begins.' });
    expect(got[1].note).toBe('The eleventh tithi — a fasting day in both fortnights.');
    expect(names(input(25, 3))).toEqual(['Krishna Ekadashi']);
  });

  it('lists a midnight festival by the tithi at midnight, not at sunrise', () => {
    // Shravana: Krishna 7 at sunrise, Krishna 8 at midnight
    expect(names(input(21, 4, { midnight: 22 }))).toEqual(['Krishna Janmashtami']);
    // Krishna 8 at sunrise but gone by midnight, and it held at the midnight before: listed there, not here
    expect(names(input(22, 4, { midnight: 23 }, dayBefore(22)))).toEqual([]);
  });

  it('lists a midday festival whose tithi held at sunrise only when it did not hold at midday the day before', () => {
    // Chaitra Shukla 9 at sunrise, Shukla 10 by midday
    // the midday before had Shukla 8: listed here
    expect(names(input(8, 0, { midday: 9 }, dayBefore(7)))).toEqual(['Rama Navami']);
    // the midday before had Shukla 9 already: listed there, not here
    expect(names(input(8, 0, { midday: 9 }, dayBefore(8)))).toEqual([]);
  });

  it('lists a festival whose tithi this day skips, in its own month or the next', () => {
    const skip = (i: number, masaIndex: number | null, masaAdhika = false): SkippedTithi => ({
      ...tithiFromIndex(i),
      masaIndex,
      masaAdhika,
    });
    expect(names(input(4, 5, {}, { skipped: [skip(3, 5)] }))).toEqual(['Ganesh Chaturthi']);
    // Ashvina Amavasya at sunrise, Kartika Shukla 2 at the next: Pratipada skipped into Kartika
    expect(names(input(29, 6, {}, { skipped: [skip(0, 7)] }))).toEqual([
      'Diwali · Lakshmi Puja',
      'Govardhan Puja · Bali Pratipada',
      'Amavasya',
    ]);
    expect(names(input(29, 6, {}, { skipped: [skip(0, null)] }))).toEqual(['Diwali · Lakshmi Puja', 'Amavasya']);
  });

  it('holds no festival in an adhika month, but keeps its tithi observances and Sankranti', () => {
    const adhika = (i: number, index: number, extra: Partial<FestivalInput> = {}) => ({
      ...input(i, index, {}, extra),
      masa: month(index, true),
    });
    // adhika Ashadha: no Devshayani Ekadashi, no Guru Purnima; the observances stay
    expect(names(adhika(10, 3))).toEqual(['Shukla Ekadashi']);
    expect(names(adhika(14, 3, { sunSignChanged: { index: 3, ...RASHIS[3] } }))).toEqual(['Purnima', 'Karka Sankranti']);
    expect(names(input(10, 3))).toEqual(['Devshayani Ekadashi', 'Shukla Ekadashi']);
    // a tithi skipped into an adhika month is not held either; one skipped out of it into the nija month is
    const skip = (i: number, masaIndex: number, masaAdhika: boolean): SkippedTithi => ({ ...tithiFromIndex(i), masaIndex, masaAdhika });
    expect(names(input(4, 5, {}, { skipped: [skip(3, 5, true)] }))).toEqual([]);
    expect(names(adhika(29, 0, { skipped: [skip(0, 0, false)] }))).toEqual(['Ugadi · Gudi Padwa', 'Amavasya']);
  });

  it('lists an Ekadashi, Purnima or Amavasya that this day skips, as the sunrise-tithi rows name them, marked skipped', () => {
    const skip = (i: number, masaIndex: number | null): SkippedTithi => ({ ...tithiFromIndex(i), masaIndex, masaAdhika: false });
    // Krishna 10 at sunrise, Krishna 12 at the next
    expect(festivalsOn(input(24, 8, {}, { skipped: [skip(25, 8)] }))).toEqual([
      { name: 'Krishna Ekadashi', note: 'The eleventh tithi — a fasting day in both fortnights.', kind: 'observance', skipped: true },
    ]);
    // Ashadha Shukla 10 at sunrise skipping 11: the named Ekadashi first, then the observance
    expect(festivalsOn(input(9, 3, {}, { skipped: [skip(10, 3)] })).map((f) => [f.name, f.skipped])).toEqual([
      ['Devshayani Ekadashi', true],
      ['Shukla Ekadashi', true],
    ]);
    // held at the sunrise, nothing is marked
    expect(festivalsOn(input(10, 3)).map((f) => [f.name, f.skipped])).toEqual([
      ['Devshayani Ekadashi', undefined],
      ['Shukla Ekadashi', undefined],
    ]);
    // Shukla 13 at sunrise, Krishna 1 at the next: 14 and 15 skipped, the full moon listed
    expect(names(input(12, null, {}, { skipped: [skip(13, null), skip(14, null)] }))).toEqual(['Purnima']);
    // Krishna 14 at sunrise skipping Amavasya, without a month
    expect(festivalsOn(input(28, null, {}, { skipped: [skip(29, null)] }))).toEqual([
      { name: 'Amavasya', note: 'New moon.', kind: 'observance', skipped: true },
    ]);
  });

  it('adds the full and new moon by the sunrise tithi, even without a month', () => {
    expect(festivalsOn(input(14, null)).map((f) => [f.name, f.note, f.kind])).toEqual([['Purnima', 'Full moon.', 'observance']]);
    expect(names(input(29, null))).toEqual(['Amavasya']);
    expect(names(input(14, 9))).toEqual(['Pausha Purnima', 'Purnima']);
  });

  it('names the Sankranti by the sign entered, Makara with its own note', () => {
    const makara = festivalsOn(input(3, null, {}, { sunSignChanged: { index: 9, ...RASHIS[9] } }));
    expect(makara).toEqual([
      { name: 'Makara Sankranti', note: 'Makara Sankranti — the Sun turns north. The one major solar festival.', kind: 'sankranti' },
    ]);
    const kumbha = festivalsOn(input(3, null, {}, { sunSignChanged: { index: 10, ...RASHIS[10] } }));
    expect(kumbha).toEqual([{ name: 'Kumbha Sankranti', note: 'The Sun enters a new rashi.', kind: 'sankranti' }]);
  });
});
