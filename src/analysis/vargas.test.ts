import { describe, expect, it } from 'vitest';
import type { GrahaKey } from '../engine/tables';
import { BHAVAS } from './bhavas';
import { randomCharts } from './testing/charts';
import { GRAHA_LORE } from './grahaLore';
import { amshaName, compoundRelations, vargaDignity } from './vargaDignity';
import { vargaCharts, schemeStandings, vimshopakaBand, vimshopakaOf } from './vargas';
import { vargaSign } from './vargaSign';
import { DIGNITY_PHRASES, VARGA_SCHEMES, VARGAS, VIMSHOPAKA_POINTS } from './vargaTables';
import { vargaPlacementLines, vargaSummary } from './vargaText';
import { vargaYogas } from './vargaYogas';

/**
 * The classical rules written as the sign of the first part of each sign
 * (Mesha first) and the step from part to part; D2 and D30 go by degree.
 */
const ODD_EVEN = (odd: number, even: number) => Array.from({ length: 12 }, (_, s) => (s % 2 === 0 ? odd : even));
const FROM_ITSELF = Array.from({ length: 12 }, (_, s) => s);
const FROM = (offsetOdd: number, offsetEven: number) => FROM_ITSELF.map((s) => (s + (s % 2 === 0 ? offsetOdd : offsetEven)) % 12);
const BY_MODALITY = (movable: number, fixed: number, dual: number) => FROM_ITSELF.map((s) => [movable, fixed, dual][s % 3]);
const BY_ELEMENT = (fire: number, earth: number, air: number, water: number) => FROM_ITSELF.map((s) => [fire, earth, air, water][s % 4]);
const PARTS: Record<number, { start: number[]; step: number }> = {
  1: { start: FROM_ITSELF, step: 0 },
  3: { start: FROM_ITSELF, step: 4 }, // the 1st, 5th and 9th from the sign
  4: { start: FROM_ITSELF, step: 3 }, // the 1st, 4th, 7th and 10th
  7: { start: FROM(0, 6), step: 1 }, // odd from itself, even from the 7th
  9: { start: FROM_ITSELF.map((s) => (s + [0, 8, 4][s % 3]) % 12), step: 1 }, // movable from itself, fixed from the 9th, dual from the 5th
  10: { start: FROM(0, 8), step: 1 }, // odd from itself, even from the 9th
  12: { start: FROM_ITSELF, step: 1 },
  16: { start: BY_MODALITY(0, 4, 8), step: 1 }, // Mesha, Simha, Dhanu
  20: { start: BY_MODALITY(0, 8, 4), step: 1 }, // Mesha, Dhanu, Simha
  24: { start: ODD_EVEN(4, 3), step: 1 }, // odd from Simha, even from Karka
  27: { start: BY_ELEMENT(0, 3, 6, 9), step: 1 }, // fire from Mesha, earth from Karka, air from Tula, water from Makara
  40: { start: ODD_EVEN(0, 6), step: 1 }, // odd from Mesha, even from Tula
  45: { start: BY_MODALITY(0, 4, 8), step: 1 },
  60: { start: FROM_ITSELF, step: 1 },
};
/** [upper degree, sign] runs of the degree-based vargas, odd and even signs. */
const BY_DEGREE: Record<number, { odd: [number, number][]; even: [number, number][] }> = {
  2: {
    odd: [
      [15, 4],
      [30, 3],
    ],
    even: [
      [15, 3],
      [30, 4],
    ],
  },
  30: {
    odd: [
      [5, 0],
      [10, 10],
      [18, 8],
      [25, 2],
      [30, 6],
    ],
    even: [
      [5, 1],
      [12, 5],
      [20, 11],
      [25, 9],
      [30, 7],
    ],
  },
};

