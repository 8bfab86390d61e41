/**
 * The sixteen divisional charts of a birth chart, and each graha's standing
 * across them: the Vimshopaka score out of 20 and the four schemes' counts.
 */
import { norm360 } from '../engine/angles';
import { GRAHA_KEYS, RASHIS, type GrahaKey, type Rashi } from '../engine/tables';
import { houseFrom } from './chart';
import { roundHalfUp } from './round';
import { amshaName, compoundRelations, isDignified, vargaDignity, vargaTone } from './vargaDignity';
import { signInVarga } from './vargaSign';
import {
  VARGA_SCHEMES,
  VARGAS,
  VIMSHOPAKA_DEFAULT_POINTS,
  VIMSHOPAKA_POINTS,
  type SchemeKey,
  type Varga,
  type VargaDignityWord,
  type VargaTone,
} from './vargaTables';

export interface VargaGraha {
  key: GrahaKey;
  sign: number;
  /** Counted from this varga's lagna sign, 1–12. */
  house: number;
  dignity: VargaDignityWord;
  tone: VargaTone;
  /** Outside D1: the varga sign equals the D1 sign. */
  repeats: boolean;
  /** The natal flag; always false for the nodes. */
  retrograde: boolean;
}

export interface VargaHouse {
  house: number;
  signIndex: number;
  rashi: Rashi;
  grahas: { key: GrahaKey; rashi: { index: number }; retrograde: boolean }[];
}

export interface VargaChart extends Varga {
  lagnaSign: number;
  grahas: Partial<Record<GrahaKey, VargaGraha>>;
  houses: VargaHouse[];
}

export type VimshopakaBand = 'high' | 'medium' | 'little' | 'lowest' | 'none';

export interface SchemeStanding {
  count: number;
  of: number;
  /** The amsha title of the count, or null below 2. */
  name: string | null;
  /** The dignified member ids, in the scheme's order. */
  in: string[];
}

export interface VargaStrength {
  key: GrahaKey;
  per: Record<string, VargaGraha>;
  /** Out of 20, 2 decimals; null for the nodes. */
  vimshopaka: number | null;
  band: VimshopakaBand;
  dignified: string[];
  debilitated: string[];
  repeats: string[];
  vargottama: boolean;
  schemes: Partial<Record<SchemeKey, SchemeStanding>>;
}

export interface VargaCharts {
  charts: VargaChart[];
  byId: Record<string, VargaChart>;
  strength: Partial<Record<GrahaKey, VargaStrength>>;
  /** The D9 lagna sign equals the D1 lagna sign. */
  lagnaVargottama: boolean;
}

/** The parts of a birth chart that the vargas read. */
export interface VargaNatal {
  grahas?: Partial<Record<GrahaKey, { lon: number; retrograde?: boolean; rashi?: { index: number } }>>;
  ascendant: number;
}

/**
 * The Vimshopaka score from the dignity word in each varga.
 * @param words varga id → dignity word (a word without points counts 10)
 * @returns the unrounded sum of weight × points / 20 over the sixteen, 0–20
 */
export function vimshopakaOf(words: Readonly<Record<string, VargaDignityWord>>): number {
  return VARGAS.reduce((sum, v) => sum + (v.weight * (VIMSHOPAKA_POINTS[words[v.id]] ?? VIMSHOPAKA_DEFAULT_POINTS)) / 20, 0);
}

/**
 * The band of a Vimshopaka score.
 * @param score 0–20, unrounded
 * @returns "high" from 15, "medium" from 10, "little" from 5, else "lowest"
 */
export function vimshopakaBand(score: number): VimshopakaBand {
  if (score >= 15) return 'high';
  if (score >= 10) return 'medium';
  return score >= 5 ? 'little' : 'lowest';
}

/**
 * A graha's standing in the four schemes.
 * @param dignified the ids of the charts where it is dignified
 */
