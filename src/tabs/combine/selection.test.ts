import { describe, expect, it } from 'vitest';
import { apartFromInput, condPatch, dashaPatch, readSelection, toggledGrahas } from './selection';

describe('the stored selection', () => {
  it('reads fields of the wrong type as not set, and own fields only', () => {
    const s = readSelection(
      Object.assign(Object.create({ house: 4 }), {
        grahas: ['sun', 'sun', 'constructor', 3],
        nakshatra: 27,
        kind: 'sideways',
        dasha: 'venus',
        profileId: 5,
        apart: '4',
      }),
    );
    expect(s).toEqual({
      grahas: ['sun'],
      relation: 'conjunct',
      house: null,
      nakshatra: null,
      kind: 'transit',
      dasha: { maha: 'venus' },
      profileId: null,
      dashaFrom: null,
      cond: {},
      apart: null,
    });
    expect(readSelection('garbage').grahas).toEqual([]);
    expect(readSelection({ dasha: { maha: 'sun', antar: 'pluto', sookshma: 'moon' } }).dasha).toEqual({
      maha: 'sun',
      antar: null,
      sookshma: 'moon',
    });
    expect(readSelection({ grahas: ['moon'], future: { x: 1 } })).toMatchObject({ grahas: ['moon'], future: { x: 1 } });
    expect(['aspect', 'constructor', 'opposite', 5].map((relation) => readSelection({ relation }).relation)).toEqual([
      'aspect',
      'conjunct',
      'conjunct',
      'conjunct',
    ]);
  });

  it('changes one field of one condition, keeping every other entry and field', () => {
    const stored = { sun: { retro: true, dignity: 'own', note: 'mine' }, pluto: { x: 1 } };
    expect(condPatch(stored, 'sun', 'dignity', 'exalted')).toEqual({
      sun: { retro: true, dignity: 'exalted', note: 'mine' },
      pluto: { x: 1 },
    });
    expect(condPatch(stored, 'moon', 'retro', true)).toEqual({ ...stored, moon: { retro: true } });
    expect(condPatch('broken', 'moon', 'retro', false)).toEqual({ moon: { retro: false } });
    expect(stored.sun.dignity).toBe('own');
  });

  it('changes one dasha level, keeping the others (a lone stored key is the mahadasha)', () => {
    expect(dashaPatch({ maha: 'sun', antar: 'moon', extra: 1 }, 'antar', null)).toEqual({ maha: 'sun', antar: null, extra: 1 });
    expect(dashaPatch('venus', 'pratyantar', 'ketu')).toEqual({ maha: 'venus', pratyantar: 'ketu' });
  });

  it('picks at the end and unpicks in place', () => {
    expect(toggledGrahas(['sun', 'saturn'], 'moon')).toEqual(['sun', 'saturn', 'moon']);
    expect(toggledGrahas(['sun', 'saturn', 'moon'], 'saturn')).toEqual(['sun', 'moon']);
  });

  it.each([
    ['', null],
    ['  ', null],
    ['abc', null],
    ['2.5', 2.5],
    ['-3', 0],
    ['45', 30],
  ])('degrees typed as %j are %s', (text, deg) => {
    expect(apartFromInput(text)).toBe(deg);
  });
});