describe('vargaSign', () => {
  it('agrees with the classical tables in the middle and just inside both edges of every part', () => {
    let checked = 0;
    for (const [nText, { start, step }] of Object.entries(PARTS)) {
      const n = Number(nText);
      const width = 30 / n;
      for (let s = 0; s < 12; s++) {
        for (let k = 0; k < n; k++) {
          const want = (start[s] + k * step) % 12;
          for (const deg of [k * width + 1e-7, (k + 0.5) * width, (k + 1) * width - 1e-7]) {
            expect(vargaSign(s * 30 + deg, n), `D${n} sign ${s} part ${k} at ${deg}`).toBe(want);
            checked++;
          }
        }
      }
    }
    for (const [nText, { odd, even }] of Object.entries(BY_DEGREE)) {
      for (let s = 0; s < 12; s++) {
        let from = 0;
        for (const [to, want] of s % 2 === 0 ? odd : even) {
          for (const deg of [from + 1e-7, (from + to) / 2, to - 1e-7]) {
            expect(vargaSign(s * 30 + deg, Number(nText)), `D${nText} sign ${s} at ${deg}`).toBe(want);
            checked++;
          }
          from = to;
        }
      }
    }
    expect(checked).toBe(3 * 12 * (1 + 3 + 4 + 7 + 9 + 10 + 12 + 16 + 20 + 24 + 27 + 40 + 45 + 60) + 3 * 12 * 7);
  });

  it.each([
    ['10° of Mesha computed a hair low is the second drekkana', 9.999999999, 3, 4],
    ['29°59′ Mesha in the D9 is Dhanu', 29 + 59 / 60, 9, 8],
    ['0° Vrishabha in the D9 is Makara', 30, 9, 9],
    ['14° Mesha in the D2 is Simha', 14, 2, 4],
    ['15° Mesha in the D2 is Karka', 15, 2, 3],
    ['14° Vrishabha in the D2 is Karka', 44, 2, 3],
    ['5° Mesha in the D30 is Kumbha', 5, 30, 10],
    ['12° Vrishabha in the D30 is Meena', 42, 30, 11],
    ['a longitude past 360 is brought back first', 365, 1, 0],
  ])('%s', (_name, lon, n, sign) => {
    expect(vargaSign(lon, n)).toBe(sign);
  });

  it('refuses a division that is not one of the sixteen', () => {
    expect(() => vargaSign(10, 5)).toThrow('no varga D5');
  });
});

