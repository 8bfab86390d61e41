/** The concept explanations, by concept id, in their fixed order. */
import type { Topic } from './topic';

export const CONCEPT_TOPICS: Readonly<Record<string, Topic>> = Object.freeze({
  areas: {
    title: 'Bhava karakatva',
    sub: 'what each house stands for',
    facts: [
      ['Means', 'the significations of a house'],
      ['Age', 'classical — it predates any of the scoring here'],
      ['Used for', 'reading a chart as areas of life'],
    ],
    body: [
      'What each house signifies is settled classical material, far older than any scoring in this app: the 10th is career and standing, the 4th home and the mother, the 2nd what you hold, the 11th what comes in.',
      'The radar gathers the houses into six areas of life and scores each from the transit chart, by how welcome the grahas are that sit in its houses, rule them and aspect them. Occupants count the most, aspects the least.',
      'Some houses belong to two areas: the 6th to both Work and Health, the 5th to both Bonds and Learning. What separates the two readings is the natural karaka of each area, which is counted throughout.',
      'A score of 50 is neutral: it is what an area gets when nothing touches it. The scores describe where the sky is pressing on a chart today; they do not predict what will happen there.',
    ],
  },
  retrograde: {
    title: 'Vakri · retrograde',
    sub: 'a graha appearing to move backwards',
    facts: [
      ['Real?', 'an appearance, not actual reversal'],
      ['Never', 'Sun and Moon'],
      ['Always', 'Rahu and Ketu'],
    ],
    body: [
      'No planet actually reverses. Retrograde motion is an appearance: as the Earth overtakes an outer planet, or is overtaken by an inner one, the planet seems for a while to slide backwards against the stars.',
      'A retrograde graha turns its themes inward. Matters it rules tend to loop back, to be revisited and reworked, rather than to advance in a straight line.',
      'The stations, where the graha seems to stand still before turning, are its most intense moments: its influence is concentrated on one degree for days at a time.',
    ],
  },
  combust: {
    title: 'Astangata · combust',
    sub: 'too close to the Sun to be seen',
    facts: [
      ['Mercury', 'within 14°'],
      ['Venus', 'within 10°'],
      ['Mars', 'within 17°'],
      ['Jupiter', 'within 11°'],
      ['Saturn', 'within 15°'],
    ],
    body: [
      'A graha close to the Sun rises and sets with it and cannot be seen in its glare. Its voice is drowned out by the Sun’s.',
      'Combustion does not destroy a graha. Its themes still work, but on the Sun’s terms: through authority, the self and the father rather than in their own right.',
    ],
  },
  exalted: {
    title: 'Uchcha · exalted',
    sub: 'a graha in its best sign',
    facts: [['Opposite', 'debilitation, 180° away']],
    body: [
      'Each graha has one sign in which it is at full strength, and within it one degree where that strength peaks: the Sun at 10° Mesha, the Moon at 3° Vrishabha, Saturn at 20° Tula.',
      'Exactly opposite lies its debilitation, the sign where it struggles most to express itself and its peak turns into its lowest point.',
      'Exaltation is a matter of how easily a graha acts, not of whether the outcome is pleasant. An exalted Saturn still delays and tests; it does so with authority and to good effect.',
    ],
  },
  drishti: {
    title: 'Drishti · aspects',
    sub: 'where a graha throws its gaze',
    facts: [
      ['Every graha', 'the 7th from itself'],
      ['Mars', 'also the 4th and 8th'],
      ['Jupiter', 'also the 5th and 9th'],
      ['Saturn', 'also the 3rd and 10th'],
      ['Rahu / Ketu', 'also the 5th and 9th'],
    ],
    body: [
      'A graha influences the house it sits in and also the houses it looks at. That look is its drishti, its aspect.',
      'Counting is inclusive: the graha’s own sign is the 1st, so the 7th aspect lands six signs away, on the sign exactly opposite.',
      'Aspects here are whole-sign: a graha aspects the whole of the target rashi, whatever the degrees. They are also one-directional; Mars aspecting Jupiter does not mean Jupiter aspects Mars.',
    ],
  },
  vargas: {
    title: 'Vargas · the divisional charts',
    sub: 'sixteen charts cut from one birth moment',
    facts: [
      ['Charts', 'D1 D2 D3 D4 D7 D9 D10 D12 D16 D20 D24 D27 D30 D40 D45 D60'],
      ['Rules', 'Parashara’s, as BPHS gives them'],
      ['Strength', 'Vimshopaka, out of 20'],
      ['Repeated dignity', 'Vaisheshikamsha — Parijata at 2 of 10 charts, up to Shridhama at 10'],
    ],
    body: [
      'A varga divides every rashi into equal parts and maps each part onto a sign of its own, so that one birth moment yields a whole family of charts. D1 is the birth chart itself; D9, the navamsha, is read for marriage, dharma and the true strength of a graha; D10 for career; D2 for wealth; D60 for the karma a person carries in.',
      'The charts are read by comparison. A graha that keeps its dignity from one chart to the next is reliable; one that is strong in D1 and weak in D9 promises more than it delivers. A graha in the same rashi in D1 and D9 is called vargottama and is counted strong.',
      'Vimshopaka bala sums a graha’s dignity across the charts, each chart with its weight: D60 carries 4, D1 3.5, D9 3, D16 2, down to half a point for the minor charts. Own sign, exaltation or moolatrikona scores 20, a great friend’s sign 18, a friend’s 15, a neutral’s 10, an enemy’s 7 and a great enemy’s 5, by Parashara’s compound friendship; debilitation scores 0 in this system.',
      'When a graha holds a good dignity in several of the ten Dashavarga charts it earns a Vaisheshikamsha name by the count: Parijata at 2, Uttama at 3, Gopura at 4, Simhasana at 5, and so on up to Shridhama at 10. That is why the yogas’ divisional list shows raja yogas carried by such grahas: a yoga whose grahas keep their dignity across the charts holds.',
      'On the card, green marks dignity, orange a friend’s sign, white neither, and red an enemy’s sign or debilitation. A graha’s name is coloured by its Vimshopaka: 15 or more is high, 10 to 15 medium, 5 to 10 little, and under 5 the weakest. Rahu and Ketu are drawn without dignity.',
    ],
  },
  contacts: {
    title: 'Transit on birth',
    sub: 'today’s grahas against the birth chart, by degree',
    facts: [
      ['Kinds', 'conjunction, sextile, square, trine, opposition'],
      ['Orbs', 'Tajika deeptamsha — Sun 15°, Moon 12°, Mars 8°, Mercury 7°, Jupiter 9°, Venus 7°, Saturn 9°'],
      ['Nodes', 'Rahu and Ketu by conjunction only'],
      ['Impact', '0–100 per contact; the total is its own scale, 50 an ordinary day'],
    ],
    body: [
      'The Tajika tradition relates grahas by degree, with orbs, rather than by whole signs. Here it sets today’s grahas against the grahas and the lagna of the birth chart.',
      'Two grahas are in aspect when they lie within half the sum of their two deeptamshas. A point — Rahu, Ketu or the lagna — takes half the graha’s orb, never less than three degrees, and the nodes count by conjunction only.',
      'Each contact is friendly or inimical by its kind and by the two grahas involved, and is read on the five-word scale: best, good, mixed, bad, worst.',
      'Impact is a stated model, not a received rule: it weighs how close the contact is, its kind, how long the moving graha stays in orb and what the birth point means. The lagna and the natal Moon count the most, then the lagna lord, the yogakaraka and the dasha lords. A contact still applying counts a little above one that is separating.',
      'The day’s total is led by its three strongest contacts and scaled so that an ordinary day sits at 50. It counts every contact in orb, including any that the display hides.',
    ],
  },
  sadesati: {
    title: 'Sade Sati',
    sub: 'Saturn’s seven and a half years',
    facts: [
      ['Runs', 'Saturn through the 12th, 1st and 2nd from the natal Moon'],
      ['Length', 'about 7½ years — 2½ per rashi'],
      ['Returns', 'roughly every 30 years'],
    ],
    body: [
      'Sade Sati begins when Saturn enters the rashi before your natal Moon’s and ends when it leaves the rashi after it: three rashis at about two and a half years each, seven and a half years in all.',
      'Its reputation is worse than it deserves. It is a time of carrying weight and of rebuilding what will not hold, and much of what is built during it lasts.',
      'The middle phase, with Saturn passing over the natal Moon itself, is the most demanding: the mind carries the load most directly then.',
    ],
  },
  kantaka: {
    title: 'Kantaka Shani',
    sub: 'the “small panoti” — Saturn in the 4th or 8th',
    facts: [
      ['Runs', 'Saturn in the 4th or 8th from the natal Moon'],
      ['Length', 'about 2½ years'],
    ],
    body: [
      'Kantaka Shani is a shorter Saturn pressure, separate from Sade Sati. In the 4th from the Moon it bears on home, the mother and peace of mind; in the 8th on health, shared resources and what cannot be controlled.',
      'It can run without Sade Sati, and is then the only Saturn pressure on the Moon: shorter, narrower, and usually felt in one part of life rather than across the whole of it.',
    ],
  },
  dasha: {
    title: 'Vimshottari Dasha',
    sub: 'which graha is running your period',
    facts: [
      ['Full cycle', '120 years'],
      ['Set by', 'the nakshatra the Moon was in at birth'],
      ['Levels', 'Maha → Antar → Pratyantar'],
    ],
    body: [
      'Life is divided into periods ruled by the grahas in a fixed sequence and for fixed lengths: Ketu 7 years, Venus 20, Sun 6, Moon 10, Mars 7, Rahu 18, Jupiter 16, Saturn 19 and Mercury 17. Where you start in that sequence is set by the nakshatra the Moon was in at birth.',
      'Each Mahadasha is divided into Antardashas of all nine grahas in the same proportions, and each Antardasha again into Pratyantardashas. The first Mahadasha, the one running at birth, is only the rest of a period begun before it, so it shows only the Antardashas still to run at birth. So at any moment three grahas are in charge at once.',
      'This is why the same transit does not land the same way for everyone: it is read through the grahas whose period is running for that person.',
    ],
  },
  lagna: {
    title: 'Lagna · the ascendant',
    sub: 'the rashi rising at your birth',
    facts: [
      ['Changes', 'about every 2 hours'],
      ['Sets', 'which rashi is your 1st house'],
    ],
    body: [
      'The lagna is the rashi that was rising on the eastern horizon at the moment of birth. It becomes your 1st house, and every other house follows from it in order.',
      'The rising sign changes about every two hours, so the birth time matters: two people born on the same day in the same town can have different lagnas and so read the same sky through different houses.',
      'Houses here are whole signs, so the lagna alone is enough to place today’s sky in your houses: each transiting graha falls in the house its rashi is for you.',
    ],
  },
  ayanamsa: {
    title: 'Ayanamsa',
    sub: 'the gap between the two zodiacs',
    facts: [
      ['Used here', 'Lahiri (Chitrapaksha)'],
      ['Value now', 'about 24.2°'],
      ['Drifts', 'about 50 seconds of arc a year'],
    ],
    body: [
      'There are two zodiacs. The tropical one is tied to the equinoxes, the sidereal one to the stars, and because the Earth’s axis slowly wobbles the two have drifted apart, today by about 24 degrees.',
      'Vedic astrology uses the sidereal zodiac. Every position in this app is the tropical one minus the ayanamsa, the size of that gap at the moment asked about.',
      'Lahiri’s ayanamsa is the standard of the Government of India. It was fixed at 23°15′ on 21 March 1956 and is carried forward from there by the rate of precession.',
    ],
  },
  favour: {
    title: 'The favourability score',
    sub: 'a stated model, not a received one',
    facts: [
      ['Base', 'Gochara — the house from your natal Moon'],
      ['Adds', 'what the graha rules for your lagna'],
      ['Adds', 'dignity — exalted, own sign, debilitated'],
      ['Adds', 'condition — combust, retrograde'],
      ['Excluded', 'Vedha (the obstruction rule)'],
    ],
    body: [
      'The favourability score is a model built from four classical parts, made for scanning a table at a glance. It is not a replacement for reading the chart.',
      'It starts at 50. The Gochara credit for the house a graha transits from your natal Moon is scaled by how rare it is, so Saturn in the 3rd earns +27 while Venus in the 5th earns +9, and each graha averages out to zero over a full circuit.',
      'Then comes lordship for your lagna: a yogakaraka scores best, a lord of the 6th, 8th or 12th worst, and a graha that owns a trine and a dusthana at once is scored zero and labelled contested. Dignity and condition are added after that.',
      'Hovering a score lists each contribution that made it. Vedha, the rule by which one graha obstructs another’s transit, is left out, because the classical tables for it disagree.',
      'A graha whose dasha is running is marked as such, but the mark does not change its score.',
    ],
  },
  bala: {
    title: 'Bala · graha strength',
    sub: 'six of Shadbala’s measures, not Shadbala',
    facts: [
      ['Unit', 'virupas — 60 to a rupa, each measure 0–60'],
      ['Uchcha', 'nearness to its own exaltation degree'],
      ['Dig', 'the quarter of the sky it is at home in'],
      ['Cheshta', 'its motion against its own average'],
      ['Naisargika', 'its permanent natural rank'],
      ['Paksha', 'the Moon’s phase'],
      ['Kendradi', 'whether it stands in an angle'],
    ],
    body: [
      'Shadbala measures how much a graha is able to do. The card computes six of its real components, each out of 60 virupas, for a total out of 360.',
      'Some parts are not computed: Saptavargaja bala, the odd/even and decanate parts of Sthana bala, most of Kala bala, and Drik bala. The card lists what it leaves out, so the figure is never mistaken for full Shadbala.',
      'Strength and favour answer different questions. Strength asks how much a graha can deliver; favour asks whether what it delivers is welcome. A strong graha can be unwelcome, and a weak one kind.',
      'Dig bala is exact only with a birth time. Without one the ascendant is taken at the start of the lagna rashi, and the card says so.',
      'Only the seven visible grahas are measured. Rahu and Ketu are points, not bodies, and the classical measures do not apply to them.',
    ],
  },
  transit: {
    title: 'Gochara · transit',
    sub: 'where the grahas are right now',
    facts: [['Ingress', 'a graha crossing into a new rashi']],
    body: [
      'Gochara is the live sky read against the birth chart: where each graha is today, and which house of yours that places it in.',
      'An ingress moves a graha into a new rashi, and so into a new house of yours, on the same day. That is why ingress dates are worth watching: the area of life a graha works on changes all at once.',
    ],
  },
});
