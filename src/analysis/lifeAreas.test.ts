import { describe, expect, it } from 'vitest';
import type { GrahaKey } from '../engine/tables';
import { drishtiOf, drishtiSigns } from './drishti';
import { areaNarrative, lifeAreas } from './lifeAreas';
import { houseTable } from './reading';
import { at, grahasAt, type Lons } from './testing/charts';

/** A chart from Mesha lagna with the given grahas and favour pcts; grahas without a pct add no part. */
function chart(lons: Lons, pct: Partial<Record<GrahaKey, number>>, lagnaSign = 0) {
  const favour = Object.fromEntries(Object.entries(pct).map(([k, v]) => [k, { pct: v }]));
  return { houses: houseTable({ grahas: grahasAt(lons) }, lagnaSign), favour };
}
const area = (c: ReturnType<typeof chart>, id: string, options = {}) => lifeAreas(c, options).find((a) => a.id === id)!;

describe('lifeAreas', () => {
  it('weighs each part by its role and its distance from 50', () => {
    // Surya in the 10th (in, weight 3) at 80 and Shukra in the 4th aspecting it (weight 1) at 30
    const c = chart({ sun: at(9), venus: at(3) }, { sun: 80, venus: 30 });
    const work = area(c, 'work', { normalise: false });
    expect(work.parts.map((p) => [p.key, p.role, p.house, p.weight])).toEqual([
      ['sun', 'in', 10, 3],
      ['venus', 'aspects', 10, 1],
    ]);
    expect(work.raw).toBe(71);
    expect(work.score).toBe(71);
    expect(area(chart({ sun: at(9), venus: at(3) }, { sun: 80, venus: 80, saturn: 80 }), 'work', { normalise: false }).raw).toBe(80);
  });

  it.each([
    { pct: 51.6, score: 50, band: 'mixed' },
    { pct: 65.2, score: 64, band: 'best' },
    { pct: 0, score: 0, band: 'worst' }, // 50 + (0 − 51.6) is held at 0
  ])('normalises transit work raw $pct to $score', ({ pct, score, band }) => {
    const work = area(chart({ sun: at(9) }, { sun: pct }), 'work');
    expect([work.score, work.band]).toEqual([score, band]);
  });

  it('uses the natal norms for the natal kind, and scores 50 when every part is at 50', () => {
    expect(area(chart({ sun: at(9) }, { sun: 65.2 }), 'work', { kind: 'natal' }).score).toBe(roundedNatal(65.2));
    expect(area(chart({ sun: at(9) }, { sun: 50, saturn: 50 }), 'work')).toMatchObject({ raw: 50, score: 50 });
  });

  it('a graha in the 6th counts for both work and health; no houses give no areas', () => {
    const areas = lifeAreas(chart({ mars: at(5) }, { mars: 70 }));
    for (const id of ['work', 'health'])
      expect(areas.find((a) => a.id === id)!.parts).toContainEqual(expect.objectContaining({ key: 'mars', role: 'in', house: 6 }));
    expect(lifeAreas({ houses: [], favour: {} })).toEqual([]);
    expect(lifeAreas({ favour: {} })).toEqual([]);
  });
});

function roundedNatal(raw: number): number {
  return Math.round(50 + ((raw - 50.3) / 8.7) * 13.6);
}

describe('areaNarrative', () => {
  it('groups lifts by phrase and lists who stands where', () => {
    // Guru and Shukra in the 10th, Budha ruling the 6th from the 1st
    const c = chart({ jupiter: at(9), venus: at(9, 20), mercury: at(0) }, { jupiter: 80, venus: 80, mercury: 80, mars: 20 });
    const words = areaNarrative(area(c, 'work'));
    expect(words.seen).toBe('Guru and Shukra in the 10th.');
    expect(words.lean).toBe('Lifted by Guru and Shukra in the 10th and Budha ruling the 6th.');
    expect(words.lifts).toEqual(['jupiter', 'venus', 'mercury']);
    expect(words.holds).toEqual([]);
  });

  it('skips the Moon for the month view', () => {
    const c = chart({ moon: at(3) }, { moon: 90 });
    expect(areaNarrative(area(c, 'home'), { skipMoon: true })).toMatchObject({
      seen: 'Nothing stands in the 4th this month, bar the Moon passing through.',
      lean: 'Nothing here leans much either way for this chart.',
    });
    expect(areaNarrative(area(c, 'home')).seen).toBe('Chandra in the 4th.');
  });
});

describe('sign drishti', () => {
  it('casts the classical whole-sign aspects and finds the relations', () => {
    expect(drishtiSigns('saturn', 0)).toEqual([2, 6, 9]);
    expect(drishtiSigns('sun', 11)).toEqual([5]);
    const d = drishtiOf('jupiter', { jupiter: 0, sun: 0, moon: 4, mars: 6, saturn: 3 })!;
    expect(d).toMatchObject({
      castsOn: [4, 6, 8],
      conjunct: ['sun'],
      aspected: ['moon', 'mars'],
      aspecting: ['mars', 'saturn'],
      mutual: ['mars'],
      trine: ['moon'],
    });
    expect(drishtiOf('venus', { sun: 0 })).toBeNull();
  });
});
