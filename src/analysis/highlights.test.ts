import { describe, expect, it } from 'vitest';
import { MS_PER_DAY } from '../engine/angles';
import type { RunningDasha } from '../engine/dasha';
import type { GrahaKey } from '../engine/tables';
import { collectHighlights, wheelBodies } from './highlights';
import { lifeAreaReading } from './lifeReading';
import type { Reading } from './reading';
import { FIXED_AT, fixedReading } from './testing/readings';
import type { DetectedYoga } from './yogas';

const READING = fixedReading();

function period(level: 1 | 2 | 3, lord: GrahaKey, daysLeft: number) {
  return { level, lord, start: new Date(FIXED_AT.getTime() - 400 * MS_PER_DAY), end: new Date(FIXED_AT.getTime() + daysLeft * MS_PER_DAY) };
}
function withDasha(maha: [GrahaKey, number], antar: [GrahaKey, number]): Reading {
  const dasha: RunningDasha = { maha: period(1, ...maha), antar: period(2, ...antar), pratyantar: period(3, 'sun', 5), computed: true };
  return { ...READING, dasha };
}
const yoga = (detail: string, over: Partial<DetectedYoga> = {}) =>
  ({ id: 'neecha-bhanga', name: 'Neecha Bhanga Raja Yoga', group: 'Raja', tone: 'good', detail, ...over }) as DetectedYoga;

describe('collectHighlights: now', () => {
  it.each([
    { maha: ['saturn', 59.6], antar: ['venus', 60], titles: ['Shani mahadasha — ends in 60 days', 'Shukra antardasha'] },
    { maha: ['saturn', 61], antar: ['venus', 59.4], titles: ['Shani mahadasha', 'Shukra antardasha — ends in 59 days'] },
    { maha: ['saturn', -0.4], antar: ['venus', 100], titles: ['Shani mahadasha — ends in 0 days', 'Shukra antardasha'] },
  ] as const)('counts down under 60 days: $titles', ({ maha, antar, titles }) => {
    const now = collectHighlights(withDasha([...maha], [...antar]), FIXED_AT).now;
    expect(now.filter((h) => h.learn === 'concept:dasha').map((h) => h.title)).toEqual(titles);
  });

  it('a node lord shows a dash for its Vimshopaka and the tone "mixed"', () => {
    const antar = collectHighlights(withDasha(['mars', 900], ['rahu', 300]), FIXED_AT).now[1];
    expect(antar).toMatchObject({ rank: 2, tone: 'mixed', title: 'Rahu antardasha' });
    expect(antar.detail).toBe('Rahu sits in the 12th, Mesha, a shadow graha; across the vargas Vimshopaka —.');
  });

  it('sorts by rank and keeps the order of addition within a rank', () => {
    const now = collectHighlights(READING, FIXED_AT).now;
    expect(now.map((h) => `${h.rank} ${h.title}`)).toEqual([
      '1 Mangala mahadasha',
      '2 Guru antardasha',
      '2 Sade Sati — Rising',
      '4 Transit Guru — Square — natal Mangala',
      '4 Transit Shani — Conjunction — natal Shukra',
      '4 Transit Guru — Square — natal Shani',
    ]);
    expect(now[2].detail).toBe('Shani is 12th from the natal Moon — the seven-and-a-half-year passage.');
    const peak = collectHighlights({ ...READING, sadeSati: { active: true, phase: 'Peak', house: 1 } }, FIXED_AT).now[2];
    expect(peak.detail).toMatch(/^Shani is over the natal Moon/);
  });

  it('writes a contact as sentences: the lagna as "natal lagna", the reason capitalised with its full stop', () => {
    const c = READING.contacts![0];
    const contacts = [
      { ...c, transit: 'saturn', natal: 'lagna', kind: 'trine', orb: 1.23, applying: true, impact: 70, why: ['the lagna degree itself'] },
      { ...c, transit: 'jupiter', natal: 'mars', kind: 'square', orb: 0.5, applying: false, impact: 60, why: [] },
    ] as Reading['contacts'];
    const shown = collectHighlights({ ...READING, contacts }, FIXED_AT).now.filter((h) => h.learn === 'concept:contacts');
    expect(shown.map((h) => [h.title, h.detail])).toEqual([
      ['Transit Shani — Trine — natal lagna', '1.2° and closing; impact 70. The lagna degree itself.'],
      ['Transit Guru — Square — natal Mangala', '0.5° and opening; impact 60.'],
    ]);
  });

  it('lists returns and Kantaka', () => {
    const r = {
      ...READING,
      kantaka: { active: true, house: 4 },
      natalHits: [
        { transit: 'jupiter', natal: 'jupiter', orb: 0.35, returning: true, sign: READING.moonRashi },
        { ...READING.natalHits[0] },
      ],
    } as Reading;
    const now = collectHighlights(r, FIXED_AT).now.filter((h) => h.rank === 3);
    expect(now.map((h) => [h.title, h.detail])).toEqual([
      ['Kantaka Shani — the 4th from the Moon', 'Shani in the 4th or 8th from the natal Moon.'],
      ['Guru return', 'Guru is back within 0.4° of where it stood at birth.'],
    ]);
  });
});

