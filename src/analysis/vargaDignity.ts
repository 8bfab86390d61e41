/**
 * The dignity of a graha in a varga sign: moolatrikona, exaltation,
 * debilitation, own sign, or its compound relation to the sign's lord.
 */
import { RASHIS, type GrahaKey } from '../engine/tables';
import { houseFrom, isDebilitatedIn, isExaltedIn, isOwnSign } from './chart';
import { SEVEN_GRAHAS } from './chartTables';
import { naturalRelation } from './relations';
import { COMPOUND_WORDS, MOOLATRIKONA, TEMPORAL_FRIEND_HOUSES, VARGA_TONES, type VargaDignityWord, type VargaTone } from './vargaTables';

/** graha → other graha → compound relation word, among the seven. */
export type CompoundRelations = Partial<Record<GrahaKey, Partial<Record<GrahaKey, VargaDignityWord>>>>;

const NATURAL_POINTS = { friend: 1, neutral: 0, enemy: -1 } as const;

/**
 * The compound (natural plus temporal) relations of the seven grahas, from their D1 signs.
 * @param signs graha key → D1 rashi index; grahas without a sign take no part
 */
export function compoundRelations(signs: Partial<Record<GrahaKey, number>>): CompoundRelations {
  const out: CompoundRelations = {};
  for (const a of SEVEN_GRAHAS) {
    const sa = signs[a];
    if (sa === undefined) continue;
    const row: Partial<Record<GrahaKey, VargaDignityWord>> = {};
    for (const b of SEVEN_GRAHAS) {
      const sb = signs[b];
      if (a === b || sb === undefined) continue;
      const temporal = TEMPORAL_FRIEND_HOUSES.includes(houseFrom(sa, sb)) ? 1 : -1;
      const natural = NATURAL_POINTS[naturalRelation(a, b) ?? 'neutral'];
      row[b] = COMPOUND_WORDS[natural + temporal];
    }
    out[a] = row;
  }
  return out;
}

/**
 * The dignity word of a graha in a sign, first match: node, moolatrikona by
 * degree (D1 only), exalted, debilitated, moolatrikona by sign (no degree),
 * own, then the relation to the sign's lord.
 * @param key graha key
 * @param sign rashi index 0–11
 * @param relations the compound relations of the chart, or null for natural relations only
 * @param degree degrees within the sign [0, 30) in the D1, else null
 */
export function vargaDignity(key: GrahaKey, sign: number, relations: CompoundRelations | null, degree: number | null): VargaDignityWord {
  if (key === 'rahu' || key === 'ketu') return 'node';
  const mt = MOOLATRIKONA[key];
  if (degree !== null && mt.sign === sign && degree >= mt.from && degree < mt.to) return 'moolatrikona';
  if (isExaltedIn(key, sign)) return 'exalted';
  if (isDebilitatedIn(key, sign)) return 'debilitated';
  if (degree === null && mt.sign === sign) return 'moolatrikona';
  if (isOwnSign(key, sign)) return 'own';
  const lord = RASHIS[sign].lord;
  return relations?.[key]?.[lord] ?? naturalRelation(key, lord) ?? 'neutral';
}

/** The short tone of a dignity word. */
export function vargaTone(word: VargaDignityWord): VargaTone {
  return VARGA_TONES[word] ?? 'ne';
}

/** Exalted, moolatrikona and own count as dignified. */
export function isDignified(word: VargaDignityWord): boolean {
  return word === 'exalted' || word === 'moolatrikona' || word === 'own';
}

/**
 * A scheme title in its amsha form: a final "a" gives way to "amsha", any other ending takes it whole.
 * @returns "Gopuramsha", "Dhanvantariamsha"
 */
export function amshaName(title: string): string {
  return title.endsWith('a') ? `${title.slice(0, -1)}amsha` : `${title}amsha`;
}
