/**
 * The natural relations of the grahas, one-way and mutual, and the key of a
 * pair of grahas.
 */
import { GRAHA_KEYS, type GrahaKey } from '../engine/tables';
import { GRAHA_LORE } from './grahaLore';

export type NaturalRelation = 'friend' | 'enemy' | 'neutral';

export interface MutualRelation {
  /** The shared relation, or "mixed" when the two views differ. */
  kind: NaturalRelation | 'mixed';
  mutual: boolean;
  /** a toward b. */
  ab: NaturalRelation;
  /** b toward a. */
  ba: NaturalRelation;
}

/**
 * How graha a regards graha b by nature.
 * @returns "friend", "enemy" or "neutral" (also toward a node or any key a does not list); null when a is unknown or a equals b
 */
export function naturalRelation(a: string, b: string): NaturalRelation | null {
  const row = Object.prototype.hasOwnProperty.call(GRAHA_LORE, a) ? GRAHA_LORE[a as GrahaKey] : undefined;
  if (!row || a === b) return null;
  if (row.friends.includes(b as GrahaKey)) return 'friend';
  if (row.enemies.includes(b as GrahaKey)) return 'enemy';
  return 'neutral';
}

/**
 * The relation of two grahas seen from both sides.
 * @returns the shared kind with mutual true, or "mixed" with mutual false; null when either side has no relation
 */
export function mutualRelation(a: string, b: string): MutualRelation | null {
  const ab = naturalRelation(a, b);
  const ba = naturalRelation(b, a);
  if (!ab || !ba) return null;
  return ab === ba ? { kind: ab, mutual: true, ab, ba } : { kind: 'mixed', mutual: false, ab, ba };
}

/**
 * The key of a pair of grahas: the two in GRAHAS order joined by "+".
 * @returns text such as "sun+moon", whatever the order of the arguments
 */
export function pairKey(a: GrahaKey, b: GrahaKey): string {
  return GRAHA_KEYS.indexOf(a) <= GRAHA_KEYS.indexOf(b) ? `${a}+${b}` : `${b}+${a}`;
}
