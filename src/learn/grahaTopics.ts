/** The nine graha explanations, by graha key. */
import type { GrahaKey } from '../engine';
import type { Topic } from './topic';

export const GRAHA_TOPICS: Readonly<Record<GrahaKey, Topic>> = Object.freeze({
  sun: {
    title: 'Surya · the Sun',
    sub: 'Ravi · the soul, the father, authority',
    facts: [
      ['Rules', 'Simha (Leo)'],
      ['Exalted', 'Mesha (Aries) 10°'],
      ['Weak in', 'Tula (Libra)'],
      ['Moves', 'about 1° a day — one rashi a month'],
      ['Never', 'retrograde'],
    ],
    body: [
      'The Sun is the centre of the chart: the self that stands underneath all the roles you play. It speaks for vitality, confidence and purpose, for authority and those who hold it over you, and for the father.',
      'It moves close to one degree a day and never turns back, which makes it the steadiest clock in the sky: one rashi a month, the whole zodiac in a year. The day it crosses into a new sign is called Sankranti.',
      'When the Sun transits a house it brings attention and heat to that area of life for about a month. Matters there become visible and want handling; the month passes, and the light moves on to the next house.',
    ],
  },
  moon: {
    title: 'Chandra · the Moon',
    sub: 'the mind, the mother, comfort',
    facts: [
      ['Rules', 'Karka (Cancer)'],
      ['Exalted', 'Vrishabha (Taurus) 3°'],
      ['Weak in', 'Vrischika (Scorpio)'],
      ['Moves', 'about 13° a day — fastest of all'],
      ['Stays', 'roughly 2¼ days per rashi'],
    ],
    body: [
      'In Vedic astrology the Moon matters more than the Sun. It is the mind: moods, instincts, the need for comfort and the way you take in whatever happens to you. It also stands for the mother and for home.',
      'It is the fastest body in the sky, crossing a rashi in a little over two days and the whole zodiac in about 27. That speed is why it sets the texture of each day, and why the panchang is built so largely around it.',
      'The rashi the Moon occupied at birth is your Janma Rashi. Sade Sati, the Vimshottari dasha and most daily prediction are measured from it rather than from the lagna or the Sun sign.',
    ],
  },
  mars: {
    title: 'Mangala · Mars',
    sub: 'Kuja · energy, courage, siblings, land',
    facts: [
      ['Rules', 'Mesha (Aries), Vrischika (Scorpio)'],
      ['Exalted', 'Makara (Capricorn) 28°'],
      ['Weak in', 'Karka (Cancer)'],
      ['Stays', 'about 6 weeks per rashi'],
      ['Aspects', 'the 4th, 7th and 8th from itself'],
    ],
    body: [
      'Mars is drive: energy, courage and the start of things. It also rules siblings, land and property, and anything with a sharp edge — surgery, tools, machinery, the kitchen knife.',
      'Besides the 7th house from itself, which every graha aspects, Mars casts special aspects on the 4th and the 8th. So it presses on three houses beyond its own at any moment.',
      'A Mars transit speeds up and heats whatever house it passes through. That is useful where effort is needed; where it is not, the same heat can show as impatience, friction or accidents.',
    ],
  },
  mercury: {
    title: 'Budha · Mercury',
    sub: 'speech, intellect, trade, skill',
    facts: [
      ['Rules', 'Mithuna (Gemini), Kanya (Virgo)'],
      ['Exalted', 'Kanya (Virgo) 15°'],
      ['Weak in', 'Meena (Pisces)'],
      ['Stays', '3–4 weeks per rashi'],
      ['Often', 'combust — it never strays far from the Sun'],
    ],
    body: [
      'Mercury processes information and passes it on. It governs speech and writing, commerce and contracts, short journeys, and skill of the hands and the mind.',
      'It never moves more than about 28° from the Sun, so it is often combust. A combust Mercury still works, but its independent action is weakened: its themes run on the Sun’s terms rather than its own.',
      'Mercury turns retrograde three or four times a year, for about three weeks each time. Those spells are traditionally a time for revising, checking and finishing rather than for signing and launching.',
    ],
  },
  jupiter: {
    title: 'Guru · Jupiter',
    sub: 'Brihaspati · wisdom, teachers, growth, fortune',
    facts: [
      ['Rules', 'Dhanu (Sagittarius), Meena (Pisces)'],
      ['Exalted', 'Karka (Cancer) 5°'],
      ['Weak in', 'Makara (Capricorn)'],
      ['Stays', 'about a year per rashi'],
      ['Aspects', 'the 5th, 7th and 9th from itself'],
    ],
    body: [
      'Jupiter is the most benefic of the grahas. It stands for teachers and learning, ethics and judgement, wealth, and children.',
      'It spends about a year in each rashi, so a Jupiter transit is a season rather than an event, and its change of sign is one of the few moments in the year that astrologers everywhere watch for.',
      'Its special aspects fall on the 5th and the 9th from itself, both houses of fortune, and a house that receives Jupiter’s gaze is traditionally held to be blessed for as long as the gaze lasts.',
    ],
  },
  venus: {
    title: 'Shukra · Venus',
    sub: 'love, beauty, comfort, art, partnership',
    facts: [
      ['Rules', 'Vrishabha (Taurus), Tula (Libra)'],
      ['Exalted', 'Meena (Pisces) 27°'],
      ['Weak in', 'Kanya (Virgo)'],
      ['Stays', 'about 4 weeks per rashi'],
      ['Retrograde', 'roughly every 18 months, for ~6 weeks'],
    ],
    body: [
      'Venus is pleasure and attraction: romance and marriage, beauty, art, good food, vehicles, comfort and refinement of every kind.',
      'It can stand up to about 47° from the Sun, further than Mercury can, so it is combust less often and more of its time is spent acting in its own right.',
      'A Venus retrograde comes about every eighteen months and lasts some six weeks. It is read as a time to revisit relationships and tastes rather than to decide on new ones.',
    ],
  },
  saturn: {
    title: 'Shani · Saturn',
    sub: 'time, discipline, limits, labour',
    facts: [
      ['Rules', 'Makara (Capricorn), Kumbha (Aquarius)'],
      ['Exalted', 'Tula (Libra) 20°'],
      ['Weak in', 'Mesha (Aries)'],
      ['Stays', 'about 2½ years per rashi'],
      ['Aspects', 'the 3rd, 7th and 10th from itself'],
    ],
    body: [
      'Saturn is time itself: ageing, endurance and consequences, work and delay, discipline, and the people who labour and the people who are old.',
      'It takes about two and a half years to cross a rashi, so a Saturn transit is a chapter of a life rather than a passing mood. What it gives comes late, and what comes late tends to stay.',
      'Saturn is not a punishment. It withholds until the structure is sound, and what it asks for is patience and the work that nobody else wants to do.',
    ],
  },
  rahu: {
    title: 'Rahu · the north node',
    sub: 'desire, obsession, the unfamiliar',
    facts: [
      ['Nature', 'a shadow point, not a body'],
      ['Motion', 'always reckoned retrograde'],
      ['Stays', 'about 18 months per rashi'],
      ['Cycle', 'the full zodiac in about 18.6 years'],
      ['Opposite', 'always exactly 180° from Ketu'],
    ],
    body: [
      'Rahu is not a body but a point: one of the two places where the Moon’s path crosses the Sun’s, and where eclipses happen when the two lights meet there.',
      'It stands for hunger, ambition and the pull of the foreign or the forbidden. It amplifies whatever house it occupies, without judging whether more is better.',
      'Rahu always moves backwards through the zodiac, taking about a year and a half over each rashi and some eighteen and a half years to go round.',
    ],
  },
  ketu: {
    title: 'Ketu · the south node',
    sub: 'detachment, past skill, letting go',
    facts: [
      ['Nature', 'a shadow point, not a body'],
      ['Motion', 'always reckoned retrograde'],
      ['Stays', 'about 18 months per rashi'],
      ['Opposite', 'always exactly 180° from Rahu'],
    ],
    body: [
      'Ketu is the other end of Rahu’s axis. Where Rahu reaches out and grasps, Ketu withdraws and lets go.',
      'It stands for what you know so well that you no longer value it: lost interest, going inward, spirituality and research, and the sudden loss of an attachment.',
      'A house that holds Ketu still works, often with real skill, but it tends to bring little satisfaction. The results come; the wanting is missing.',
    ],
  },
});