describe('collectHighlights: birth', () => {
  it('ranks the yogakaraka before the atmakaraka, and keeps the steps in order within a rank', () => {
    const birth = collectHighlights(READING, FIXED_AT).birth;
    expect(birth.map((h) => h.rank)).toEqual([...birth.map((h) => h.rank)].sort((a, b) => a - b));
    expect(birth[1].title).toBe('Yogakaraka Shani in the 7th, Vrischika');
    expect(birth.filter((h) => h.rank === 3).map((h) => h.title)).toEqual([
      'Surya exalted, in the 12th, Mesha',
      'Budha debilitated, in the 11th, Meena — with neecha bhanga',
      'Guru debilitated, in the 9th, Makara — with neecha bhanga',
      'Shukra exalted, in the 11th, Meena',
      'Surya — Gopuramsha',
      'Chandra — Gopuramsha',
      'Shukra — Gopuramsha',
    ]);
  });

  it('a graha named only as the canceller of another debility is not given neecha bhanga', () => {
    const r = { ...READING, natalYogas: [yoga('Budha debilitated in Meena, cancelled by Guru in a kendra')] };
    const debilitated = collectHighlights(r, FIXED_AT).birth.filter((h) => h.title.includes('debilitated'));
    expect(debilitated.map((h) => [h.tone, h.title, h.detail])).toEqual([
      [
        'mixed',
        'Budha debilitated, in the 11th, Meena — with neecha bhanga',
        'Its debility is cancelled by the conditions of Neecha Bhanga: Budha debilitated in Meena, cancelled by Guru in a kendra',
      ],
      ['worst', 'Guru debilitated, in the 9th, Makara', 'At its weakest by sign in the birth chart, and debilitated again in D27, D30.'],
    ]);
  });

  it('takes the first of two grahas equally far through their signs as atmakaraka', () => {
    const grahas = { ...READING.natal!.grahas };
    grahas.sun = { ...grahas.sun, lon: 29.5 };
    grahas.mars = { ...grahas.mars, lon: 59.5 };
    const birth = collectHighlights({ ...READING, natal: { ...READING.natal!, grahas } }, FIXED_AT).birth;
    expect(birth.find((h) => h.title.startsWith('Atmakaraka'))!.title).toBe('Atmakaraka Surya');
  });

  it('gives two empty lists without a birth chart', () => {
    expect(collectHighlights({ ...READING, natal: null, vargas: null }, FIXED_AT)).toEqual({ birth: [], now: [] });
  });
});

describe('wheelBodies', () => {
  it('takes numbers or records with lon, in GRAHAS order, and drops the rest', () => {
    expect(wheelBodies({ moon: { lon: 20 }, sun: 10, mars: NaN, mercury: { lon: '3' }, saturn: Infinity, ketu: 200 })).toEqual([
      { key: 'sun', lon: 10 },
      { key: 'moon', lon: 20 },
      { key: 'ketu', lon: 200 },
    ]);
    expect(wheelBodies(null)).toEqual([]);
  });
});

describe('lifeAreaReading', () => {
  const section = (r: ReturnType<typeof lifeAreaReading>, area: string, id: string) =>
    r!.areas.find((a) => a.id === area)!.sections.find((s) => s.id === id)!;

  it('names a dasha lord standing in an area house', () => {
    const grahas = {
      ...READING.natal!.grahas,
      rahu: { ...READING.natal!.grahas.rahu, rashi: { ...READING.natal!.grahas.rahu.rashi, index: 10 }, house: 10 },
    };
    const r = lifeAreaReading({ ...withDasha(['moon', 900], ['rahu', 300]), natal: { ...READING.natal!, grahas } });
    expect(section(r, 'work', 'dasha').lines).toEqual([
      'Rahu runs the antardasha and stands in the 10th — this area is part of what the period is about.',
    ]);
  });

  it('counts a house in a yoga only when it is not "the 7th from" something', () => {
    const natalYogas = [
      yoga('Guru in the 7th from the Moon', { id: 'a' }),
      yoga('Guru in the 7th', { id: 'b' }),
      yoga('Shukra in the 7th from the Moon', { id: 'c' }),
    ];
    expect(section(lifeAreaReading({ ...READING, natalYogas }), 'bonds', 'yogas').yogaIds).toEqual(['b', 'c']);
    expect(section(lifeAreaReading({ ...READING, natalYogas: [] }), 'bonds', 'yogas').lines).toEqual([
      "None of the birth chart's named yogas involves this area's houses, their lords or its karaka.",
    ]);
  });

  it('is null without a birth chart', () => {
    expect(lifeAreaReading({ ...READING, natal: null })).toBeNull();
  });
});
