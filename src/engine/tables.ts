/**
 * The fixed vocabulary of the system: grahas, rashis, nakshatras, the names of
 * tithis, yogas, karanas and weekdays, the hora and choghadiya orders, the kaal
 * tables, the exaltation points and the combustion orbs. Read-only.
 */

/** The nine grahas, in the order of every per-graha table. */
export type GrahaKey = 'sun' | 'moon' | 'mars' | 'mercury' | 'jupiter' | 'venus' | 'saturn' | 'rahu' | 'ketu';

/** The five planets that the astronomy library computes by body name. */
export type PlanetKey = 'mars' | 'mercury' | 'jupiter' | 'venus' | 'saturn';

export interface Graha {
  readonly key: GrahaKey;
  readonly sa: string;
  readonly en: string;
  readonly glyph: string;
  readonly abbr: string;
}

export const GRAHAS: readonly Graha[] = Object.freeze(
  [
    { key: 'sun', sa: 'Surya', en: 'Sun', glyph: '\u2609', abbr: 'Su' },
    { key: 'moon', sa: 'Chandra', en: 'Moon', glyph: '\u263E', abbr: 'Mo' },
    { key: 'mars', sa: 'Mangala', en: 'Mars', glyph: '\u2642', abbr: 'Ma' },
    { key: 'mercury', sa: 'Budha', en: 'Mercury', glyph: '\u263F', abbr: 'Me' },
    { key: 'jupiter', sa: 'Guru', en: 'Jupiter', glyph: '\u2643', abbr: 'Ju' },
    { key: 'venus', sa: 'Shukra', en: 'Venus', glyph: '\u2640', abbr: 'Ve' },
    { key: 'saturn', sa: 'Shani', en: 'Saturn', glyph: '\u2644', abbr: 'Sa' },
    { key: 'rahu', sa: 'Rahu', en: 'N. Node', glyph: '\u260A', abbr: 'Ra' },
    { key: 'ketu', sa: 'Ketu', en: 'S. Node', glyph: '\u260B', abbr: 'Ke' },
  ].map((g) => Object.freeze(g as Graha)),
);

export const GRAHA_KEYS: readonly GrahaKey[] = Object.freeze(GRAHAS.map((g) => g.key));

export const GRAHA_BY_KEY: Readonly<Record<GrahaKey, Graha>> = Object.freeze(
  Object.fromEntries(GRAHAS.map((g) => [g.key, g])) as Record<GrahaKey, Graha>,
);

/** Whether a stored or received value is a graha key (an own key of the graha table, never an inherited name). */
export function isGrahaKey(key: unknown): key is GrahaKey {
  return typeof key === 'string' && Object.prototype.hasOwnProperty.call(GRAHA_BY_KEY, key);
}

/** How long a graha typically stays in one rashi, as display text. */
export const SIGN_STAY_HINTS: Readonly<Record<GrahaKey, string>> = Object.freeze({
  moon: '~2\u00BC days',
  sun: '~1 month',
  mercury: '~3\u20134 weeks',
  venus: '~4 weeks',
  mars: '~6 weeks',
  jupiter: '~1 year',
  saturn: '~2\u00BD years',
  rahu: '~18 months',
  ketu: '~18 months',
});

export interface Rashi {
  readonly sa: string;
  readonly en: string;
  readonly lord: GrahaKey;
  readonly glyph: string;
}

/** The twelve signs, index 0 = Mesha; glyphs U+2648 to U+2653. */
export const RASHIS: readonly Rashi[] = Object.freeze(
  [
    { sa: 'Mesha', en: 'Aries', lord: 'mars', glyph: '\u2648' },
    { sa: 'Vrishabha', en: 'Taurus', lord: 'venus', glyph: '\u2649' },
    { sa: 'Mithuna', en: 'Gemini', lord: 'mercury', glyph: '\u264A' },
    { sa: 'Karka', en: 'Cancer', lord: 'moon', glyph: '\u264B' },
    { sa: 'Simha', en: 'Leo', lord: 'sun', glyph: '\u264C' },
    { sa: 'Kanya', en: 'Virgo', lord: 'mercury', glyph: '\u264D' },
    { sa: 'Tula', en: 'Libra', lord: 'venus', glyph: '\u264E' },
    { sa: 'Vrischika', en: 'Scorpio', lord: 'mars', glyph: '\u264F' },
    { sa: 'Dhanu', en: 'Sagittarius', lord: 'jupiter', glyph: '\u2650' },
    { sa: 'Makara', en: 'Capricorn', lord: 'saturn', glyph: '\u2651' },
    { sa: 'Kumbha', en: 'Aquarius', lord: 'saturn', glyph: '\u2652' },
    { sa: 'Meena', en: 'Pisces', lord: 'jupiter', glyph: '\u2653' },
  ].map((r) => Object.freeze(r as Rashi)),
);

