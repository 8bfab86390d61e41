/** What a graha's lordship and a house's classes add to a reading. */
import { functionalRole, isBenefic, isMalefic, lordOfHouse, ordinal, type Bhava } from '../../analysis';
import { RASHIS, type GrahaKey } from '../../engine';
import { joinAnd } from './words';

/**
 * What ruling its houses makes of a graha for a lagna, and whether it rules
 * the chosen house itself.
 * @param lagnaSign rashi index 0–11
 * @param house the chosen house 1–12, or null
 * @returns text without a final full stop; empty for a node
 */
export function lordshipNote(key: GrahaKey, lagnaSign: number, house: number | null): string {
  const role = functionalRole(key, lagnaSign);
  const h = joinAnd(role.houses.map(ordinal));
  let text = '';
  if (role.label === 'yogakaraka') {
    text = `is the yogakaraka for ${RASHIS[lagnaSign].sa} lagna, ruling the ${h}: its part in this leans constructive`;
  } else if (role.contested) {
    text = `rules the ${h}, a trine and a dusthana at once — the sources read that both ways`;
  } else if (role.label === 'rules a dusthana') {
    text = `rules the ${h}, so it carries those houses' difficulties into whatever it joins`;
  } else if (role.label === 'trikona lord') {
    text = `rules the ${h}: a trine lord, welcome wherever it sits`;
  } else if (role.label === 'kendra lord') {
    text = `rules the ${h}: an angle lord, which adds weight more than favour`;
  } else if (role.houses.length) {
    text = `rules the ${h}`;
  }
  if (house !== null && lordOfHouse(house, lagnaSign) === key) {
    text += `${text ? ', and ' : 'rules '}the ${ordinal(house)} itself — a lord in its own house, which strengthens it`;
  }
  return text;
}

const CLASS_SENTENCES = [
  ['kendra', 'An angle: what sits here acts in the open.'],
  ['trikona', 'A trine: the most fortunate kind of house.'],
  ['dusthana', 'A dusthana: things here are worked against rather than enjoyed.'],
  ['upachaya', 'A growing house: results improve with effort and age.'],
] as const;

/**
 * The sentences of a house's classes with one remark on the benefics and
 * malefics placed there.
 * @param grahas the grahas selected
 * @returns text; empty when the house has none of the four classes
 */
export function houseClassNote(bhava: Bhava, grahas: readonly GrahaKey[]): string {
  const has = (c: string) => (bhava.classes as readonly string[]).includes(c);
  const sentences = CLASS_SENTENCES.filter(([c]) => has(c)).map(([, s]) => s);
  if (!sentences.length) return '';
  const b = grahas.filter(isBenefic).length;
  const m = grahas.filter(isMalefic).length;
  const growing = has('dusthana') || has('upachaya');
  let remark = '';
  if (growing && m > 0 && b === 0) remark = ' Malefics do well here: they have something to push against.';
  else if (growing && b > 0 && m === 0) remark = ' Benefics are less at home here, spending their quality on the house.';
  else if ((has('kendra') || has('trikona')) && b > 0 && m === 0) remark = ' Benefics are at their best here.';
  return sentences.join(' ') + remark;
}
