import { describe, expect, it } from 'vitest';
import { skySnapshot } from '../engine/sky';
import { canReadProfile, buildReading, genericReading, houseTable } from './reading';
import { natalHits } from './natalHits';
import { kantaka, sadeSati } from './saturnFromMoon';
import { grahasAt } from './testing/charts';
import { FIXED_AT, FIXED_PROFILE } from './testing/readings';

const SKY = skySnapshot(FIXED_AT);

describe('sadeSati and kantaka', () => {
  it.each([
    // Saturn's sign counted from the Moon sign 5 (Kanya)
    { saturn: 4, sade: { active: true, phase: 'Rising', house: 12 }, kantaka: { active: false, house: 12 } },
    { saturn: 5, sade: { active: true, phase: 'Peak', house: 1 }, kantaka: { active: false, house: 1 } },
    { saturn: 6, sade: { active: true, phase: 'Setting', house: 2 }, kantaka: { active: false, house: 2 } },
    { saturn: 7, sade: { active: false, house: 3 }, kantaka: { active: false, house: 3 } },
    { saturn: 8, sade: { active: false, house: 4 }, kantaka: { active: true, house: 4 } },
    { saturn: 0, sade: { active: false, house: 8 }, kantaka: { active: true, house: 8 } },
  ])('Saturn in sign $saturn', ({ saturn, sade, kantaka: k }) => {
    expect(sadeSati(saturn, 5)).toEqual(sade);
    expect(kantaka(saturn, 5)).toEqual(k);
  });
});

describe('natalHits', () => {
  const sky = { grahas: grahasAt({ sun: 10, moon: 100.3, mars: 358.9 }) };

  it('takes the shorter arc: 1.5° is a hit, 1.51° is not, across 0° too', () => {
    const hits = natalHits(sky, { sun: 11.5, mercury: 11.51, moon: 100, venus: 0.4, jupiter: 10 });
    expect(hits.map((h) => [h.transit, h.natal, +h.orb.toFixed(3), h.returning, h.sign.sa])).toEqual([
      ['sun', 'sun', 1.5, true, 'Mesha'],
      ['moon', 'moon', 0.3, true, 'Karka'],
      ['mars', 'venus', 1.5, false, 'Mesha'],
      ['sun', 'jupiter', 0, false, 'Mesha'],
    ]);
  });

  it('one transit graha near two birth points gives two hits; non-numbers and no points give none', () => {
    expect(natalHits(sky, { sun: 9.5, mercury: 10.8 }).map((h) => h.natal)).toEqual(['sun', 'mercury']);
    expect(natalHits(sky, { sun: '10', moon: NaN, mars: null })).toEqual([]);
    expect(natalHits(sky, {})).toEqual([]);
  });
});

describe('houseTable and genericReading', () => {
  it('lists the sky in its map order from the lagna; the generic reading starts at Mesha', () => {
    const rows = houseTable(SKY, 11);
    expect(rows[0]).toMatchObject({ house: 1, signIndex: 11 });
    expect(rows.flatMap((r) => r.grahas.map((g) => g.key))).toHaveLength(9);
    const saturnRow = rows.find((r) => r.grahas.some((g) => g.key === 'saturn'))!;
    expect(saturnRow.house).toBe(((SKY.grahas.saturn.rashi.index - 11 + 12) % 12) + 1);
    const generic = genericReading(SKY);
    expect(Object.keys(generic)).toEqual(['houses']);
    expect(generic.houses[0].rashi.sa).toBe('Mesha');
    // grahas sharing a house keep the sky's order: sun, moon, rahu, ketu, then mars to saturn
    const order = Object.keys(SKY.grahas);
    for (const r of generic.houses) {
      const keys = r.grahas.map((g) => g.key);
      expect(keys).toEqual([...keys].sort((a, b) => order.indexOf(a) - order.indexOf(b)));
    }
  });
});