export interface Nakshatra {
  readonly name: string;
  readonly lord: GrahaKey;
}

/** Lords of the nakshatras in turn from Ashwini; index n has lord n mod 9. */
const NAKSHATRA_LORDS: readonly GrahaKey[] = ['ketu', 'venus', 'sun', 'moon', 'mars', 'rahu', 'jupiter', 'saturn', 'mercury'];

/** The twenty-seven nakshatras, index 0 = Ashwini. */
export const NAKSHATRAS: readonly Nakshatra[] = Object.freeze(
  [
    'Ashwini',
    'Bharani',
    'Krittika',
    'Rohini',
    'Mrigashira',
    'Ardra',
    'Punarvasu',
    'Pushya',
    'Ashlesha',
    'Magha',
    'Purva Phalguni',
    'Uttara Phalguni',
    'Hasta',
    'Chitra',
    'Swati',
    'Vishakha',
    'Anuradha',
    'Jyeshtha',
    'Mula',
    'Purva Ashadha',
    'Uttara Ashadha',
    'Shravana',
    'Dhanishta',
    'Shatabhisha',
    'Purva Bhadrapada',
    'Uttara Bhadrapada',
    'Revati',
  ].map((name, i) => Object.freeze({ name, lord: NAKSHATRA_LORDS[i % 9] })),
);

/** Tithi names within a paksha, 1 to 15 (the dark 15th is named apart). */
export const TITHI_NAMES: readonly string[] = Object.freeze([
  'Pratipada',
  'Dwitiya',
  'Tritiya',
  'Chaturthi',
  'Panchami',
  'Shashthi',
  'Saptami',
  'Ashtami',
  'Navami',
  'Dashami',
  'Ekadashi',
  'Dwadashi',
  'Trayodashi',
  'Chaturdashi',
  'Purnima',
]);

/** Name of the fifteenth tithi of the dark half. */
export const AMAVASYA = 'Amavasya';

/** The 27 yogas, index 0 to 26. */
export const YOGA_NAMES: readonly string[] = Object.freeze([
  'Vishkambha',
  'Priti',
  'Ayushman',
  'Saubhagya',
  'Shobhana',
  'Atiganda',
  'Sukarma',
  'Dhriti',
  'Shula',
  'Ganda',
  'Vriddhi',
  'Dhruva',
  'Vyaghata',
  'Harshana',
  'Vajra',
  'Siddhi',
  'Vyatipata',
  'Variyana',
  'Parigha',
  'Shiva',
  'Siddha',
  'Sadhya',
  'Shubha',
  'Shukla',
  'Brahma',
  'Indra',
  'Vaidhriti',
]);

/** The seven moving karanas, in turn. */
export const MOVING_KARANAS: readonly string[] = Object.freeze(['Bava', 'Balava', 'Kaulava', 'Taitila', 'Gara', 'Vanija', 'Vishti']);

/** The four fixed karanas: the first half-tithi of the month and the last three. */
export const FIXED_KARANAS = Object.freeze({
  first: 'Kimstughna',
  last: Object.freeze<readonly string[]>(['Shakuni', 'Chatushpada', 'Naga']),
});

export interface Vara {
  readonly sa: string;
  readonly en: string;
  readonly lord: GrahaKey;
}

/** Weekdays, index 0 = Sunday. */
export const VARAS: readonly Vara[] = Object.freeze(
  [
    { sa: 'Ravivara', en: 'Sunday', lord: 'sun' },
    { sa: 'Somavara', en: 'Monday', lord: 'moon' },
    { sa: 'Mangalavara', en: 'Tuesday', lord: 'mars' },
    { sa: 'Budhavara', en: 'Wednesday', lord: 'mercury' },
    { sa: 'Guruvara', en: 'Thursday', lord: 'jupiter' },
    { sa: 'Shukravara', en: 'Friday', lord: 'venus' },
    { sa: 'Shanivara', en: 'Saturday', lord: 'saturn' },
  ].map((v) => Object.freeze(v as Vara)),
);

