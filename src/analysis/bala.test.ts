import { describe, expect, it } from 'vitest';
import { balaTable, cheshtaOf, grahaBala, naisargikaBala, pakshaBala } from './bala';
import { SEVEN_GRAHAS } from './chartTables';
import type { ChartGraha } from './chart';
import { roundHalfUp } from './round';

const g = (key: ChartGraha['key'], lon: number, speed?: number): ChartGraha => ({
  key,
  lon,
  speed,
  rashi: { index: Math.floor(lon / 30) },
});

describe('grahaBala', () => {
  it('computes the Sun exalted on the lagna without a birth time', () => {
    const b = grahaBala(g('sun', 10, 0.9856), { lagnaSign: 0, ascendantDeg: null, elongation: 90 });
    expect(b.parts).toEqual([
      { id: 'uchcha', value: 60, note: 'Mesha 10° is its exaltation' },
      { id: 'dig', value: 26.7, note: 'strongest in the 10th — from the sign’s start, no birth time recorded' },
      { id: 'cheshta', value: 30, note: 'even' },
      { id: 'naisargika', value: 60, note: 'fixed for every chart' },
      { id: 'paksha', value: 30, note: 'a malefic, so it fills as the Moon empties' },
      { id: 'kendradi', value: 60, note: 'house 1' },
    ]);
    expect(b).toMatchObject({ key: 'sun', house: 1, virupas: 266.7, rupas: 4.45, pct: 74, band: 'best', exact: false });
    expect(b.high.id).toBe('uchcha');
    expect(b.low.id).toBe('dig');
  });

  it('measures dig from the ascendant degree when it is known', () => {
    // Jupiter strongest in the 1st: on the ascendant at 17° Karka it takes the full 60.
    const b = grahaBala(g('jupiter', 107, 0.1), { lagnaSign: 3, ascendantDeg: 107, elongation: 0 });
    expect(b.parts[1]).toEqual({ id: 'dig', value: 60, note: 'strongest in the 1st' });
    expect(b.exact).toBe(true);
  });

  it('refuses a node', () => {
    expect(() => grahaBala(g('rahu', 10), { lagnaSign: 0, elongation: 0 })).toThrow(RangeError);
  });
});

describe('strength parts', () => {
  it.each([
    [0, 'vikala', 15],
    [-0.0001, 'vakra', 60],
    [undefined, 'sama', 30],
    [0.5, 'mandatara', 7.5],
    [0.9, 'manda', 15],
    [1.8, 'chara', 30],
    [2.2, 'atichara', 45],
  ])('Mercury at speed %s is %s (%s)', (speed, state, bala) => {
    expect(cheshtaOf('mercury', speed)).toMatchObject({ state, bala });
  });

  it('gives the naisargika values of the fixed order', () => {
    expect(SEVEN_GRAHAS.map((k) => roundHalfUp(naisargikaBala(k), 1))).toEqual([60, 51.4, 17.1, 25.7, 34.3, 42.9, 8.6]);
  });

  it('fills the Moon at full and empties the Sun, and the reverse at new Moon', () => {
    expect(pakshaBala('moon', 180).value).toBe(60);
    expect(pakshaBala('sun', 180).value).toBe(0);
    expect(pakshaBala('moon', 0).value).toBe(0);
    expect(pakshaBala('sun', 0).value).toBe(60);
    expect(pakshaBala('moon', 45).value).toBe(30);
  });
});

describe('balaTable', () => {
  it('folds the elongation once and returns the seven in order', () => {
    // Moon 270° ahead of the Sun is 90° behind it: the Sun's paksha is 30 either way.
    const grahas = Object.fromEntries(SEVEN_GRAHAS.map((k, i) => [k, g(k, i * 40)]));
    grahas.moon = g('moon', 270);
    const table = balaTable({ grahas }, { lagnaSign: 0 });
    expect(table.map((b) => b.key)).toEqual(SEVEN_GRAHAS);
    expect(table[0].parts[4].value).toBe(30);
    expect(table[1].parts[4].value).toBe(60);
  });

  it('takes the first of tied parts as high', () => {
    // Saturn at its debilitation point opposite its dig cusp: uchcha and dig tie at 0, cheshta, paksha and kendradi at 60.
    const b = grahaBala(g('saturn', 20, -0.02), { lagnaSign: 0, ascendantDeg: 20, elongation: 0 });
    expect(b.parts.map((p) => p.value)).toEqual([0, 0, 60, 8.6, 60, 60]);
    expect(b.high.id).toBe('cheshta');
    expect(b.low.id).toBe('uchcha');
  });
});
