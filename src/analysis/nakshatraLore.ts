/**
 * What each of the 27 nakshatras is about (deity, symbol, temperament and
 * nature), and the one sentence the combination readings and the nakshatra
 * topics give each temperament (gana) and each nature.
 */

export type Gana = 'deva' | 'manushya' | 'rakshasa';
export type NakshatraNature = 'fixed' | 'movable' | 'fierce' | 'swift' | 'soft' | 'sharp' | 'mixed';

export interface NakshatraLore {
  readonly deity: string;
  readonly symbol: string;
  readonly gana: Gana;
  readonly nature: NakshatraNature;
  readonly of: string;
}

const row = (deity: string, symbol: string, gana: Gana, nature: NakshatraNature, of: string): NakshatraLore =>
  Object.freeze({ deity, symbol, gana, nature, of });

/** In NAKSHATRAS order: index 0 is Ashwini. */
export const NAKSHATRA_LORE: readonly NakshatraLore[] = Object.freeze([
  row(
    'the Ashwini Kumaras, physicians of the gods',
    "a horse's head",
    'deva',
    'swift',
    'speed, healing and beginnings — the first impulse, before deliberation',
  ),
  row(
    'Yama, who keeps the boundary',
    'the yoni',
    'manushya',
    'fierce',
    'restraint, gestation and the cost of creation — what must be borne to bring anything out',
  ),
  row(
    'Agni, the fire that carries offerings',
    'a razor and a flame',
    'rakshasa',
    'mixed',
    'cutting and purification — separating what is worth keeping from what is not',
  ),
  row(
    'Brahma, the maker',
    'a cart',
    'manushya',
    'fixed',
    'growth, fertility and material substance — the most fertile ground in the circle',
  ),
  row(
    'Soma, the moon draught',
    "a deer's head",
    'deva',
    'soft',
    'searching — a gentle, curious, never-quite-settled looking for something',
  ),
  row(
    'Rudra, who storms',
    'a teardrop',
    'manushya',
    'sharp',
    'the breaking that precedes change — grief, and the clarity on the far side of it',
  ),
  row(
    'Aditi, the boundless mother',
    'a quiver of arrows',
    'deva',
    'movable',
    'return and renewal — the second chance, and the ability to begin again after loss',
  ),
  row(
    'Brihaspati, teacher of the gods',
    "a cow's udder",
    'deva',
    'swift',
    'nourishment and protection — classically the most auspicious of the twenty-seven',
  ),
  row(
    'the Nagas, the serpents',
    'a coiled serpent',
    'rakshasa',
    'sharp',
    'penetration and entanglement — what is known by instinct rather than by asking',
  ),
  row(
    'the Pitris, the ancestors',
    'a throne',
    'rakshasa',
    'fierce',
    'inheritance and position — authority that comes from lineage rather than from effort',
  ),
  row(
    'Bhaga, who apportions delight',
    'the front legs of a bed',
    'manushya',
    'fierce',
    'rest, pleasure and creative ease — the enjoyment of what has been made',
  ),
  row(
    'Aryaman, keeper of contracts',
    'the back legs of a bed',
    'manushya',
    'fixed',
    'agreement and patronage — friendship formalised, and generosity that is kept to',
  ),
  row(
    'Savitr, the impelling sun',
    'an open hand',
    'deva',
    'swift',
    'skill of the hand — craft, dexterity, and holding what has been obtained',
  ),
  row(
    'Tvashtar, the celestial architect',
    'a bright jewel',
    'rakshasa',
    'soft',
    'design and made beauty — the form given to a thing, and appearance as achievement',
  ),
  row(
    'Vayu, the wind',
    'a young shoot bending',
    'deva',
    'movable',
    'independence and scattering — movement that will not be held, and trade',
  ),
  row(
    'Indra and Agni together',
    'a triumphal arch',
    'rakshasa',
    'mixed',
    'fixed purpose — determination to a goal, and the single-mindedness that costs',
  ),
  row('Mitra, the friend', 'a lotus', 'deva', 'soft', 'devotion and alliance — the ability to work with others across difficulty'),
  row(
    'Indra, the king',
    'an earring',
    'rakshasa',
    'sharp',
    'seniority and its burden — protection given from a position that has to be held',
  ),
  row(
    'Nirriti, dissolution',
    'a bunch of tied roots',
    'rakshasa',
    'sharp',
    'the root — going to the bottom of something, and the destruction that requires',
  ),
  row(
    'the Apas, the waters',
    'a winnowing fan',
    'manushya',
    'fierce',
    'invigoration and early victory — persuasion, and refusal to be told otherwise',
  ),
  row(
    'the Vishvadevas, the universal gods',
    "an elephant's tusk",
    'manushya',
    'fixed',
    'later victory — what is won by continuing after the first attempt failed',
  ),
  row('Vishnu, who pervades', 'three footprints', 'deva', 'movable', 'listening and learning — knowledge received rather than worked out'),
  row('the eight Vasus', 'a drum', 'rakshasa', 'movable', 'rhythm, wealth and reputation — timing as an ability'),
  row(
    'Varuna, keeper of cosmic law and of oaths',
    'an empty circle',
    'rakshasa',
    'movable',
    'healing and secrecy — the hundred physicians, and what is worked on alone',
  ),
  row(
    'Aja Ekapada, the one-footed goat',
    'the front of a funeral cot',
    'manushya',
    'fierce',
    'intensity and asceticism — fire turned toward something beyond the ordinary',
  ),
  row(
    'Ahir Budhnya, the serpent of the deep',
    'the back of a funeral cot',
    'manushya',
    'fixed',
    'depth and stability — patience that reaches down rather than forward',
  ),
  row(
    'Pushan, who guards the roads',
    'a fish',
    'deva',
    'soft',
    'safe passage and completion — the end of the circle, and care for what is in transit',
  ),
]);

/** One sentence per gana. */
export const GANA_TEXTS: Readonly<Record<Gana, string>> = Object.freeze({
  deva: 'Deva gana — the temperament is refined and cooperative, and inclines toward what is already ordered.',
  manushya: 'Manushya gana — human, and therefore mixed: ambition and restraint in the same place.',
  rakshasa: 'Rakshasa gana — forceful and self-directed. Not malign, but not accommodating either.',
});

/** One sentence per nakshatra nature. */
export const NAKSHATRA_NATURE_TEXTS: Readonly<Record<NakshatraNature, string>> = Object.freeze({
  fixed: 'A fixed (dhruva) nakshatra — it supports what is meant to last, and resists being redirected.',
  movable: 'A movable (chara) nakshatra — it supports travel, trade and anything that has to change shape.',
  fierce: 'A fierce (ugra) nakshatra — it supports what has to be confronted or broken, and resists gentleness.',
  swift: 'A swift (kshipra) nakshatra — it supports what must be done quickly and will not wait.',
  soft: 'A soft (mridu) nakshatra — it supports art, friendship and anything that needs a light hand.',
  sharp: 'A sharp (tikshna) nakshatra — it supports cutting, separating and going deep; it does not support comfort.',
  mixed: 'A mixed (mishra) nakshatra — it carries both the sharp and the ordinary, and its results are rarely one thing.',
});
