/** The twelve house and twelve rashi explanations, each built from one row. */
import type { Topic } from './topic';

/** [title, sub, meaning], the Nth row for house N. */
const HOUSE_ROWS: readonly (readonly [string, string, string])[] = [
  [
    '1st · Tanu',
    'the self',
    'Body, appearance, temperament, vitality, and how you start things. The lagna house — the lens the rest of the chart is read through.',
  ],
  ['2nd · Dhana', 'wealth and speech', 'Money you hold, possessions, what you eat, your voice and speech, and your immediate family.'],
  ['3rd · Sahaja', 'courage and siblings', 'Initiative, effort, communication, short journeys, hands and skill, and younger siblings.'],
  ['4th · Sukha', 'home and heart', 'Mother, home, land and vehicles, education, and inner peace. Comfort in the deepest sense.'],
  ['5th · Putra', 'creativity and children', 'Children, romance, speculation, intelligence, and merit carried from before.'],
  [
    '6th · Ari',
    'obstacles and service',
    'Illness, debts, enemies, competition, daily work and routine. Difficult, but the house where effort pays.',
  ],
  ['7th · Yuvati', 'partnership', 'Marriage and business partners, contracts, and open dealings with others.'],
  ['8th · Randhra', 'the hidden', 'Longevity, sudden change, inheritance and shared money, research, and what is not spoken about.'],
  ['9th · Dharma', 'fortune and belief', 'Father, teachers, faith and philosophy, long journeys, and plain good luck.'],
  ['10th · Karma', 'work and standing', 'Career, public reputation, authority, and what you are known for doing.'],
  ['11th · Labha', 'gains and network', 'Income, friends and networks, hopes and goals, and elder siblings.'],
  ['12th · Vyaya', 'loss and release', 'Expenditure, foreign places, solitude, sleep and dreams, and letting go.'],
];

const HOUSE_NOTE =
  'Houses here are whole signs: one house is exactly one rashi. A graha transiting that rashi is transiting this house of yours.';

/** [title, lord, character], row I for the rashi of index I (0 = Mesha). */
const RASHI_ROWS: readonly (readonly [string, string, string])[] = [
  ['Mesha · Aries', 'Mars', 'Fire, movable. Direct, quick to start, impatient with delay.'],
  ['Vrishabha · Taurus', 'Venus', 'Earth, fixed. Steady, sensory, attached to comfort and to what lasts.'],
  ['Mithuna · Gemini', 'Mercury', 'Air, dual. Curious, talkative, quick to switch.'],
  ['Karka · Cancer', 'Moon', 'Water, movable. Protective, moody, memory-driven.'],
  ['Simha · Leo', 'Sun', 'Fire, fixed. Proud, generous, wants to be seen.'],
  ['Kanya · Virgo', 'Mercury', 'Earth, dual. Precise, analytical, service-minded.'],
  ['Tula · Libra', 'Venus', 'Air, movable. Balancing, social, weighs everything.'],
  ['Vrischika · Scorpio', 'Mars', 'Water, fixed. Intense, private, goes deep.'],
  ['Dhanu · Sagittarius', 'Jupiter', 'Fire, dual. Philosophical, restless, believes in something.'],
  ['Makara · Capricorn', 'Saturn', 'Earth, movable. Disciplined, ambitious, plays long.'],
  ['Kumbha · Aquarius', 'Saturn', 'Air, fixed. Detached, systemic, unusual.'],
  ['Meena · Pisces', 'Jupiter', 'Water, dual. Imaginative, porous, hard to pin down.'],
];

const RASHI_NOTE =
  'A rashi colours any graha passing through it, and its lord carries responsibility for whatever house it rules in your chart.';

/** House topics by house number text, "1" to "12". */
export const HOUSE_TOPICS: Readonly<Record<string, Topic>> = Object.freeze(
  Object.fromEntries(
    HOUSE_ROWS.map(([title, sub, meaning], i): [string, Topic] => [
      String(i + 1),
      {
        title,
        sub,
        facts: [
          ['House', `${i + 1} of 12`],
          ['Counted', 'from your lagna'],
        ],
        body: [meaning, HOUSE_NOTE],
      },
    ]),
  ),
);

/** Rashi topics by rashi index text, "0" (Mesha) to "11". */
export const RASHI_TOPICS: Readonly<Record<string, Topic>> = Object.freeze(
  Object.fromEntries(
    RASHI_ROWS.map(([title, lord, character], i): [string, Topic] => [
      String(i),
      {
        title,
        sub: `ruled by ${lord}`,
        facts: [
          ['Rashi', `${i + 1} of 12`],
          ['Lord', lord],
        ],
        body: [character, RASHI_NOTE],
      },
    ]),
  ),
);
