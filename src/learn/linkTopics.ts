/** The nakshatra and relation topics, generated from the nakshatra lore and the link kinds. */
import { GANA_TEXTS, GRAHA_BY_KEY, LINK_KINDS, NAKSHATRA_LORE, NAKSHATRA_NATURE_TEXTS, NAKSHATRAS } from '../engine';
import type { Topic } from './topic';

/**
 * The topic of a nakshatra.
 * @param id its index 0–26 as digits ("0" is Ashwini); anything else gives null
 */
export function nakshatraTopic(id: string): Topic | null {
  if (!/^\d+$/.test(id)) return null;
  const index = Number(id);
  const nak = NAKSHATRAS[index];
  const lore = NAKSHATRA_LORE[index];
  if (!nak || !lore) return null;
  const lord = GRAHA_BY_KEY[nak.lord].sa;
  return {
    title: nak.name,
    sub: `Nakshatra ${index + 1} of 27 · lord ${lord}`,
    facts: [
      ['Lord', lord],
      ['Deity', lore.deity],
      ['Symbol', lore.symbol],
      ['Gana', lore.gana],
      ['Nature', lore.nature],
    ],
    body: [
      `${nak.name} is about ${lore.of}.`,
      `Its deity is ${lore.deity}, and its symbol is ${lore.symbol}. ${GANA_TEXTS[lore.gana]}`,
      NAKSHATRA_NATURE_TEXTS[lore.nature],
      `The lord is ${lord}. A graha in a nakshatra delivers its results through that nakshatra’s lord, whatever its sign placement promises — so two grahas can be tightly linked here while looking unrelated in the rashi chart. This is also the layer the Vimshottari dasha is counted from.`,
      'A nakshatra is 13°20′ of the zodiac: twenty-seven of them against twelve rashis, the finer and the older of the two divisions.',
    ],
  };
}

/**
 * The topic of a way two grahas can be linked.
 * @param id a link kind: conjunct, aspect, aspects, exchange, samenak or dispositor; anything else gives null
 */
export function relationTopic(id: string): Topic | null {
  const link = Object.hasOwn(LINK_KINDS, id) ? LINK_KINDS[id as keyof typeof LINK_KINDS] : undefined;
  if (!link) return null;
  return {
    title: link.name,
    sub: link.short,
    facts: [['Means', link.short]],
    body: [
      link.how,
      link.caveat,
      'This is one of the ways two grahas can be linked. A real chart usually has several at once, and they are read together rather than in isolation.',
    ],
  };
}