export function schemeStandings(dignified: readonly string[]): Record<SchemeKey, SchemeStanding> {
  const out = {} as Record<SchemeKey, SchemeStanding>;
  for (const [key, scheme] of Object.entries(VARGA_SCHEMES) as [SchemeKey, (typeof VARGA_SCHEMES)[SchemeKey]][]) {
    const members = scheme.vargas.filter((id) => dignified.includes(id));
    const title = scheme.names[members.length];
    out[key] = { count: members.length, of: scheme.vargas.length, name: title ? amshaName(title) : null, in: members };
  }
  return out;
}

const isNode = (key: GrahaKey) => key === 'rahu' || key === 'ketu';

/**
 * The sixteen divisional charts of a birth chart with every graha's standing.
 * @param natal a NatalChart (grahas with sidereal longitudes, ascendant in degrees)
 * @returns the charts, or null when natal has no grahas map or no finite ascendant
 */
export function vargaCharts(natal: VargaNatal | null | undefined): VargaCharts | null {
  if (!natal?.grahas || !Number.isFinite(natal.ascendant)) return null;
  const natalGrahas = natal.grahas;
  const keys = GRAHA_KEYS.filter((k) => Number.isFinite(natalGrahas[k]?.lon));
  const d1: Partial<Record<GrahaKey, number>> = {};
  for (const k of keys) d1[k] = natalGrahas[k]!.rashi?.index ?? Math.floor(norm360(natalGrahas[k]!.lon) / 30);
  const relations = compoundRelations(d1);
  const charts = VARGAS.map((varga): VargaChart => {
    const lagnaSign = signInVarga(natal.ascendant, varga.n);
    const grahas: Partial<Record<GrahaKey, VargaGraha>> = {};
    for (const key of keys) {
      const lon = natalGrahas[key]!.lon;
      const sign = varga.n === 1 ? d1[key]! : signInVarga(lon, varga.n);
      const dignity = vargaDignity(key, sign, relations, varga.n === 1 ? norm360(lon) - sign * 30 : null);
      grahas[key] = {
        key,
        sign,
        house: houseFrom(lagnaSign, sign),
        dignity,
        tone: vargaTone(dignity),
        repeats: varga.n !== 1 && sign === d1[key],
        retrograde: !isNode(key) && natalGrahas[key]!.retrograde === true,
      };
    }
    // One pass over the grahas fills the twelve houses, each in the grahas' order.
    const held: VargaHouse['grahas'][] = Array.from({ length: 12 }, () => []);
    for (const k of keys) {
      const g = grahas[k]!;
      held[houseFrom(lagnaSign, g.sign) - 1].push({ key: k, rashi: { index: g.sign }, retrograde: g.retrograde });
    }
    const houses = held.map((list, i): VargaHouse => {
      const signIndex = (lagnaSign + i) % 12;
      return { house: i + 1, signIndex, rashi: RASHIS[signIndex], grahas: list };
    });
    return { ...varga, lagnaSign, grahas, houses };
  });
  const byId = Object.fromEntries(charts.map((c) => [c.id, c]));
  const strength: Partial<Record<GrahaKey, VargaStrength>> = {};
  for (const key of keys) {
    // Every list below is in the charts' order, read in one pass.
    const per: Record<string, VargaGraha> = {};
    const words: Record<string, VargaDignityWord> = {};
    const dignified: string[] = [];
    const debilitated: string[] = [];
    const repeats: string[] = [];
    for (const c of charts) {
      const g = c.grahas[key]!;
      per[c.id] = g;
      words[c.id] = g.dignity;
      if (isDignified(g.dignity)) dignified.push(c.id);
      if (g.dignity === 'debilitated') debilitated.push(c.id);
      if (g.repeats) repeats.push(c.id);
    }
    const score = isNode(key) ? null : vimshopakaOf(words);
    strength[key] = {
      key,
      per,
      vimshopaka: score === null ? null : roundHalfUp(score, 2),
      band: score === null ? 'none' : vimshopakaBand(score),
      dignified,
      debilitated,
      repeats,
      vargottama: per.D9.sign === per.D1.sign,
      schemes: isNode(key) ? {} : schemeStandings(dignified),
    };
  }
  return { charts, byId, strength, lagnaVargottama: byId.D9.lagnaSign === byId.D1.lagnaSign };
}
