import { describe, expect, it } from 'vitest';
import { NAKSHATRAS } from '../../engine';
import { composeCombination } from './compose';
import { autoDignity, nakshatraPadasInSign, signDignityText } from './dignity';
import { combinationText, readingFileName } from './exportText';
import { houseClassNote, lordshipNote } from './notes';
import type { ComposedCombinationReading } from './reading';
import { readSelection } from './selection';
import { BHAVAS, NAKSHATRA_LORE } from '../../analysis';
import DASHA_VRISHABHA from './golden/dasha-vrishabha.txt?raw';
import DEFAULT_MESHA from './golden/default-mesha.txt?raw';

const DEFAULT: Record<string, unknown> = {
  grahas: ['sun', 'saturn'],
  relation: 'conjunct',
  house: 10,
  nakshatra: 12,
  kind: 'transit',
  dasha: {},
  cond: {},
  apart: null,
};
const golden = (text: string) => text.replace(/\n$/, '');
/** The reading of a stored selection (read as the settings read it) laid over the default, with a lagna. */
const read = ({ lagnaSign = null, ...stored }: Record<string, unknown> & { lagnaSign?: number | null } = {}) =>
  composeCombination({ ...readSelection({ ...DEFAULT, ...stored }), lagnaSign });
const compose = (extra: Record<string, unknown> & { lagnaSign?: number | null } = {}) => read(extra) as ComposedCombinationReading;
const section = (r: ComposedCombinationReading, id: string) => r.sections.find((s) => s.id === id);
const texts = (r: ComposedCombinationReading) => r.effects.map((l) => l.text);

