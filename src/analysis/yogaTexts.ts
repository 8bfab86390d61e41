/**
 * The texts of the 49 yogas, in catalogue order: id, name, group, tone, the
 * rule sentence that states the tested condition, and the meaning.
 */

export type YogaTone = 'good' | 'mixed' | 'bad';

export interface YogaText {
  readonly id: string;
  readonly name: string;
  readonly group: string;
  readonly tone: YogaTone;
  readonly rule: string;
  readonly meaning: string;
}

const MAHAPURUSHA = 'These are the five “great person” yogas, each needing one graha both dignified and angular.';
const VIPARITA =
  'A “reversed” raja yoga: the lord of a difficult house placed in another difficult house spoils the harm instead of doubling it.';
const SANKHYA = 'These yogas classify a chart only by how concentrated it is, and exactly one always applies.';

const PM = 'Pancha Mahapurusha';
const VR = 'Viparita Raja';
const SK = 'Nabhasa · Sankhya';
const AK = 'Nabhasa · Aakriti';
const pmRule = (sa: string) => `${sa} in its own sign or exalted, and in a kendra (1, 4, 7, 10) from the lagna`;
const skRule = (k: number) => `The seven grahas (nodes excluded) distributed across exactly ${k} rashi${k > 1 ? 's' : ''}`;

