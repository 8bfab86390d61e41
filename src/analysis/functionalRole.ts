/**
 * The functional role of a graha for a lagna: what the houses it rules make
 * of it, scored for the favour.
 */
import type { GrahaKey } from '../engine/tables';
import { lordOfHouse } from './chart';

export interface FunctionalRole {
  /** The houses the graha rules for this lagna, ascending. */
  houses: number[];
  label: string;
  score: number;
  /** Present, and true, only on the contested role. */
  contested?: true;
}

const has = (houses: readonly number[], any: readonly number[]) => houses.some((h) => any.includes(h));

/** The rules in the order they are tried; the first that holds decides. */
const ROLE_RULES: readonly { test: (houses: readonly number[]) => boolean; label: string; score: number; contested?: true }[] = [
  { test: (h) => has(h, [4, 7, 10]) && has(h, [5, 9]), label: 'yogakaraka', score: 14 },
  { test: (h) => has(h, [6, 8, 12]) && has(h, [5, 9]), label: 'trikona and dusthana lord', score: 0, contested: true },
  { test: (h) => has(h, [6, 8, 12]), label: 'rules a dusthana', score: -12 },
  { test: (h) => has(h, [1, 5, 9]), label: 'trikona lord', score: 9 },
  { test: (h) => has(h, [3, 11]), label: 'rules 3rd/11th', score: -4 },
  { test: (h) => has(h, [1, 4, 7, 10]), label: 'kendra lord', score: 3 },
];

/**
 * The functional role of a graha for a lagna.
 * @param key graha key
 * @param lagnaSign rashi index 0–11 of the lagna
 * @returns the role; the nodes are the "shadow graha" with no houses and score 0
 */
export function functionalRole(key: GrahaKey, lagnaSign: number): FunctionalRole {
  if (key === 'rahu' || key === 'ketu') return { houses: [], label: 'shadow graha', score: 0 };
  const houses: number[] = [];
  for (let h = 1; h <= 12; h++) if (lordOfHouse(h, lagnaSign) === key) houses.push(h);
  const rule = ROLE_RULES.find((r) => r.test(houses));
  if (!rule) return { houses, label: 'neutral lordship', score: 0 };
  return rule.contested
    ? { houses, label: rule.label, score: rule.score, contested: true }
    : { houses, label: rule.label, score: rule.score };
}
