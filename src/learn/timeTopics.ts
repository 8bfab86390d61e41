/** The explanations of the divisions of the day and the panchang limbs, by time id, in their fixed order. */
import type { Topic } from './topic';

export const TIME_TOPICS: Readonly<Record<string, Topic>> = Object.freeze({
  hora: {
    title: 'Hora',
    sub: 'the planetary hour',
    facts: [
      ['Count', '24 in a Vedic day'],
      ['Starts', 'at sunrise, not midnight'],
      ['Order', 'Saturn, Jupiter, Mars, Sun, Venus, Mercury, Moon'],
    ],
    body: [
      'The Vedic day runs from one sunrise to the next and is cut into 24 horas. The first hora belongs to the lord of the weekday, which is why the weekdays carry the names of grahas.',
      'Each hora passes to the next graha in the Chaldean order, from the slowest to the fastest: Saturn, Jupiter, Mars, Sun, Venus, Mercury, Moon, and round again. Twenty-four steps land on the lord of the next weekday, so the sequence carries on unbroken from day to day.',
      'Horas are used for timing: Jupiter’s for learning and money, Venus’s for art and relationships, Mercury’s for talk and trade, Saturn’s for hard grinding work.',
    ],
  },
  choghadiya: {
    title: 'Choghadiya',
    sub: 'eight good-and-bad slots, day and night',
    facts: [
      ['Day', '8 slots, sunrise to sunset'],
      ['Night', '8 slots, sunset to sunrise'],
      ['Best', 'Amrit'],
      ['Avoid', 'Udveg, Kaal, Rog'],
    ],
    body: [
      'Choghadiya cuts the daylight into eight equal parts and the night into eight more, each owned by a graha. It is the quickest of the muhurta systems to read.',
      'Amrit is the best slot; Shubh, Labh and Chal are good; Udveg, Kaal and Rog are the ones to avoid for anything that is starting.',
      'Because the parts are eighths of the daylight and of the night rather than fixed hours, the day’s slots are longer in summer and shorter in winter, and the night’s the other way round.',
    ],
  },
  rahukaal: {
    title: 'Rahu Kaal',
    sub: 'the eighth of the day to avoid',
    facts: [
      ['Length', 'one eighth of the daylight'],
      ['Daily', 'a different slot each weekday'],
      ['Ignored for', 'anything already under way'],
    ],
    body: [
      'Rahu Kaal is the eighth of the daylight that belongs to Rahu, a different eighth on each weekday. Anything important is traditionally not started in it.',
      'It concerns beginnings only: work already under way carries on through it unharmed. Yamaganda and Gulika Kaal are found the same way, as other eighths of the daylight chosen by the weekday.',
    ],
  },
  yamaganda: {
    title: 'Yamaganda',
    sub: 'another eighth of the day to avoid',
    facts: [
      ['Length', 'one eighth of the daylight'],
      ['Daily', 'a different slot each weekday'],
      ['Named for', 'Yama, who keeps the account of endings'],
    ],
    body: [
      'Yamaganda is found as Rahu Kaal is, as one eighth of the daylight chosen by the weekday, and like it is avoided for beginnings — for setting out on journeys above all.',
      'Of the three kaal windows it is the mildest, and it too concerns starts only: nothing already begun is held to suffer from it.',
    ],
  },
  gulika: {
    title: 'Gulika Kaal',
    sub: 'the eighth belonging to Saturn’s son',
    facts: [
      ['Length', 'one eighth of the daylight'],
      ['Daily', 'a different slot each weekday'],
      ['Also called', 'Maandi'],
    ],
    body: [
      'Gulika is a shadowy point tied to Saturn, counted as his son. Its eighth of the daylight is avoided in the same way as Rahu Kaal.',
      'What begins in Gulika Kaal is said to repeat. So it is avoided for anything one would not want to go through again, and a minority choose it on purpose for foundations and planting, where repetition is welcome.',
      'Like the other kaal windows it moves with the weekday and concerns beginnings only.',
    ],
  },
  abhijit: {
    title: 'Abhijit Muhurta',
    sub: 'the auspicious window at midday',
    facts: [
      ['When', 'the 8th of 15 parts of the daylight'],
      ['Length', 'about 48 minutes'],
    ],
    body: [
      'The daylight is divided into fifteen muhurtas, and Abhijit is the eighth of them: the one that straddles solar noon. It is held good for almost anything.',
      'It is not favoured on a Wednesday, nor for setting out on a journey to the south.',
    ],
  },
  tithi: {
    title: 'Tithi · the lunar day',
    sub: 'how far the Moon has pulled ahead of the Sun',
    facts: [
      ['One tithi', '12° of separation'],
      ['Count', '30 per lunar month'],
      ['Shukla', 'waxing, 1–15'],
      ['Krishna', 'waning, 16–30'],
    ],
    body: [
      'A tithi completes each time the Moon pulls a further 12° ahead of the Sun. Thirty of them make a lunar month: fifteen waxing to Purnima, the full Moon, and fifteen waning to Amavasya, the new Moon.',
      'The Moon’s speed varies, so a tithi lasts anywhere from about 19 to about 26 hours. It rarely matches a calendar day, and a tithi can begin and end between two sunrises.',
      'It is the most used limb of the panchang: festivals, fasts and most muhurta choices are set by the tithi.',
    ],
  },
  nakshatra: {
    title: 'Nakshatra · the lunar mansion',
    sub: 'the 27 star groups the Moon travels through',
    facts: [
      ['Count', '27'],
      ['Each spans', '13°20′'],
      ['Pada', 'a quarter of a nakshatra, 3°20′'],
    ],
    body: [
      'The zodiac is divided into twenty-seven nakshatras, a division older than the twelve rashis. Each has four padas, quarters of 3°20′.',
      'Each nakshatra has a ruling graha, and the nakshatra of the birth Moon sets where the Vimshottari dasha sequence starts. Nakshatras are also used for naming, for matching partners and for timing.',
      'Today’s Moon nakshatra describes the day more finely than its rashi does: the Moon stays about a day in each, against two and a quarter days in a rashi.',
    ],
  },
  yoga: {
    title: 'Yoga',
    sub: 'Sun and Moon added together',
    facts: [
      ['Count', '27'],
      ['Each spans', '13°20′ of combined motion'],
    ],
    body: [
      'The panchang yoga is the sum of the Sun’s and the Moon’s longitudes, cut into 27 equal parts. It is read as a marker of the day’s quality.',
      'Vyatipata and Vaidhriti are avoided for important starts; Siddhi and Amrita are favoured.',
      'It is not the same thing as the yogas of a chart, which are named patterns among the grahas. The panchang yoga is one number for the whole sky at one moment.',
    ],
  },
  karana: {
    title: 'Karana',
    sub: 'half a tithi',
    facts: [
      ['Count', '60 per lunar month'],
      ['Movable', '7, repeating 8 times'],
      ['Fixed', '4'],
    ],
    body: [
      'A karana is half a tithi, six degrees of the Moon’s lead over the Sun, so there are sixty in a lunar month.',
      'Seven movable karanas cycle eight times through the month; four fixed ones fall once each, around the new Moon.',
      'Vishti, also called Bhadra, is the karana avoided for auspicious work.',
    ],
  },
  vara: {
    title: 'Vara · the weekday',
    sub: 'sunrise to sunrise, not midnight to midnight',
    facts: [
      ['Length', 'one sunrise to the next'],
      ['Lord', 'the graha of the first hora'],
    ],
    body: [
      'The Vedic day runs from sunrise to sunrise, so in the small hours before dawn the vara is still the previous weekday.',
      'Each weekday belongs to the graha of its first hora, as the English names Sunday, Monday and Saturday still show.',
    ],
  },
});