describe('vargaDignity and the Vimshopaka', () => {
  it('applies the moolatrikona range in the D1 only', () => {
    expect(vargaDignity('sun', 4, null, 25)).toBe('own');
    expect(VIMSHOPAKA_POINTS.own).toBe(20);
    expect(vargaDignity('sun', 4, null, 19.9)).toBe('moolatrikona');
    expect(vargaDignity('moon', 1, null, 2)).toBe('exalted');
    expect(vargaDignity('moon', 1, null, 10)).toBe('moolatrikona');
    expect(vargaDignity('mercury', 5, null, 16)).toBe('moolatrikona');
    expect(vargaDignity('mercury', 5, null, 25)).toBe('exalted');
    expect(vargaDignity('moon', 1, null, null)).toBe('exalted');
    expect(vargaDignity('mercury', 5, null, null)).toBe('exalted');
    expect(
      (['sun', 'mars', 'jupiter', 'venus', 'saturn'] as const).map((k, i) => vargaDignity(k, [4, 0, 8, 6, 10][i], null, null)),
    ).toEqual(Array(5).fill('moolatrikona'));
    expect(vargaDignity('rahu', 1, null, 3)).toBe('node');
    expect(vargaDignity('saturn', 0, null, null)).toBe('debilitated');
  });

  it('reads the relation to the sign lord from the compound table, else the natural one', () => {
    // Sun in Mesha, Moon in Vrishabha (2nd: temporal friend), Saturn in Tula (7th: temporal enemy).
    const rel = compoundRelations({ sun: 0, moon: 1, saturn: 6, venus: 3 });
    expect(rel.sun?.moon).toBe('great friend');
    expect(rel.sun?.saturn).toBe('great enemy');
    expect(rel.moon?.sun).toBe('great friend');
    expect(rel.venus?.sun).toBe('neutral');
    expect(vargaDignity('sun', 3, rel, null)).toBe('great friend');
    expect(vargaDignity('sun', 9, null, null)).toBe('enemy');
    expect(vargaDignity('moon', 2, null, null)).toBe('friend');
  });

  it('scores 20 for dignity in every chart and 0 for debilitation in every chart', () => {
    const all = (word: 'exalted' | 'debilitated') => Object.fromEntries(VARGAS.map((v) => [v.id, word]));
    expect(vimshopakaOf(all('exalted'))).toBeCloseTo(20, 12);
    expect(vimshopakaOf(all('debilitated'))).toBe(0);
    expect(vimshopakaBand(0)).toBe('lowest');
    expect([15, 14.99, 10, 5, 4.99].map(vimshopakaBand)).toEqual(['high', 'medium', 'medium', 'little', 'lowest']);
    const everywhere = schemeStandings(VARGAS.map((v) => v.id));
    expect(everywhere.shodashavarga).toEqual({ count: 16, of: 16, name: 'Shrivallabhamsha', in: VARGAS.map((v) => v.id) });
    expect(everywhere.dashavarga.name).toBe('Shridhamamsha');
    expect(schemeStandings(['D1', 'D60']).dashavarga).toEqual({ count: 2, of: 10, name: 'Parijatamsha', in: ['D1', 'D60'] });
    expect(schemeStandings(['D4']).shodashavarga.name).toBeNull();
    expect([amshaName('Gopura'), amshaName('Dhanvantari')]).toEqual(['Gopuramsha', 'Dhanvantariamsha']);
  });

  it('holds the sixteen vargas, their weights and the schemes', () => {
    expect(VARGAS.map((v) => `${v.id} ${v.n} ${v.name} ${v.weight}`)).toEqual([
      'D1 1 Rashi 3.5',
      'D2 2 Hora 1',
      'D3 3 Drekkana 1',
      'D4 4 Chaturthamsha 0.5',
      'D7 7 Saptamsha 0.5',
      'D9 9 Navamsha 3',
      'D10 10 Dashamsha 0.5',
      'D12 12 Dwadashamsha 0.5',
      'D16 16 Shodashamsha 2',
      'D20 20 Vimshamsha 0.5',
      'D24 24 Siddhamsha 0.5',
      'D27 27 Bhamsha 0.5',
      'D30 30 Trimshamsha 1',
      'D40 40 Khavedamsha 0.5',
      'D45 45 Akshavedamsha 0.5',
      'D60 60 Shashtiamsha 4',
    ]);
    expect(VARGAS.map((v) => v.of)).toEqual([
      'the body, and the whole of life',
      'wealth and what sustains',
      'siblings, courage and initiative',
      'home, property and settled assets',
      'children and what is created',
      'marriage, dharma and inner strength',
      'career, action and standing',
      'parents and lineage',
      'vehicles, comforts and ease',
      'devotion and spiritual practice',
      'learning and education',
      'innate strengths and weaknesses',
      'misfortune, illness and what is worked against',
      "the maternal line's legacy",
      "the paternal line's legacy, and character",
      'carried karma, and every matter at once',
    ]);
    expect(VARGAS.reduce((s, v) => s + v.weight, 0)).toBe(20);
    expect(Object.values(VARGA_SCHEMES).map((s) => [s.name, s.vargas.length, Object.values(s.names).join(' ')])).toEqual([
      ['Shadvarga', 6, 'Kimshuka Vyanjana Chamara Chatra Kundala'],
      ['Saptavarga', 7, 'Kimshuka Vyanjana Chamara Chatra Kundala Mukuta'],
      ['Dashavarga', 10, 'Parijata Uttama Gopura Simhasana Paravata Devaloka Brahmaloka Airavata Shridhama'],
      [
        'Shodashavarga',
        16,
        'Bhedaka Kusuma Nagapushpa Kanduka Kerala Kalpavriksha Chandanavana Purnachandra Uchchaishravasa Dhanvantari Suryakanta Vidruma Shakrasimhasana Goloka Shrivallabha',
      ],
    ]);
    expect(Object.values(DIGNITY_PHRASES)).toEqual([
      'exalted',
      'in its moolatrikona',
      'in its own sign',
      "in a great friend's sign",
      "in a friend's sign",
      'in a neutral sign',
      "in an enemy's sign",
      "in a great enemy's sign",
      'debilitated',
      'a shadow graha',
    ]);
  });
});

/** A birth chart placed by hand: Karka lagna, the Sun own in Simha, Saturn and the nodes vargottama. */
const LONS: Record<GrahaKey, number> = {
  sun: 145,
  moon: 70,
  mars: 80,
  mercury: 125,
  jupiter: 190,
  venus: 100,
  saturn: 135,
  rahu: 315,
  ketu: 135,
};
const natalOf = (lons: Record<GrahaKey, number>, ascendant = 95) => ({
  ascendant,
  grahas: Object.fromEntries(
    Object.entries(lons).map(([key, lon]) => [
      key,
      { key, lon, retrograde: key === 'saturn' || key === 'rahu' || key === 'ketu', rashi: { index: Math.floor(lon / 30) } },
    ]),
  ),
});
const texts = { bhava: BHAVAS, karaka: Object.fromEntries(Object.entries(GRAHA_LORE).map(([k, v]) => [k, v.karaka])) };

