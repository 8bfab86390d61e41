import { describe, expect, it } from 'vitest';
import { angularDistance, bandOf, houseFrom, lordOfHouse, signOfHouse } from './chart';
import { functionalRole } from './functionalRole';
import { fixed, roundHalfUp } from './round';
import { joinAnd, ordinal } from './words';

describe('rounding', () => {
  it.each([
    [1.005, 2, 1.01],
    [4.445, 2, 4.45],
    [266.7 / 60, 2, 4.45],
    [2.5, 0, 3],
    [-2.5, 0, -2],
    [0.05, 1, 0.1],
    [26.66666, 1, 26.7],
    [-0.04, 1, 0],
  ])('roundHalfUp(%s, %s) is %s', (x, d, want) => {
    expect(roundHalfUp(x, d)).toBe(want);
  });

  it('writes fixed decimals after rounding half up', () => {
    expect(fixed(13.95, 1)).toBe('14.0');
    expect(fixed(1.005, 2)).toBe('1.01');
  });
});

describe('house counting and lords', () => {
  it('counts houses from a sign, wrapping past Meena', () => {
    expect(houseFrom(0, 0)).toBe(1);
    expect(houseFrom(10, 1)).toBe(4);
    expect(houseFrom(1, 0)).toBe(12);
    expect(signOfHouse(12, 0)).toBe(11);
    expect(signOfHouse(4, 10)).toBe(1);
  });

  it('reads the lord of a house from the rashi table', () => {
    expect(lordOfHouse(1, 0)).toBe('mars');
    expect(lordOfHouse(9, 1)).toBe('saturn');
    expect(lordOfHouse(10, 1)).toBe('saturn');
  });

  it('measures the shorter arc', () => {
    expect(angularDistance(350, 10)).toBe(20);
    expect(angularDistance(0, 180)).toBe(180);
    expect(angularDistance(100, 90)).toBe(10);
  });

  it('writes ordinals and English lists', () => {
    expect([1, 2, 3, 4, 11, 12, 13, 21, 22].map(ordinal)).toEqual(['1st', '2nd', '3rd', '4th', '11th', '12th', '13th', '21st', '22nd']);
    expect(joinAnd(['a'])).toBe('a');
    expect(joinAnd(['a', 'b'])).toBe('a and b');
    expect(joinAnd(['a', 'b', 'c'])).toBe('a, b and c');
  });
});

describe('bandOf', () => {
  const favour = [75, 60, 40, 25] as const;
  it.each([
    [75, 'best'],
    [74.9, 'good'],
    [60, 'good'],
    [40, 'mixed'],
    [25, 'bad'],
    [24.9, 'worst'],
    [NaN, 'worst'],
  ])('%s is %s with the favour thresholds (inclusive)', (v, band) => {
    expect(bandOf(v, favour)).toBe(band);
  });

  it('calls anything that is not a number worst', () => {
    expect(bandOf('80' as unknown as number, favour)).toBe('worst');
  });
});

describe('functionalRole', () => {
  it('reads the Mesha lagna roles', () => {
    const roles = (['sun', 'moon', 'mars', 'mercury', 'jupiter', 'venus', 'saturn'] as const).map((k) => functionalRole(k, 0));
    expect(roles.map((r) => [r.label, r.score, r.houses])).toEqual([
      ['trikona lord', 9, [5]],
      ['kendra lord', 3, [4]],
      ['rules a dusthana', -12, [1, 8]],
      ['rules a dusthana', -12, [3, 6]],
      ['trikona and dusthana lord', 0, [9, 12]],
      ['kendra lord', 3, [2, 7]],
      ['rules 3rd/11th', -4, [10, 11]],
    ]);
    expect(roles[4].contested).toBe(true);
    expect('contested' in roles[0]).toBe(false);
  });

  it('makes Saturn the yogakaraka of a Vrishabha lagna, and the nodes shadow grahas', () => {
    expect(functionalRole('saturn', 1)).toEqual({ houses: [9, 10], label: 'yogakaraka', score: 14 });
    expect(functionalRole('rahu', 1)).toEqual({ houses: [], label: 'shadow graha', score: 0 });
  });

  it('does not let house 1 make a yogakaraka or a contested role', () => {
    // Simha lagna: Mars rules the 4th and 9th (yogakaraka); the Sun rules only the 1st.
    expect(functionalRole('mars', 4).label).toBe('yogakaraka');
    expect(functionalRole('sun', 4)).toEqual({ houses: [1], label: 'trikona lord', score: 9 });
    // Kanya lagna: Mercury rules the 1st and 10th, a trikona lord through house 1.
    expect(functionalRole('mercury', 5).label).toBe('trikona lord');
  });
});