/** The succession of hora lords. */
export const HORA_ORDER: readonly GrahaKey[] = Object.freeze(['saturn', 'jupiter', 'mars', 'sun', 'venus', 'mercury', 'moon']);

export type ChoghadiyaQuality = 'best' | 'good' | 'bad';

export interface ChoghadiyaKind {
  readonly name: string;
  readonly lord: GrahaKey;
  readonly quality: ChoghadiyaQuality;
}

/** The seven choghadiya kinds, index 0 to 6. */
export const CHOGHADIYA: readonly ChoghadiyaKind[] = Object.freeze(
  [
    { name: 'Udveg', lord: 'sun', quality: 'bad' },
    { name: 'Chal', lord: 'venus', quality: 'good' },
    { name: 'Labh', lord: 'mercury', quality: 'good' },
    { name: 'Amrit', lord: 'moon', quality: 'best' },
    { name: 'Kaal', lord: 'saturn', quality: 'bad' },
    { name: 'Shubh', lord: 'jupiter', quality: 'good' },
    { name: 'Rog', lord: 'mars', quality: 'bad' },
  ].map((c) => Object.freeze(c as ChoghadiyaKind)),
);

/** Which eighth of the daytime (1 = first after sunrise) holds Rahu Kaal, by sunrise weekday (Sunday first). */
export const RAHU_KAAL_EIGHTH: readonly number[] = Object.freeze([8, 2, 7, 5, 6, 4, 3]);
/** Which eighth of the daytime holds Yamaganda, by sunrise weekday (Sunday first). */
export const YAMAGANDA_EIGHTH: readonly number[] = Object.freeze([5, 4, 3, 2, 1, 7, 6]);
/** Which eighth of the daytime holds Gulika Kaal, by sunrise weekday (Sunday first). */
export const GULIKA_EIGHTH: readonly number[] = Object.freeze([7, 6, 5, 4, 3, 2, 1]);

/** The seven visible grahas. */
export type VisibleGrahaKey = Exclude<GrahaKey, 'rahu' | 'ketu'>;

export interface ExaltationPoint {
  readonly exalt: number;
  readonly debil: number;
}

/** Exact exaltation and debilitation points in sidereal degrees. */
export const EXALTATION: Readonly<Record<VisibleGrahaKey, ExaltationPoint>> = Object.freeze({
  sun: Object.freeze({ exalt: 10, debil: 190 }),
  moon: Object.freeze({ exalt: 33, debil: 213 }),
  mars: Object.freeze({ exalt: 298, debil: 118 }),
  mercury: Object.freeze({ exalt: 165, debil: 345 }),
  jupiter: Object.freeze({ exalt: 95, debil: 275 }),
  venus: Object.freeze({ exalt: 357, debil: 177 }),
  saturn: Object.freeze({ exalt: 200, debil: 20 }),
});

/** Degrees from the Sun within which a graha is combust. */
export const COMBUST_ORB: Readonly<Partial<Record<GrahaKey, number>>> = Object.freeze({
  moon: 12,
  mars: 17,
  mercury: 14,
  jupiter: 11,
  venus: 10,
  saturn: 15,
});

/** The five planets, with the astronomy library's body of the same name. */
export const PLANET_BODIES: readonly { readonly key: PlanetKey; readonly body: 'Mars' | 'Mercury' | 'Jupiter' | 'Venus' | 'Saturn' }[] =
  Object.freeze(
    [
      { key: 'mars', body: 'Mars' },
      { key: 'mercury', body: 'Mercury' },
      { key: 'jupiter', body: 'Jupiter' },
      { key: 'venus', body: 'Venus' },
      { key: 'saturn', body: 'Saturn' },
    ].map((p) => Object.freeze(p as { key: PlanetKey; body: 'Mars' | 'Mercury' | 'Jupiter' | 'Venus' | 'Saturn' })),
  );

/** The twelve lunar months, index 0 = Chaitra. */
export const MASA_NAMES: readonly string[] = Object.freeze([
  'Chaitra',
  'Vaishakha',
  'Jyeshtha',
  'Ashadha',
  'Shravana',
  'Bhadrapada',
  'Ashvina',
  'Kartika',
  'Margashirsha',
  'Pausha',
  'Magha',
  'Phalguna',
]);