describe('vargaCharts', () => {
  const vc = vargaCharts(natalOf(LONS))!;

  it('builds sixteen charts with houses in the kundli shape', () => {
    expect(vc.charts.map((c) => c.id)).toEqual(VARGAS.map((v) => v.id));
    expect(vc.byId.D9.grahas.saturn).toEqual({
      key: 'saturn',
      sign: 4,
      house: 1,
      dignity: 'great enemy',
      tone: 'en',
      repeats: true,
      retrograde: true,
    });
    expect(vc.byId.D1.houses[1]).toMatchObject({ house: 2, signIndex: 4, rashi: { sa: 'Simha' } });
    expect(vc.byId.D1.houses[1].grahas.map((g) => g.key)).toEqual(['sun', 'mercury', 'saturn', 'ketu']);
    expect(vc.byId.D1.houses[1].grahas[3]).toEqual({ key: 'ketu', rashi: { index: 4 }, retrograde: false });
    expect(vc.strength.sun).toMatchObject({ dignified: ['D1', 'D3', 'D10', 'D20', 'D24'], debilitated: ['D30', 'D60'], vargottama: false });
    expect(vc.lagnaVargottama).toBe(false);
  });

  it('gives the nodes no score and no schemes, and "node" everywhere', () => {
    expect(vc.strength.rahu).toMatchObject({ vimshopaka: null, band: 'none', schemes: {}, dignified: [], vargottama: true });
    expect(VARGAS.every((v) => vc.byId[v.id].grahas.ketu?.dignity === 'node')).toBe(true);
  });

  it('writes the sentences of one chart exactly', () => {
    expect(vargaSummary(vc, 'D1')).toEqual([
      'Strong here: Surya, in its own sign — and dignified in 4 other charts (D3, D10, D20, D24), so this is a repeated strength.',
    ]);
    expect(vargaSummary(vc, 'D9')).toContain(
      'Shani, Rahu and Ketu hold the same rashi here as in the D1 — a repeated signature, which in the Navamsha is called vargottama.',
    );
    expect(vargaSummary(vc, 'D60').at(-1)).toMatch(/^Weakest here: .*Surya, debilitated, as also in D30[;.]/);
    expect(vargaPlacementLines(vc, 'D1', 'sun', texts)).toEqual([
      'Surya in Simha, the 2nd — in its own sign.',
      "In the D1, the chart of the body, and the whole of life, Surya's the self and vitality and bone meet the 2nd's what is held; on its own ground here.",
    ]);
    expect(vargaPlacementLines(vc, 'D30', 'sun', texts)).toEqual([
      'Surya in Tula, the 2nd — debilitated.',
      "In the D30, the chart of misfortune, illness and what is worked against, Surya's the self and vitality and bone meet the 2nd's what is held; at its weakest here.",
    ]);
    expect(vargaPlacementLines(vc, 'D9', 'saturn', texts)[0]).toBe(
      "Shani in Simha, the 1st — in a great enemy's sign; the same rashi as in the D1; vakri.",
    );
    expect(vargaPlacementLines(vc, 'D1', 'rahu', texts)).toEqual([
      'Rahu in Kumbha, the 8th — a shadow graha.',
      "In the D1, the chart of the body, and the whole of life, it works through the 8th's what is hidden and what ends, read through Shani, the lord of Kumbha.",
    ]);
    expect(() => vargaSummary(vc, 'D5')).toThrow(RangeError);
  });

  it('says when a graha has its only dignity in one chart', () => {
    for (let lon = 0.05; lon < 360; lon += 0.5) {
      const one = vargaCharts(natalOf({ ...LONS, jupiter: lon }))!;
      const ids = one.strength.jupiter!.dignified;
      if (ids.length !== 1) continue;
      const phrase = DIGNITY_PHRASES[one.byId[ids[0]].grahas.jupiter!.dignity];
      expect(vargaSummary(one, ids[0])[0]).toContain(`Guru, ${phrase} — its only dignity among the sixteen`);
      return;
    }
    throw new Error('no longitude gave Guru exactly one dignity');
  });

  it('places every graha in exactly one house of every chart, and keeps the scores in range, over random charts of seed 15', () => {
    for (const { lagnaSign, lons } of randomCharts(400, 15)) {
      const random = vargaCharts(natalOf(lons, lagnaSign * 30 + 17))!;
      for (const chart of random.charts) {
        expect(chart.houses.flatMap((h) => h.grahas.map((g) => g.key)).sort()).toEqual(Object.keys(LONS).sort());
        expect(vargaSummary(random, chart.id).length).toBeGreaterThan(0);
      }
      for (const st of Object.values(random.strength)) {
        if (st.vimshopaka !== null) expect(st.vimshopaka >= 0 && st.vimshopaka <= 20).toBe(true);
        expect(st.vargottama).toBe(st.per.D9.sign === st.per.D1.sign);
      }
    }
  });

  it('returns null without a grahas map or an ascendant', () => {
    expect(vargaCharts({ ascendant: 10 })).toBeNull();
    expect(vargaCharts({ ...natalOf(LONS), ascendant: NaN })).toBeNull();
    expect(vargaYogas(null, [])).toEqual([]);
  });
});