describe('composeCombination', () => {
  it('reads the default selection for lagna Mesha as the golden text', () => {
    const r = compose({ lagnaSign: 0 });
    expect(combinationText(r, { lagnaName: 'Mesha', when: '14 Dec 2026' })).toBe(golden(DEFAULT_MESHA));
    expect(readingFileName(r)).toBe('korvan-surya-and-shani-in-the-same-rashi-in-the-10t.txt');
    expect(r.sections.map((s) => s.id)).toEqual(['effects', 'kind', 'grahas', 'story', 'together', 'relation', 'house', 'nakshatra']);
    expect(r.links.map((l) => l.learn)).toEqual(['graha:sun', 'graha:saturn', 'relation:conjunct', 'house:10', 'rashi:9', 'nakshatra:12']);
    expect(r.pairs).toEqual([{ a: 'sun', b: 'saturn', ab: 'enemy', ba: 'enemy' }]);
    expect(r.nature).toEqual({ sun: 'malefic', saturn: 'malefic' });
    expect(r.sign).toBe(9);
  });

  it('reads a transit with a dasha, three grahas, a manual dignity and vakri as the golden text', () => {
    const r = compose({
      grahas: ['moon', 'jupiter', 'mercury'],
      relation: 'aspect',
      house: 6,
      nakshatra: 7,
      lagnaSign: 1,
      dasha: { maha: 'jupiter', antar: 'jupiter', pratyantar: 'saturn' },
      cond: { moon: { dignity: 'debilitated' }, mercury: { retro: true } },
    });
    expect(combinationText(r, { lagnaName: 'Vrishabha', when: '14 Dec 2026' })).toBe(golden(DASHA_VRISHABHA));
  });

  it.each([
    ['no graha', { grahas: [] }],
    ['only keys that are not grahas', { grahas: ['pluto', 'constructor', '__proto__', 7] }],
    ['a list that is not a list', { grahas: 'sun' }],
  ])('gives the empty reading for %s', (_, sel) => {
    expect(read(sel)).toEqual({
      headline: 'Choose at least one graha.',
      sections: [],
      caveats: [],
      empty: true,
    });
  });

  it('one graha: no together or relation section, no pairs, no link in the headline', () => {
    const r = compose({ grahas: ['venus'], relation: 'exchange', house: null, nakshatra: null });
    expect(r.headline).toBe('Shukra');
    expect(r.sections.map((s) => s.id)).toEqual(['effects', 'kind', 'grahas', 'story']);
    expect(r.pairs).toEqual([]);
    expect(section(r, 'grahas')?.title).toBe('The graha');
    expect(texts(r)[0]).toMatch(/^\*\*Shukra\*\* — .+; it signifies .+, .+, .+ and .+\.$/);
  });

  it('Sun and Saturn in the 10th in Hasta for Mesha: Makara ruled by Shani, Hasta outside it, a dasha asked for', () => {
    const r = compose({ lagnaSign: 0 });
    const house = section(r, 'house')!.lines.map((l) => l.text);
    expect(house).toContain('For this lagna the 10th is Makara (Capricorn), ruled by Shani (Saturn).');
    expect(house).toContain('Shani is in its own sign in Makara.');
    expect(r.caveats[0]).toBe('Hasta does not fall in Makara, the 10th for this lagna; it is read as chosen.');
    expect(r.caveats[1]).toMatch(/^No dasha is set\./);
  });

  it('without a lagna the house is read in the abstract, and the file says so', () => {
    const r = compose();
    expect(r.sign).toBeNull();
    expect(r.caveats[0]).toMatch(/^No lagna is set, so the house is read in the abstract/);
    expect(combinationText(r, { when: '14 Dec 2026' }).split('\n')[3]).toBe('No lagna set · 14 Dec 2026');
    expect(texts(r)).toContain(
      '**In the 10th** — it works through career, public standing and authority. An angle: what sits here acts in the open. A growing house: results improve with effort and age. Malefics do well here: they have something to push against.',
    );
  });

  it('a birth reading has no dasha section and no dasha caveat, whatever the stored lords', () => {
    const r = compose({ kind: 'birth', dasha: { maha: 'sun', antar: 'moon' } });
    expect(section(r, 'dasha')).toBeUndefined();
    expect(r.caveats.some((c) => c.startsWith('No dasha'))).toBe(false);
    expect(r.links.some((l) => l.learn === 'concept:dasha')).toBe(false);
  });

  it.each([
    [2.25, '2.3', 'one fused influence'],
    [10, '10', 'close enough to act together'],
    [10.04, '10', 'close enough to act together'],
    [45, '30', 'wide — they share the house'],
    [0, '0', 'one fused influence'],
  ])('degrees apart %s read as %s°', (apart, shown, band) => {
    const r = compose({ apart });
    const line = r.effects.find((l) => l.text.includes('° apart'));
    expect(line?.text).toMatch(new RegExp(`^\\*\\*${shown.replace('.', '\\.')}° apart\\*\\* — ${band}`));
    expect(line?.learn).toBe('relation:conjunct');
    expect(r.apart).toBe(Math.min(apart, 30));
  });

  it.each([[-1], [null], ['5'], [Number.NaN]])('degrees apart %s count as not set', (apart) => {
    const r = compose({ apart });
    expect(r.apart).toBeNull();
    expect(texts(r).some((t) => t.includes('° apart'))).toBe(false);
  });

  it('the apart line belongs to a conjunction of two or more only', () => {
    expect(compose({ relation: 'aspect', apart: 2 }).apart).toBeNull();
    expect(compose({ grahas: ['sun'], apart: 2 }).apart).toBeNull();
  });

  it.each([
    [9, ['Shukra', 'Mangala']],
    [12, ['Mangala']],
  ])('with the Sun %s° from Venus and Mars, the combust ones are %j', (apart, combust) => {
    const r = compose({ grahas: ['sun', 'venus', 'mars', 'rahu'], apart });
    const names = texts(r)
      .filter((t) => t.includes('is combust**'))
      .map((t) => t.slice(2, t.indexOf(' is combust')));
    expect(names).toEqual(combust);
  });

  it('a node is always retro without the vakri text, and gets no dignity and no lordship line', () => {
    const r = compose({
      grahas: ['rahu', 'mars'],
      house: 2,
      lagnaSign: 3,
      cond: { rahu: { retro: false, dignity: 'exalted' }, mars: { retro: true } },
    });
    expect(r.conds.map((c) => [c.key, c.retro, c.dignity, c.manual])).toEqual([
      ['rahu', true, null, false],
      ['mars', true, 'friend', false],
    ]);
    const fx = texts(r);
    expect(fx.some((t) => t.startsWith('**Rahu for this lagna**'))).toBe(false);
    expect(fx.some((t) => t.startsWith('**Rahu** ') && t.includes('vakri'))).toBe(false);
    expect(fx.find((t) => t.startsWith('**Mangala** '))).toMatch(/in a friend's sign in Simha, at ease: .+; vakri — /);
  });

  it('a manual dignity names no sign; "auto", an unknown word and inherited names fall back to the chart', () => {
    const fx = texts(compose({ lagnaSign: 0, cond: { saturn: { dignity: 'debilitated' } } }));
    expect(fx.find((t) => t.startsWith('**Shani** '))).toMatch(/^\*\*Shani\*\* debilitated, at its weakest: /);
    for (const dignity of ['auto', 'glorious', 'constructor', 'toString']) {
      const c = compose({ lagnaSign: 0, cond: { saturn: { dignity } } }).conds[1];
      expect([c.dignity, c.manual]).toEqual(['own', false]);
    }
  });

  it('unknown relations, kinds and inherited names fall back to conjunct and transit', () => {
    for (const relation of ['opposite', 'constructor', '__proto__']) {
      const r = compose({ relation, kind: 'toString' });
      expect(r.headline).toBe('Surya and Shani in the same rashi in the 10th house in Hasta');
      expect(section(r, 'kind')?.title).toBe('Transit — a passing configuration');
    }
  });

  it('two levels with the same lord give the concentrated line and no relation line for that step', () => {
    const r = compose({ dasha: { maha: 'mercury', antar: 'mercury' } });
    const lines = section(r, 'dasha')!.lines.map((l) => l.text);
    expect(lines).toContain(
      'Budha runs both the mahadasha and the antardasha — its own sub-period, and the most concentrated form the period takes.',
    );
    expect(lines.some((t) => t.startsWith('Budha under Budha'))).toBe(false);
    expect(section(r, 'dasha')!.title).toBe('Running dasha — Budha / Budha');
  });

  it('a lone graha key as the dasha is the mahadasha; non-graha lords are dropped', () => {
    expect(section(compose({ dasha: 'venus' }), 'dasha')?.title).toBe('Running dasha — Shukra');
    expect(section(compose({ dasha: { maha: 'pluto', antar: 'moon', pratyantar: null } }), 'dasha')?.title).toBe('Running dasha — Chandra');
  });

  it('a lord in its own period', () => {
    const r = compose({ dasha: { maha: 'moon', antar: 'saturn' } });
    expect(texts(r).at(-1)).toBe(
      '**In its own period** — Shani runs the antardasha, so this is the combination the period belongs to, not only one present in the sky.',
    );
  });

  it('three grahas add the crowd caveat last', () => {
    const r = compose({ grahas: ['sun', 'moon', 'mars'] });
    expect(r.caveats.at(-1)).toMatch(/^3 grahas in one place is a crowd\./);
  });
});

describe('the composer tables and helpers', () => {
  it('NAKSHATRA_LORE has the 27 rows with every field', () => {
    expect(NAKSHATRA_LORE).toHaveLength(NAKSHATRAS.length);
    for (const row of NAKSHATRA_LORE) expect(Object.values(row).every((v) => typeof v === 'string' && v.length > 0)).toBe(true);
    expect(NAKSHATRA_LORE[12]).toEqual({
      deity: 'Savitr, the impelling sun',
      symbol: 'an open hand',
      gana: 'deva',
      nature: 'swift',
      of: 'skill of the hand — craft, dexterity, and holding what has been obtained',
    });
  });

  it('every sign holds nine padas over three nakshatras', () => {
    expect(nakshatraPadasInSign(0)).toEqual([
      { index: 0, name: 'Ashwini', padas: [1, 2, 3, 4] },
      { index: 1, name: 'Bharani', padas: [1, 2, 3, 4] },
      { index: 2, name: 'Krittika', padas: [1] },
    ]);
    for (let s = 0; s < 12; s++) {
      const list = nakshatraPadasInSign(s);
      expect([list.length, list.reduce((n, x) => n + x.padas.length, 0)]).toEqual([3, 9]);
    }
    expect(nakshatraPadasInSign(null)).toEqual([]);
  });

  it('dignities by sign', () => {
    expect(['sun', 'sun', 'sun', 'sun', 'moon', 'rahu'].map((k, i) => autoDignity(k as never, [0, 6, 4, 9, 4, 2][i]))).toEqual([
      'exalted',
      'debilitated',
      'own',
      'enemy',
      'friend',
      null,
    ]);
    expect(autoDignity('jupiter', 2)).toBe('enemy');
    expect(autoDignity('mercury', 9)).toBe('neutral');
    expect(autoDignity('sun', null)).toBeNull();
    expect([signDignityText('saturn', 6), signDignityText('saturn', 10), signDignityText('saturn', 3), signDignityText('ketu', 7)]).toEqual(
      ['exalted', 'in its own sign', null, null],
    );
  });

  it.each([
    ['saturn', 1, null, 'is the yogakaraka for Vrishabha lagna, ruling the 9th and 10th: its part in this leans constructive'],
    ['jupiter', 3, null, 'rules the 6th and 9th, a trine and a dusthana at once — the sources read that both ways'],
    [
      'mercury',
      0,
      6,
      "rules the 3rd and 6th, so it carries those houses' difficulties into whatever it joins, and the 6th itself — a lord in its own house, which strengthens it",
    ],
    ['sun', 0, 10, 'rules the 5th: a trine lord, welcome wherever it sits'],
    ['moon', 0, null, 'rules the 4th: an angle lord, which adds weight more than favour'],
    ['venus', 3, null, 'rules the 4th and 11th'],
    ['rahu', 0, 10, ''],
  ])('lordshipNote of %s for lagna %i, house %s', (g, lagna, house, text) => {
    expect(lordshipNote(g as never, lagna, house)).toBe(text);
  });

  it.each([
    [
      6,
      ['saturn'],
      'A dusthana: things here are worked against rather than enjoyed. A growing house: results improve with effort and age. Malefics do well here: they have something to push against.',
    ],
    [
      6,
      ['venus'],
      'A dusthana: things here are worked against rather than enjoyed. A growing house: results improve with effort and age. Benefics are less at home here, spending their quality on the house.',
    ],
    [
      1,
      ['jupiter'],
      'An angle: what sits here acts in the open. A trine: the most fortunate kind of house. Benefics are at their best here.',
    ],
    [1, ['jupiter', 'sun'], 'An angle: what sits here acts in the open. A trine: the most fortunate kind of house.'],
    [2, ['jupiter'], ''],
  ])('houseClassNote of the %ith with %j', (h, grahas, text) => {
    expect(houseClassNote(BHAVAS[h]!, grahas as never)).toBe(text);
  });
});
