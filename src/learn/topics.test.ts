import { describe, expect, it } from 'vitest';
import { GRAHA_KEYS } from '../engine';
import { CONCEPT_TOPICS } from './conceptTopics';
import { GRAHA_TOPICS } from './grahaTopics';
import { TIME_TOPICS } from './timeTopics';
import { TOPICS } from './topics';

// Paragraphs each written topic has; every other has three.
const PARAGRAPHS: Record<string, number> = {
  'concept-areas': 4,
  'concept-combust': 2,
  'concept-vargas': 5,
  'concept-contacts': 5,
  'concept-kantaka': 2,
  'concept-favour': 5,
  'concept-bala': 5,
  'concept-transit': 2,
  'time-rahukaal': 2,
  'time-yamaganda': 2,
  'time-abhijit': 2,
  'time-vara': 2,
};

const written = [...TOPICS].filter(([k]) => !k.startsWith('house-') && !k.startsWith('rashi-'));

describe('TOPICS', () => {
  it('holds the 59 fixed topics under kind-id keys, in table order', () => {
    expect(TOPICS.size).toBe(59);
    const keys = [...TOPICS.keys()];
    expect(keys.slice(0, 9)).toEqual(GRAHA_KEYS.map((g) => `graha-${g}`));
    expect(keys.slice(9, 24)).toEqual(Object.keys(CONCEPT_TOPICS).map((c) => `concept-${c}`));
    expect(Object.keys(CONCEPT_TOPICS)).toEqual(
      'areas retrograde combust exalted drishti vargas contacts sadesati kantaka dasha lagna ayanamsa favour bala transit'.split(' '),
    );
    expect(Object.keys(TIME_TOPICS)).toEqual(
      'hora choghadiya rahukaal yamaganda gulika abhijit tithi nakshatra yoga karana vara'.split(' '),
    );
    for (const k of ['house-1', 'house-12', 'rashi-0', 'rashi-11', 'time-rahukaal', 'concept-sadesati'])
      expect(TOPICS.has(k), k).toBe(true);
    for (const k of ['house-0', 'house-13', 'rashi-12', 'rashi--1', '__proto__', 'constructor', 'graha-', ''])
      expect(TOPICS.get(k), k).toBeUndefined();
  });

  it('gives every written topic its told number of paragraphs, 107 in all, none empty and none reused', () => {
    for (const [key, t] of written) expect(t.body.length, key).toBe(PARAGRAPHS[key] ?? 3);
    const paragraphs = written.flatMap(([, t]) => t.body);
    expect(paragraphs).toHaveLength(107);
    for (const p of paragraphs) expect(p.trim().length).toBeGreaterThan(40);
    expect(new Set(paragraphs).size).toBe(paragraphs.length);
    for (const [, t] of TOPICS) expect(t.title && t.body.length).toBeTruthy();
  });

  it('keeps the quoted texts and their characters', () => {
    expect(GRAHA_TOPICS.sun.facts).toEqual([
      ['Rules', 'Simha (Leo)'],
      ['Exalted', 'Mesha (Aries) 10°'],
      ['Weak in', 'Tula (Libra)'],
      ['Moves', 'about 1° a day — one rashi a month'],
      ['Never', 'retrograde'],
    ]);
    expect(TOPICS.get('graha-moon')!.facts![4]).toEqual(['Stays', 'roughly 2¼ days per rashi']);
    expect(TOPICS.get('graha-saturn')!.facts![3]).toEqual(['Stays', 'about 2½ years per rashi']);
    expect(TOPICS.get('graha-mercury')!.facts![3]).toEqual(['Stays', '3–4 weeks per rashi']);
    expect(TOPICS.get('concept-bala')!.sub).toBe('six of Shadbala’s measures, not Shadbala');
    expect(TOPICS.get('concept-dasha')!.facts![2]).toEqual(['Levels', 'Maha → Antar → Pratyantar']);
    // the birth mahadasha is the rest of a period begun before birth: not all nine of its antardashas are shown
    expect(TOPICS.get('concept-dasha')!.body.join(' ')).toMatch(
      /first Mahadasha, the one running at birth.*only the Antardashas still to run/,
    );
    expect(TOPICS.get('concept-ayanamsa')!.body[2]).toContain('23°15′');
    expect(TOPICS.get('time-nakshatra')!.facts![1]).toEqual(['Each spans', '13°20′']);
    expect(TOPICS.get('concept-kantaka')!.sub).toBe('the “small panoti” — Saturn in the 4th or 8th');
  });

  it('has four facts for Ketu, five for Rahu, and all three "Adds" of the favour score in order', () => {
    expect(TOPICS.get('graha-ketu')!.facts).toHaveLength(4);
    expect(TOPICS.get('graha-rahu')!.facts).toHaveLength(5);
    expect(
      TOPICS.get('concept-favour')!
        .facts!.filter(([l]) => l === 'Adds')
        .map(([, v]) => v),
    ).toEqual(['what the graha rules for your lagna', 'dignity — exalted, own sign, debilitated', 'condition — combust, retrograde']);
  });

  it('builds houses and rashis from their rows', () => {
    expect(TOPICS.get('house-1')).toEqual({
      title: '1st · Tanu',
      sub: 'the self',
      facts: [
        ['House', '1 of 12'],
        ['Counted', 'from your lagna'],
      ],
      body: [
        'Body, appearance, temperament, vitality, and how you start things. The lagna house — the lens the rest of the chart is read through.',
        'Houses here are whole signs: one house is exactly one rashi. A graha transiting that rashi is transiting this house of yours.',
      ],
    });
    expect(TOPICS.get('house-10')!.title).toBe('10th · Karma');
    const mesha = TOPICS.get('rashi-0')!;
    expect([mesha.title, mesha.sub, mesha.facts]).toEqual([
      'Mesha · Aries',
      'ruled by Mars',
      [
        ['Rashi', '1 of 12'],
        ['Lord', 'Mars'],
      ],
    ]);
    expect(TOPICS.get('rashi-11')!.body[0]).toBe('Water, dual. Imaginative, porous, hard to pin down.');
  });

  it('cannot be changed after it is built', () => {
    const sun = TOPICS.get('graha-sun')!;
    expect(Object.isFrozen(sun) && Object.isFrozen(sun.body) && Object.isFrozen(sun.facts![0])).toBe(true);
  });
});
