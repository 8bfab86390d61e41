/**
 * The sixteen divisional charts (vargas), the four classical schemes with
 * their titles, the moolatrikona ranges, the Vimshopaka points and the
 * dignity words and phrases.
 */
import type { VisibleGrahaKey } from '../engine/tables';

export interface Varga {
  readonly id: string;
  readonly n: number;
  readonly name: string;
  readonly of: string;
  /** Vimshopaka weight; the sixteen sum to 20. */
  readonly weight: number;
}

export const VARGAS: readonly Varga[] = Object.freeze(
  [
    { id: 'D1', n: 1, name: 'Rashi', of: 'the body, and the whole of life', weight: 3.5 },
    { id: 'D2', n: 2, name: 'Hora', of: 'wealth and what sustains', weight: 1 },
    { id: 'D3', n: 3, name: 'Drekkana', of: 'siblings, courage and initiative', weight: 1 },
    { id: 'D4', n: 4, name: 'Chaturthamsha', of: 'home, property and settled assets', weight: 0.5 },
    { id: 'D7', n: 7, name: 'Saptamsha', of: 'children and what is created', weight: 0.5 },
    { id: 'D9', n: 9, name: 'Navamsha', of: 'marriage, dharma and inner strength', weight: 3 },
    { id: 'D10', n: 10, name: 'Dashamsha', of: 'career, action and standing', weight: 0.5 },
    { id: 'D12', n: 12, name: 'Dwadashamsha', of: 'parents and lineage', weight: 0.5 },
    { id: 'D16', n: 16, name: 'Shodashamsha', of: 'vehicles, comforts and ease', weight: 2 },
    { id: 'D20', n: 20, name: 'Vimshamsha', of: 'devotion and spiritual practice', weight: 0.5 },
    { id: 'D24', n: 24, name: 'Siddhamsha', of: 'learning and education', weight: 0.5 },
    { id: 'D27', n: 27, name: 'Bhamsha', of: 'innate strengths and weaknesses', weight: 0.5 },
    { id: 'D30', n: 30, name: 'Trimshamsha', of: 'misfortune, illness and what is worked against', weight: 1 },
    { id: 'D40', n: 40, name: 'Khavedamsha', of: "the maternal line's legacy", weight: 0.5 },
    { id: 'D45', n: 45, name: 'Akshavedamsha', of: "the paternal line's legacy, and character", weight: 0.5 },
    { id: 'D60', n: 60, name: 'Shashtiamsha', of: 'carried karma, and every matter at once', weight: 4 },
  ].map((v) => Object.freeze(v as Varga)),
);

export const VARGA_BY_ID: Readonly<Record<string, Varga>> = Object.freeze(Object.fromEntries(VARGAS.map((v) => [v.id, v])));

export type SchemeKey = 'shadvarga' | 'saptavarga' | 'dashavarga' | 'shodashavarga';

export interface VargaScheme {
  readonly name: string;
  /** Member ids, in the scheme's order. */
  readonly vargas: readonly string[];
  /** Number of dignified member charts (2 and up) → title. */
  readonly names: Readonly<Record<number, string>>;
}

const SHADVARGA_NAMES = { 2: 'Kimshuka', 3: 'Vyanjana', 4: 'Chamara', 5: 'Chatra', 6: 'Kundala' };

export const VARGA_SCHEMES: Readonly<Record<SchemeKey, VargaScheme>> = Object.freeze({
  shadvarga: Object.freeze({
    name: 'Shadvarga',
    vargas: Object.freeze(['D1', 'D2', 'D3', 'D9', 'D12', 'D30']),
    names: Object.freeze({ ...SHADVARGA_NAMES }),
  }),
  saptavarga: Object.freeze({
    name: 'Saptavarga',
    vargas: Object.freeze(['D1', 'D2', 'D3', 'D7', 'D9', 'D12', 'D30']),
    names: Object.freeze({ ...SHADVARGA_NAMES, 7: 'Mukuta' }),
  }),
  dashavarga: Object.freeze({
    name: 'Dashavarga',
    vargas: Object.freeze(['D1', 'D2', 'D3', 'D7', 'D9', 'D10', 'D12', 'D16', 'D30', 'D60']),
    names: Object.freeze({
      2: 'Parijata',
      3: 'Uttama',
      4: 'Gopura',
      5: 'Simhasana',
      6: 'Paravata',
      7: 'Devaloka',
      8: 'Brahmaloka',
      9: 'Airavata',
      10: 'Shridhama',
    }),
  }),
  shodashavarga: Object.freeze({
    name: 'Shodashavarga',
    vargas: Object.freeze(VARGAS.map((v) => v.id)),
    names: Object.freeze({
      2: 'Bhedaka',
      3: 'Kusuma',
      4: 'Nagapushpa',
      5: 'Kanduka',
      6: 'Kerala',
      7: 'Kalpavriksha',
      8: 'Chandanavana',
      9: 'Purnachandra',
      10: 'Uchchaishravasa',
      11: 'Dhanvantari',
      12: 'Suryakanta',
      13: 'Vidruma',
      14: 'Shakrasimhasana',
      15: 'Goloka',
      16: 'Shrivallabha',
    }),
  }),
});