describe('vargaYogas', () => {
  it('names vargottama grahas and the lagna, good before bad', () => {
    const vc = vargaCharts(natalOf(LONS, 135))!;
    const found = vargaYogas(vc, []);
    expect(found.find((y) => y.id === 'vargottama-lagna')).toEqual({
      id: 'vargottama-lagna',
      name: 'Vargottama lagna',
      group: 'Varga',
      tone: 'good',
      detail:
        'The lagna is Simha in both the D1 and the D9 — the self the chart is built on is the same in the chart of the body and the chart of inner strength.',
    });
    expect(found.find((y) => y.id === 'vargottama-rahu')?.detail).toBe(
      'Rahu is in Kumbha in both the D1 and the D9. A graha whose rashi and navamsha agree is reckoned as strong as if it were in its own sign.',
    );
  });

  it('makes a Dashavarga yoga of two dignified charts, Parijatamsha with strength 2', () => {
    for (let lon = 0.05; lon < 360; lon += 0.5) {
      const vc = vargaCharts(natalOf({ ...LONS, jupiter: lon }))!;
      const st = vc.strength.jupiter!;
      if (st.schemes.dashavarga?.count !== 2) continue;
      const yoga = vargaYogas(vc, []).find((y) => y.id === 'vaisheshika-jupiter');
      expect(yoga).toMatchObject({ name: 'Parijatamsha Guru', group: 'Varga · Raja', tone: 'good', strength: 2 });
      expect(yoga?.detail).toContain(
        `Guru is in its own sign, exaltation or moolatrikona in 2 of the ten Dashavarga charts (${st.schemes.dashavarga.in.join(', ')})`,
      );
      expect(yoga?.detail.endsWith(". The more charts that repeat a graha's dignity, the more of a raja yoga it becomes.")).toBe(true);
      return;
    }
    throw new Error('no longitude gave Guru two Dashavarga dignities');
  });

  it('carries a natal raja yoga by a graha it names, and repeats a debilitation in D1 and D9', () => {
    // Saturn is vargottama and dignified in three Dashavarga charts (D10, D12, D60); a raja yoga naming Shani is
    // carried, one naming only Guru is not, and a yoga outside the Raja groups is not read.
    const vc = vargaCharts(natalOf(LONS))!;
    const natal = [
      {
        id: 'kendra-trikona',
        name: 'Kendra-Trikona Raja Yoga',
        group: 'Raja',
        tone: 'good',
        detail: '7th lord Shani conjunct 9th lord Guru',
      },
      { id: 'dhana', name: 'Dhana Yoga', group: 'Dhana', tone: 'good', detail: '2nd lord Shani and 11th lord Shukra — conjunct' },
      { id: 'amala', name: 'Amala Yoga', group: 'Raja', tone: 'good', detail: 'Guru in the 10th from the lagna' },
    ];
    const carried = vargaYogas(vc, natal).filter((y) => y.id.startsWith('raja-varga-'));
    expect(carried).toEqual([
      {
        id: 'raja-varga-kendra-trikona',
        name: 'Kendra-Trikona Raja Yoga, carried across the vargas',
        group: 'Varga · Raja',
        tone: 'good',
        detail:
          'Shani (Uttamamsha, vargottama) — named in this raja yoga and dignified across several vargas, so the yoga rests on more than the birth chart alone.',
      },
    ]);
    // Saturn at 1° Mesha is debilitated in the D1 and, in the first navamsha of Mesha, in the D9 too.
    const low = vargaYogas(vargaCharts(natalOf({ ...LONS, saturn: 1 })), []);
    expect(low.at(-1)).toEqual({
      id: 'neecha-both-saturn',
      name: 'Shani debilitated in D1 and D9',
      group: 'Varga',
      tone: 'bad',
      detail: 'Shani is debilitated in both the rashi and the navamsha — the weakness repeated, which is what makes it count.',
    });
  });
});
