import { describe, expect, it } from 'vitest';
import { GRAHA_KEYS, type GrahaKey } from '../engine/tables';
import type { ChartGraha } from './chart';
import { favourOf, favourTable, gocharaScore } from './favour';
import { at } from './testing/charts';

const g = (key: ChartGraha['key'], lon: number, extra: Partial<ChartGraha> = {}): ChartGraha => ({
  key,
  lon,
  speed: 1,
  retrograde: false,
  rashi: { index: Math.floor(lon / 30) },
  ...extra,
});

describe('gocharaScore', () => {
  it('favours each transiting graha in its own houses from the Moon, and disfavours it in the rest', () => {
    const favoured = (k: GrahaKey) => Array.from({ length: 12 }, (_, i) => i + 1).filter((h) => gocharaScore(k, h) > 0);
    expect(GRAHA_KEYS.map(favoured)).toEqual([
      [3, 6, 10, 11],
      [1, 3, 6, 7, 10, 11],
      [3, 6, 11],
      [2, 4, 6, 8, 10, 11],
      [2, 5, 7, 9, 11],
      [1, 2, 3, 4, 5, 8, 9, 11, 12],
      [3, 6, 11],
      [3, 6, 11],
      [3, 6, 11],
    ]);
    for (const k of GRAHA_KEYS) for (let h = 1; h <= 12; h++) expect(gocharaScore(k, h)).not.toBe(0);
  });

  it('gives the table values for every graha, favourable and not', () => {
    // The 11th favours every graha; the 6th disfavours none but Venus, the 7th none but the Moon and Jupiter.
    const got = GRAHA_KEYS.map((k) => [gocharaScore(k, 11), gocharaScore(k, k === 'venus' ? 6 : k === 'moon' || k === 'jupiter' ? 12 : 7)]);
    expect(got).toEqual([
      [24, -12],
      [18, -18],
      [27, -9],
      [18, -18],
      [21, -15],
      [9, -27],
      [27, -9],
      [27, -9],
      [27, -9],
    ]);
  });
});

describe('favourOf', () => {
  it('scores a node 50 plus its Gochara term in transit, and 50 with no factors at birth', () => {
    const inThird = favourOf(g('rahu', at(2)), { lagnaSign: 5, moonSign: 0 });
    expect(inThird.pct).toBe(77);
    expect(inThird.factors).toEqual([{ label: '3rd from natal Moon', delta: 27, note: 'a favourable Gochara house — Rahu has 3 of 12' }]);
    expect(favourOf(g('ketu', at(4)), { lagnaSign: 5, moonSign: 0 }).pct).toBe(41);
    const natal = favourOf(g('rahu', at(4), { retrograde: true }), { lagnaSign: 5, moonSign: 0, kind: 'natal' });
    expect(natal).toMatchObject({ pct: 50, band: 'mixed', factors: [] });
  });

  it('lists the terms in order: Gochara, role, dignity, combustion, retrogression', () => {
    // Mesha lagna, Moon in Mesha; Saturn in Tula (the 7th): exalted, combust and retrograde.
    const f = favourOf(g('saturn', at(6, 12), { retrograde: true, combustion: { separation: 4.25 } }), {
      lagnaSign: 0,
      moonSign: 0,
      dashaLords: ['saturn', 'mercury'],
    });
    expect(f.factors).toEqual([
      { label: '7th from natal Moon', delta: -9, note: 'not a favourable Gochara house — Shani has 3 of 12' },
      { label: 'rules 3rd/11th', delta: -4, note: 'rules house 10 and 11' },
      { label: 'exalted', delta: 12, note: 'Tula' },
      { label: 'combust', delta: -10, note: '4.3° from the Sun' },
      { label: 'retrograde', delta: 4, note: 'a retrograde graha is classically reckoned stronger' },
    ]);
    expect(f.pct).toBe(43);
    expect(f.band).toBe('mixed');
    expect(f.amplified).toBe(true);
    expect(f.meta.sa).toBe('Shani');
  });

  it('shows a contested role with delta 0 and leaves out a neutral lordship', () => {
    const jup = favourOf(g('jupiter', at(2)), { lagnaSign: 0, moonSign: 0, kind: 'natal' });
    expect(jup.factors).toEqual([
      { label: 'trikona and dusthana lord', delta: 0, note: 'rules house 9 and 12 — the sources disagree, so neither is scored' },
    ]);
  });

  it('takes the retrograde bonus at birth but never a Gochara or combust factor there', () => {
    const f = favourOf(g('mars', at(2), { retrograde: true }), { lagnaSign: 3, moonSign: 7, kind: 'natal' });
    expect(f.factors.map((x) => x.label)).toEqual(['yogakaraka', 'retrograde']);
    expect(f.pct).toBe(68);
  });

  it('clamps a sum of 107 to 100 and one of −13 to 0', () => {
    // Vrishabha lagna, Saturn (yogakaraka) exalted in Tula, the 3rd from a Kanya Moon, retrograde.
    const high = favourOf(g('saturn', at(6), { retrograde: true }), { lagnaSign: 1, moonSign: 4 });
    expect(high.factors.reduce((s, x) => s + x.delta, 50)).toBe(107);
    expect(high.pct).toBe(100);
    expect(high.band).toBe('best');
    // Tula lagna, Venus (1st and 8th: rules a dusthana) debilitated in Kanya, the 6th from a Mesha Moon, combust.
    const low = favourOf(g('venus', at(5), { combustion: { separation: 3 } }), { lagnaSign: 6, moonSign: 0 });
    expect(low.factors.reduce((s, x) => s + x.delta, 50)).toBe(-13);
    expect(low.pct).toBe(0);
    expect(low.band).toBe('worst');
  });

  it('builds one favour per graha of the chart, in its order', () => {
    const table = favourTable({ grahas: { moon: g('moon', 40), sun: g('sun', 10) } }, { lagnaSign: 0, moonSign: 1 });
    expect(Object.keys(table)).toEqual(['moon', 'sun']);
  });
});