/** Moolatrikona sign of each graha with its degree range [from, to). */
export const MOOLATRIKONA: Readonly<Record<VisibleGrahaKey, { readonly sign: number; readonly from: number; readonly to: number }>> =
  Object.freeze({
    sun: Object.freeze({ sign: 4, from: 0, to: 20 }),
    moon: Object.freeze({ sign: 1, from: 3, to: 30 }),
    mars: Object.freeze({ sign: 0, from: 0, to: 12 }),
    mercury: Object.freeze({ sign: 5, from: 15, to: 20 }),
    jupiter: Object.freeze({ sign: 8, from: 0, to: 10 }),
    venus: Object.freeze({ sign: 6, from: 0, to: 15 }),
    saturn: Object.freeze({ sign: 10, from: 0, to: 20 }),
  });

export type VargaDignityWord =
  'exalted' | 'moolatrikona' | 'own' | 'great friend' | 'friend' | 'neutral' | 'enemy' | 'great enemy' | 'debilitated' | 'node';

/** Points of each dignity word out of 20; the node word has none. */
export const VIMSHOPAKA_POINTS: Readonly<Partial<Record<VargaDignityWord, number>>> = Object.freeze({
  exalted: 20,
  moolatrikona: 20,
  own: 20,
  'great friend': 18,
  friend: 15,
  neutral: 10,
  enemy: 7,
  'great enemy': 5,
  debilitated: 0,
});

/** Points of a word missing from VIMSHOPAKA_POINTS. */
export const VIMSHOPAKA_DEFAULT_POINTS = 10;

export type VargaTone = 'ex' | 'own' | 'fr' | 'ne' | 'en' | 'deb';

export const VARGA_TONES: Readonly<Record<VargaDignityWord, VargaTone>> = Object.freeze({
  exalted: 'ex',
  moolatrikona: 'own',
  own: 'own',
  'great friend': 'fr',
  friend: 'fr',
  neutral: 'ne',
  node: 'ne',
  debilitated: 'deb',
  enemy: 'en',
  'great enemy': 'en',
});

export const DIGNITY_PHRASES: Readonly<Record<VargaDignityWord, string>> = Object.freeze({
  exalted: 'exalted',
  moolatrikona: 'in its moolatrikona',
  own: 'in its own sign',
  'great friend': "in a great friend's sign",
  friend: "in a friend's sign",
  neutral: 'in a neutral sign',
  enemy: "in an enemy's sign",
  'great enemy': "in a great enemy's sign",
  debilitated: 'debilitated',
  node: 'a shadow graha',
});

/** How a graha fares in a chart, by tone, closing its placement line. */
export const TONE_PHRASES: Readonly<Record<VargaTone, string>> = Object.freeze({
  ex: 'at its strongest here',
  own: 'on its own ground here',
  fr: 'at ease here',
  ne: 'neither helped nor hindered here',
  en: 'under strain here',
  deb: 'at its weakest here',
});

/** The compound relation words by the sum of natural and temporal relation, −2 to 2. */
export const COMPOUND_WORDS: Readonly<Record<number, VargaDignityWord>> = Object.freeze({
  2: 'great friend',
  1: 'friend',
  0: 'neutral',
  [-1]: 'enemy',
  [-2]: 'great enemy',
});

/** Houses from a graha's sign whose occupant is its temporal friend. */
export const TEMPORAL_FRIEND_HOUSES: readonly number[] = Object.freeze([2, 3, 4, 10, 11, 12]);