export const YOGA_TEXTS: readonly YogaText[] = Object.freeze(
  [
    {
      id: 'ruchaka',
      name: 'Ruchaka Yoga',
      group: PM,
      tone: 'good',
      rule: pmRule('Mangala'),
      meaning: `Courage, command and physical force: Mangala at home in an angle makes a leader who goes first and is followed for it. ${MAHAPURUSHA}`,
    },
    {
      id: 'bhadra',
      name: 'Bhadra Yoga',
      group: PM,
      tone: 'good',
      rule: pmRule('Budha'),
      meaning: `Intelligence, eloquence and skill in speech and trade: Budha at home in an angle gives a quick mind that earns by its words. ${MAHAPURUSHA}`,
    },
    {
      id: 'hamsa',
      name: 'Hamsa Yoga',
      group: PM,
      tone: 'good',
      rule: pmRule('Guru'),
      meaning: `Wisdom, generosity and standing as a teacher: Guru at home in an angle gives a person whose counsel is sought and whose judgement is trusted. ${MAHAPURUSHA}`,
    },
    {
      id: 'malavya',
      name: 'Malavya Yoga',
      group: PM,
      tone: 'good',
      rule: pmRule('Shukra'),
      meaning: `Beauty, refinement and artistic gift: Shukra at home in an angle gives grace and taste, and a life made pleasant by both. ${MAHAPURUSHA}`,
    },
    {
      id: 'sasa',
      name: 'Sasa Yoga',
      group: PM,
      tone: 'good',
      rule: pmRule('Shani'),
      meaning: `Authority through endurance: Shani at home in an angle gives command over people and structures that is slow to build and hard to shake. ${MAHAPURUSHA}`,
    },
    {
      id: 'gajakesari',
      name: 'Gajakesari Yoga',
      group: 'Chandra',
      tone: 'good',
      rule: 'Jupiter in a kendra (1, 4, 7, 10) counted from the Moon',
      meaning:
        '“Elephant and lion”: a lasting reputation, and support from people of standing. It is common, found in about a third of charts, so it marks a help rather than a destiny.',
    },
    {
      id: 'sunapha',
      name: 'Sunapha Yoga',
      group: 'Chandra',
      tone: 'good',
      rule: 'A graha other than the Sun and the nodes in the 2nd from the Moon',
      meaning:
        'Wealth earned by one’s own effort, and the standing that comes with it. One of the three lunar attendant yogas, in which a graha keeps the Moon company.',
    },
    {
      id: 'anapha',
      name: 'Anapha Yoga',
      group: 'Chandra',
      tone: 'good',
      rule: 'A graha other than the Sun and the nodes in the 12th from the Moon',
      meaning:
        'Good health, a dignified bearing and a reputation that arrives without being chased. The Moon is attended from behind, by the sign it has just left.',
    },
    {
      id: 'durudhara',
      name: 'Durudhara Yoga',
      group: 'Chandra',
      tone: 'good',
      rule: 'Grahas other than the Sun and the nodes in both the 2nd and the 12th from the Moon',
      meaning:
        'The Moon flanked on both sides: comforts, possessions and people to share them with. The strongest of the three attendant yogas, since it holds Sunapha and Anapha at once.',
    },
    {
      id: 'kemadruma',
      name: 'Kemadruma Yoga',
      group: 'Chandra',
      tone: 'bad',
      rule: 'No graha (excluding the Sun and the nodes) in the 2nd or 12th from the Moon, none with the Moon, and none in a kendra from the lagna',
      meaning:
        'The unattended Moon: struggle, want and isolation, a mind left to carry itself. The yoga is widely held to be cancelled by almost any company, so the stricter four-part test is used here: nothing on either side of the Moon, nothing with it, and nothing in an angle from the lagna.',
    },
    {
      id: 'adhi',
      name: 'Adhi Yoga',
      group: 'Chandra',
      tone: 'good',
      rule: 'Benefics (Mercury, Jupiter, Venus) in the 6th, 7th or 8th from the Moon',
      meaning: 'Position, health and comfort, with a say over others. The more of the three benefics that stand there, the stronger it is.',
    },
    {
      id: 'chandra-mangala',
      name: 'Chandra-Mangala Yoga',
      group: 'Chandra',
      tone: 'mixed',
      rule: 'Moon and Mars in the same sign',
      meaning:
        'Drive applied to earning: feeling pushes toward gain, and gets it. The same push can turn hard, counting what is earned above how it was earned.',
    },
    {
      id: 'shakata',
      name: 'Shakata Yoga',
      group: 'Chandra',
      tone: 'bad',
      rule: 'Moon in the 6th, 8th or 12th from Jupiter',
      meaning:
        'Fortune rising and falling like a cartwheel: what is gained is lost and gained again. It is cancelled when the Moon stands in a kendra, and is not counted then.',
    },
    {
      id: 'vesi',
      name: 'Vesi Yoga',
      group: 'Surya',
      tone: 'good',
      rule: 'A graha other than the Moon and the nodes in the 2nd from the Sun',
      meaning: 'Truthfulness, an even temper and steady effort: the solar counterpart of Sunapha.',
    },
    {
      id: 'vasi',
      name: 'Vasi Yoga',
      group: 'Surya',
      tone: 'good',
      rule: 'A graha other than the Moon and the nodes in the 12th from the Sun',
      meaning: 'Skill, a good memory and influence over others, the Sun followed by what supports it.',
    },
    {
      id: 'ubhayachari',
      name: 'Ubhayachari Yoga',
      group: 'Surya',
      tone: 'good',
      rule: 'Grahas other than the Moon and the nodes in both the 2nd and the 12th from the Sun',
      meaning: 'The Sun attended on both sides: balance, wellbeing and an easy command of circumstances.',
    },
    {
      id: 'budha-aditya',
      name: 'Budha-Aditya Yoga',
      group: 'Surya',
      tone: 'good',
      rule: 'Sun and Mercury in the same sign',
      meaning:
        'Intelligence and clear speech, the mind working for the self. It is very common, since Budha never strays far from Surya, and it is weakened when Budha is combust.',
    },
    {
      id: 'dharma-karmadhipati',
      name: 'Dharma-Karmadhipati Yoga',
      group: 'Raja',
      tone: 'good',
      rule: 'The 9th lord and the 10th lord conjunct, in mutual aspect, or exchanging signs',
      meaning:
        'Fortune joined to action: the lords of the 9th and the 10th work as one, so that what is done is blessed and what is blessed gets done. It is held the strongest of the raja yogas.',
    },
    {
      id: 'kendra-trikona',
      name: 'Kendra-Trikona Raja Yoga',
      group: 'Raja',
      tone: 'good',
      rule: 'A kendra lord (1, 4, 7, 10) conjunct, in mutual aspect with, or exchanging signs with a trikona lord (1, 5, 9)',
      meaning:
        'The classical raja yoga: power joined to merit, the lord of an angle working with the lord of a trine. Rank and authority follow, in the measure of the grahas that make it.',
    },
    {
      id: 'dhana',
      name: 'Dhana Yoga',
      group: 'Dhana',
      tone: 'good',
      rule: 'The 2nd lord and the 11th lord conjunct, in mutual aspect, or exchanging signs',
      meaning: 'Holdings joined to income: the lord of what is kept works with the lord of what comes in. The standard wealth combination.',
    },
    {
      id: 'lakshmi',
      name: 'Lakshmi Yoga',
      group: 'Dhana',
      tone: 'good',
      rule: 'The 9th lord in its own sign or exalted, and placed in a kendra or trikona',
      meaning:
        'Lasting fortune that rests on merit: the lord of the 9th, strong and well placed, brings prosperity and a good name that do not run out.',
    },
    {
      id: 'amala',
      name: 'Amala Yoga',
      group: 'Raja',
      tone: 'good',
      rule: 'A natural benefic in the 10th house from the lagna or from the Moon',
      meaning:
        'A spotless reputation that comes from one’s work: a benefic in the 10th keeps the native’s actions clean and well spoken of.',
    },
    {
      id: 'saraswati',
      name: 'Saraswati Yoga',
      group: 'Raja',
      tone: 'good',
      rule: 'Jupiter, Venus and Mercury all in a kendra, a trikona or the 2nd house',
      meaning:
        'Learning, art and expression: with the three gentle grahas all well placed, the mind is cultivated and finds its voice in words, music or teaching.',
    },
    {
      id: 'viparita-harsha',
      name: 'Harsha Yoga',
      group: VR,
      tone: 'good',
      rule: 'The 6th lord placed in the 6th, 8th or 12th house',
      meaning: `Victory over enemies, illness and debt: opponents tire before the native does, and what was worked against gives way. ${VIPARITA}`,
    },
    {
      id: 'viparita-sarala',
      name: 'Sarala Yoga',
      group: VR,
      tone: 'good',
      rule: 'The 8th lord placed in the 6th, 8th or 12th house',
      meaning: `Longevity and benefit through upheaval: crises turn into turning points, and the native comes through what breaks others. ${VIPARITA}`,
    },
    {
      id: 'viparita-vimala',
      name: 'Vimala Yoga',
      group: VR,
      tone: 'good',
      rule: 'The 12th lord placed in the 6th, 8th or 12th house',
      meaning: `Frugality, independence and benefit through withdrawal: losses stay small, and time spent apart turns into gain. ${VIPARITA}`,
    },
    {
      id: 'parivartana',
      name: 'Parivartana Yoga',
      group: 'Parivartana',
      tone: 'mixed',
      rule: "Two house lords occupying each other's signs",
      meaning:
        'An exchange ties two houses together, so that each carries the other’s matters. Between kendras and trikonas it is Maha and favourable; with the 6th, 8th or 12th it is Dainya and not; with the 3rd it is Khala, uneven in its results.',
    },
    {
      id: 'kaal-sarpa',
      name: 'Kaal Sarpa Yoga',
      group: 'Dosha',
      tone: 'bad',
      rule: 'All seven grahas contained within the arc from Rahu to Ketu, on one side of the nodal axis',
      meaning:
        'The chart swallowed between the nodes: every graha on one side of the axis, life pulled along by Rahu and Ketu. The yoga is modern and disputed, and many read it as only partial when one graha stands outside.',
    },
    {
      id: 'mangal-dosha',
      name: 'Mangal Dosha',
      group: 'Dosha',
      tone: 'bad',
      rule: 'Mars in the 1st, 2nd, 4th, 7th, 8th or 12th house from the lagna',
      meaning:
        'Also called Kuja Dosha, and weighed in marriage matching for the heat Mangala brings to the partnership. Some schools check it from the Moon and from Venus as well, and cancel it when both partners have it.',
    },
    {
      id: 'grahan',
      name: 'Grahan Dosha',
      group: 'Dosha',
      tone: 'bad',
      rule: 'The Sun or the Moon in the same sign as Rahu or Ketu',
      meaning:
        'The eclipse combination: a light swallowed by a node. With Surya it touches vitality and the father; with Chandra, the mind and the mother.',
    },
    {
      id: 'daridra',
      name: 'Daridra Yoga',
      group: 'Dosha',
      tone: 'bad',
      rule: 'The 11th lord placed in the 6th, 8th or 12th house',
      meaning:
        'The lord of income confined in a difficult house: gains that leak away as fast as they come. Read it together with any Dhana yogas of the chart, which can outweigh it.',
    },
    {
      id: 'guru-chandala',
      name: 'Guru Chandala Yoga',
      group: 'Dosha',
      tone: 'bad',
      rule: 'Jupiter in the same sign as Rahu or Ketu',
      meaning: 'Unorthodox belief, or a teacher who breaks the rules. It is as often brilliance as fault.',
    },
    {
      id: 'kartari',
      name: 'Papa Kartari Yoga',
      group: 'Dosha',
      tone: 'bad',
      rule: 'Malefics in both the 12th and the 2nd from the lagna, hemming it in',
      meaning:
        'Scissors: the lagna hemmed in by malefics on both sides, the self pressed and its efforts obstructed. Shubha Kartari is its mirror.',
    },
    {
      id: 'shubha-kartari',
      name: 'Shubha Kartari Yoga',
      group: 'Raja',
      tone: 'good',
      rule: 'Benefics in both the 12th and the 2nd from the lagna',
      meaning: 'The lagna sheltered by benefics on both sides: protection, ease, and help arriving from either hand.',
    },
    {
      id: 'neecha-bhanga',
      name: 'Neecha Bhanga Raja Yoga',
      group: 'Raja',
      tone: 'good',
      rule: 'A debilitated graha whose debilitation is cancelled — the lord of its sign, or the graha exalted in that sign, sitting in a kendra from the lagna or from the Moon',
      meaning:
        'Debilitation undone and turned to strength: the fallen graha rises, often further than one that was never low. Of the many cancellation rules, the two most agreed are the ones used.',
    },
    {
      id: 'sankhya-gola',
      name: 'Gola Yoga',
      group: SK,
      tone: 'mixed',
      rule: skRule(1),
      meaning: `One rashi holds all seven: an extreme concentration of the life on a single matter, for better and for worse. ${SANKHYA}`,
    },
    {
      id: 'sankhya-yuga',
      name: 'Yuga Yoga',
      group: SK,
      tone: 'mixed',
      rule: skRule(2),
      meaning: `Two rashis hold all seven: a narrow life, seldom settled, pulled between its two concerns. ${SANKHYA}`,
    },
    {
      id: 'sankhya-shoola',
      name: 'Shoola Yoga',
      group: SK,
      tone: 'mixed',
      rule: skRule(3),
      meaning: `Three rashis, “the spear”: a sharp and combative temper that gets things done by confronting them. ${SANKHYA}`,
    },
    {
      id: 'sankhya-kedara',
      name: 'Kedara Yoga',
      group: SK,
      tone: 'mixed',
      rule: skRule(4),
      meaning: `Four rashis, the farmer: a steady and useful life that works the ground it has and lives by its harvest. ${SANKHYA}`,
    },
    {
      id: 'sankhya-pasha',
      name: 'Pasha Yoga',
      group: SK,
      tone: 'mixed',
      rule: skRule(5),
      meaning: `Five rashis, “the noose”: many ties to people, duties and possessions, which hold up and bind in equal measure. ${SANKHYA}`,
    },
    {
      id: 'sankhya-damini',
      name: 'Damini Yoga',
      group: SK,
      tone: 'mixed',
      rule: skRule(6),
      meaning: `Six rashis: wide interests, generosity, and wealth that circulates rather than sits. ${SANKHYA}`,
    },
    {
      id: 'sankhya-veena',
      name: 'Veena (Vallaki) Yoga',
      group: SK,
      tone: 'mixed',
      rule: skRule(7),
      meaning: `Seven rashis, the widest spread: versatility, many skills, and a gift for art and music. ${SANKHYA}`,
    },
    {
      id: 'kamala',
      name: 'Kamala Yoga',
      group: AK,
      tone: 'good',
      rule: 'All seven grahas confined to the four kendras (1, 4, 7, 10)',
      meaning: 'The lotus: every graha angular and acting in the world, and a fame that lasts.',
    },
    {
      id: 'vapi',
      name: 'Vapi Yoga',
      group: AK,
      tone: 'good',
      rule: 'All seven grahas confined to the panapharas (2, 5, 8, 11) or all to the apoklimas (3, 6, 9, 12)',
      meaning: 'The pond: a steady gatherer of wealth, who keeps what is collected.',
    },
    {
      id: 'mala',
      name: 'Mala (Srak) Yoga',
      group: AK,
      tone: 'good',
      rule: 'Benefics occupying three kendras',
      meaning: 'The garland: comfort, support, and a pleasant life strung together from good things.',
    },
    {
      id: 'sarpa',
      name: 'Sarpa Yoga',
      group: AK,
      tone: 'bad',
      rule: 'Malefics occupying three kendras',
      meaning: 'The serpent: hardship and crooked dealings, a life that has to be lived against the grain.',
    },
    {
      id: 'gada',
      name: 'Gada Yoga',
      group: AK,
      tone: 'mixed',
      rule: 'All seven grahas in two adjacent kendras',
      meaning: 'The mace: concentrated force, effort driven hard in two directions at once.',
    },
    {
      id: 'shakata-aakriti',
      name: 'Shakata (Aakriti) Yoga',
      group: AK,
      tone: 'bad',
      rule: 'All seven grahas confined to the 1st and 7th houses',
      meaning: 'The cart: effort without settled reward, a life of hauling loads from one place to another.',
    },
    {
      id: 'vihaga',
      name: 'Vihaga Yoga',
      group: AK,
      tone: 'mixed',
      rule: 'All seven grahas confined to the 4th and 10th houses',
      meaning: 'The bird: movement, messages and travel, a life that does not stay long in one place.',
    },
  ].map((y) => Object.freeze(y as YogaText)),
);
