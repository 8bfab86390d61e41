import { describe, expect, it } from 'vitest';
import { addHours, signedDelta } from './angles';
import { natalChart, siderealAscendant, tropicalAscendant } from './natal';
import { ayanamsa, siderealPositions } from './sky';
import { GRAHAS } from './tables';

const delhi = { lat: 28.61, lon: 77.21 };
const birth = new Date('1990-05-17T09:00:00Z');

describe('natalChart', () => {
  const chart = natalChart(birth, delhi.lat, delhi.lon);

  it('keys the grahas in GRAHAS order with the snapshot longitudes and no dignity', () => {
    expect(Object.keys(chart.grahas)).toEqual(GRAHAS.map((g) => g.key));
    const positions = siderealPositions(birth);
    for (const g of Object.values(chart.grahas)) {
      expect(g.lon).toBe(positions[g.key]);
      expect(g.rashi.index).toBe(Math.floor(g.lon / 30));
      expect(g).not.toHaveProperty('dignity');
    }
    expect(chart.grahas.rahu.retrograde && chart.grahas.ketu.retrograde).toBe(true);
    expect((chart.grahas.ketu.house - chart.grahas.rahu.house + 12) % 12).toBe(6);
  });

  it('gives the lagna and the Moon’s sign and nakshatra', () => {
    expect(chart.ascendant).toBeCloseTo(siderealAscendant(birth, delhi.lat, delhi.lon), 12);
    expect(chart.lagnaSign).toBe(Math.floor(chart.ascendant / 30));
    expect(chart.lagnaDeg).toBeCloseTo(chart.ascendant - 30 * chart.lagnaSign, 12);
    expect(chart.moonSign).toBe(chart.grahas.moon.rashi.index);
    expect(chart.moonNakshatra).toBe(chart.grahas.moon.nakshatra.name);
    expect(chart.moonNakshatraLord).toBe(chart.grahas.moon.nakshatra.lord);
  });

  it('counts whole-sign houses from the lagna: its own sign is 1, the sign before it 12', () => {
    // Over a day the lagna passes through every sign, so each graha meets both cases.
    let first = 0;
    let twelfth = 0;
    for (let h = 0; h < 24; h += 0.5) {
      const c = natalChart(addHours(birth, h), delhi.lat, delhi.lon);
      for (const g of Object.values(c.grahas)) {
        const sign = g.rashi.index;
        if (sign === c.lagnaSign) {
          expect(g.house).toBe(1);
          first++;
        }
        if (sign === (c.lagnaSign + 11) % 12) {
          expect(g.house).toBe(12);
          twelfth++;
        }
      }
    }
    expect(first).toBeGreaterThan(9);
    expect(twelfth).toBeGreaterThan(9);
  });

  it('refuses a latitude beyond the poles or a place that is not a number', () => {
    expect(() => natalChart(birth, 90.5, 0)).toThrow(RangeError);
    expect(() => natalChart(birth, NaN, 0)).toThrow(RangeError);
    expect(() => natalChart(birth, 0, NaN)).toThrow(RangeError);
  });
});

describe('ascendant', () => {
  it('rises with the Sun: at sunrise the tropical ascendant is near the Sun', () => {
    // Delhi, 17 May 1990: sunrise about 05:29 IST = 23:59 UT the day before.
    const sunrise = new Date('1990-05-16T23:59:00Z');
    const sunTropical = siderealPositions(sunrise).sun + ayanamsa(sunrise);
    expect(Math.abs(signedDelta(tropicalAscendant(sunrise, delhi.lat, delhi.lon) - sunTropical))).toBeLessThan(2);
  });
});
