/**
 * What each graha is and signifies, with its natural friends, neutrals and
 * enemies, for the nine grahas in GRAHAS order.
 */
import type { GrahaKey } from '../engine/tables';

export interface GrahaLore {
  readonly role: string;
  readonly nature: string;
  readonly element: string;
  readonly story: string;
  readonly karaka: readonly string[];
  readonly strong: string;
  readonly afflicted: string;
  readonly friends: readonly GrahaKey[];
  readonly neutral: readonly GrahaKey[];
  readonly enemies: readonly GrahaKey[];
}

const lore = (l: GrahaLore): GrahaLore =>
  Object.freeze({
    ...l,
    karaka: Object.freeze([...l.karaka]),
    friends: Object.freeze([...l.friends]),
    neutral: Object.freeze([...l.neutral]),
    enemies: Object.freeze([...l.enemies]),
  });

export const GRAHA_LORE: Readonly<Record<GrahaKey, GrahaLore>> = Object.freeze({
  sun: lore({
    role: 'the soul, the king, the father',
    nature: 'malefic',
    element: 'fire',
    story:
      'Surya is the centre that the rest of the chart turns around, the source of its authority. He cannot delegate: what he touches he makes visible, and what he lights he also exposes.',
    karaka: ['the self', 'vitality and bone', 'the father', 'authority and government', 'reputation', 'the eyes', 'medicine'],
    strong: 'confidence that does not need an audience, standing that is earned rather than claimed',
    afflicted: 'pride standing in for substance, trouble with authority, or a father who was absent in some way',
    friends: ['moon', 'mars', 'jupiter'],
    neutral: ['mercury'],
    enemies: ['venus', 'saturn'],
  }),
  moon: lore({
    role: 'the mind, the mother, the vessel',
    nature: 'benefic when waxing, weak when dark',
    element: 'water',
    story:
      'Chandra is the receiver: she carries the mind and the memory, and holds whatever the other grahas pour into her. She takes the colour of her company and changes faster than any other graha, so she shows the mood of the day as well as the temperament of a life.',
    karaka: ['the mind and moods', 'the mother', 'comfort and home', 'the public', 'water and fluids', 'the chest', 'travel over water'],
    strong: 'a settled mind, an instinct for what people need, ease in company',
    afflicted: 'a mind that will not rest, dependence on comfort, a difficult early home',
    friends: ['sun', 'mercury'],
    neutral: ['mars', 'jupiter', 'venus', 'saturn'],
    enemies: [],
  }),
  mars: lore({
    role: 'the commander, the brother, the edge',
    nature: 'malefic',
    element: 'fire',
    story:
      'Mangala is the will to act before the argument is over. Aimed well he is courage and protection; aimed badly the same force is damage, to others or to the native.',
    karaka: [
      'courage and drive',
      'younger siblings',
      'land and property',
      'blood and muscle',
      'surgery and sharp tools',
      'soldiers and police',
      'competition',
    ],
    strong: 'initiative, physical stamina, the willingness to go first',
    afflicted: 'a temper that arrives before the thought, accidents, disputes over property',
    friends: ['sun', 'moon', 'jupiter'],
    neutral: ['venus', 'saturn'],
    enemies: ['mercury'],
  }),
  mercury: lore({
    role: 'the messenger, the merchant, the student',
    nature: 'benefic in good company, malefic in bad — he takes the colour of what he sits with',
    element: 'earth',
    story:
      'Budha is quick and uncommitted, the graha of the clever answer. Alone he is neutral; beside another graha he takes its side, and company improves him as readily as it corrupts him.',
    karaka: [
      'speech and writing',
      'intellect and analysis',
      'commerce and accounts',
      'skin and nerves',
      'maternal uncles',
      'short journeys',
      'humour',
    ],
    strong: 'clear speech, quick learning, a head for detail and trade',
    afflicted: 'cleverness without judgement, nervous strain, talk that outruns thought',
    friends: ['sun', 'venus'],
    neutral: ['mars', 'jupiter', 'saturn'],
    enemies: ['moon'],
  }),
  jupiter: lore({
    role: 'the teacher, the priest, the expander',
    nature: 'benefic',
    element: 'ether',
    story:
      'Guru is the enlarger: whatever he touches grows. In a good house that is a blessing, in a bad one a complication made bigger; yet he is the graha of meaning, and the one that the classical sources trust most.',
    karaka: ['wisdom and teachers', 'children', 'wealth and expansion', 'dharma and law', 'the liver and fat', 'faith', 'counsel'],
    strong: 'good judgement, generosity, teachers who arrive when needed',
    afflicted: 'excess, complacency, belief taking the place of thought',
    friends: ['sun', 'moon', 'mars'],
    neutral: ['saturn'],
    enemies: ['mercury', 'venus'],
  }),
  venus: lore({
    role: 'the companion, the artist, the diplomat',
    nature: 'benefic',
    element: 'water',
    story:
      'Shukra is what makes life worth continuing: pleasure, beauty and the person one chooses. He is the graha of value, showing what the native holds dear and what it is worth to them.',
    karaka: [
      'spouse and partnership',
      'pleasure and comfort',
      'art, music and beauty',
      'vehicles',
      'reproductive fluids',
      'luxury',
      'diplomacy',
    ],
    strong: 'ease with people, taste, relationships that are chosen rather than fallen into',
    afflicted: 'indulgence, relationships used as anaesthetic, spending that outruns meaning',
    friends: ['mercury', 'saturn'],
    neutral: ['mars', 'jupiter'],
    enemies: ['sun', 'moon'],
  }),
  saturn: lore({
    role: 'the servant, the elder, time itself',
    nature: 'malefic',
    element: 'air',
    story:
      'Shani withholds until the structure is sound. What he delays he does not deny, and what he brings is consequence arriving on schedule rather than punishment.',
    karaka: ['work and labour', 'longevity', 'discipline and delay', 'the poor and the servant', 'bones and teeth', 'grief', 'old age'],
    strong: 'endurance, structures that outlast their builder, authority earned slowly',
    afflicted: 'delay felt as unfairness, isolation, work without reward',
    friends: ['mercury', 'venus'],
    neutral: ['jupiter'],
    enemies: ['sun', 'moon', 'mars'],
  }),
  rahu: lore({
    role: 'the head without a body — appetite',
    nature: 'malefic, and a shadow rather than a body',
    element: 'air',
    story:
      'Rahu is the severed head that swallows without ever being satisfied. Having no body of his own he takes the character of his company, and he points at what this life has not yet had.',
    karaka: [
      'obsession and ambition',
      'foreigners and the unfamiliar',
      'illusion and image',
      'poisons and smoke',
      'sudden rise',
      'technology',
      'outsiders',
    ],
    strong: 'unusual reach, an instinct for what is coming, success outside the expected route',
    afflicted: 'appetite without a floor, reputation built faster than substance, confusion taken for insight',
    friends: ['venus', 'saturn', 'mercury'],
    neutral: ['jupiter'],
    enemies: ['sun', 'moon', 'mars'],
  }),
  ketu: lore({
    role: 'the body without a head — release',
    nature: 'malefic, and a shadow rather than a body',
    element: 'fire',
    story:
      'Ketu is the body that cannot swallow: where Rahu adds, he subtracts. What he touches becomes either a mastery carried in from before or something abandoned without regret.',
    karaka: ['detachment and moksha', 'past mastery', 'insight without words', 'loss', 'medicine and healing', 'hermits', 'sudden endings'],
    strong: 'skill that arrives without training, disinterest in what does not matter',
    afflicted: 'withdrawal from what still needed doing, loss felt as unfairness, direction that will not settle',
    friends: ['venus', 'saturn', 'mercury'],
    neutral: ['jupiter'],
    enemies: ['sun', 'moon', 'mars'],
  }),
});