describe('buildReading without a birth chart', () => {
  const base = { id: 'p-1', name: 'A', lagnaSign: 4, moonSign: 5 };

  it('reads the stored signs, legacy longitudes and stated dasha lords', () => {
    const saturn = SKY.grahas.saturn.lon;
    const r = buildReading(
      { ...base, natal: { saturn: saturn + 0.5, venus: 'x' }, dasha: { maha: 'saturn', antar: 'saturn', pratyantar: 'nobody' } },
      SKY,
      FIXED_AT,
    );
    expect([
      r.natal,
      r.dasha,
      r.dashaLife,
      r.natalFavour,
      r.natalBala,
      r.natalYogas,
      r.vargas,
      r.vargaYogas,
      r.natalHouses,
      r.contacts,
    ]).toEqual(Array(10).fill(null));
    expect(r.lagna.sa).toBe('Simha');
    expect(r.moonRashi.sa).toBe('Kanya');
    expect(r.houses[0].rashi.sa).toBe('Simha');
    expect(r.sadeSati).toEqual(sadeSati(SKY.grahas.saturn.rashi.index, 5));
    expect(r.natalHits.map((h) => [h.transit, h.natal, h.returning])).toEqual([['saturn', 'saturn', true]]);
    // two levels with one lord list it twice; a stored value that is no graha is dropped
    expect(r.dashaPlacement.map((d) => [d.level, d.key])).toEqual([
      ['maha', 'saturn'],
      ['antar', 'saturn'],
    ]);
    expect(r.favour.saturn!.amplified).toBe(true);
    expect(r.bala).toHaveLength(7);
  });

  it.each([
    { what: 'signs missing', profile: { id: 'p' } },
    { what: 'signs as strings', profile: { ...base, lagnaSign: '4', moonSign: '5' } },
    { what: 'a sign out of range', profile: { ...base, moonSign: 12 } },
    { what: 'a fractional sign', profile: { ...base, lagnaSign: 1.5 } },
    { what: 'a malformed birth and no signs', profile: { id: 'p', birth: { date: '1985-13-20', time: '09:20', lat: 19, lon: 72 } } },
    {
      what: 'birth parts as the wrong types',
      profile: { id: 'p', lagnaSign: null, birth: { date: 19850420, time: '9', lat: '19', lon: 72 } },
    },
  ])('cannot be read with $what, and says so instead of giving NaN houses', ({ profile }) => {
    expect(canReadProfile(profile as never)).toBe(false);
    expect(() => buildReading(profile as never, SKY, FIXED_AT)).toThrow(RangeError);
  });

  it('a malformed birth with valid stored signs reads the signs', () => {
    const r = buildReading({ ...base, birth: { date: '1985-04-20', time: '25:00', lat: 19, lon: 72 } }, SKY, FIXED_AT);
    expect(r.natal).toBeNull();
    expect(r.houses.every((h) => Number.isInteger(h.house) && Number.isInteger(h.signIndex))).toBe(true);
  });
});

describe('buildReading with a birth chart', () => {
  it('takes the lagna and Moon sign from the birth chart and places the running lords', () => {
    const r = buildReading({ ...FIXED_PROFILE, lagnaSign: 7, moonSign: 7 }, SKY, FIXED_AT);
    expect(r.lagna.sa).toBe('Vrishabha');
    expect(r.moonRashi.sa).toBe('Mesha');
    expect(r.dashaPlacement.map((d) => d.level)).toEqual(['maha', 'antar', 'pratyantar']);
    expect(r.dashaPlacement.map((d) => d.key)).toEqual([r.dasha!.maha.lord, r.dasha!.antar.lord, r.dasha!.pratyantar.lord]);
  });

  it('before the birth there is no running dasha, but the birth chart stays', () => {
    const at = new Date(Date.UTC(1980, 0, 1));
    const r = buildReading(FIXED_PROFILE, skySnapshot(at), at);
    expect(r.natal).not.toBeNull();
    expect(r.dasha).toBeNull();
    expect(r.dashaPlacement).toEqual([]);
    expect(r.contacts).not.toBeNull();
  });
});
