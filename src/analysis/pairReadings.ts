/**
 * A reading for every pair of different grahas, keyed by pairKey.
 */

export const PAIR_READINGS: Readonly<Record<string, string>> = Object.freeze({
  'sun+moon':
    'Soul and mind on one axis: the mind organises itself around the will, and feeling answers to purpose. The Moon loses light near the Sun, so the inner life can be eclipsed by what the self wants.',
  'sun+mars':
    'Two fires together: decisive authority that acts without waiting for consent. Disagreement is taken as a challenge, and answered as one.',
  'sun+mercury':
    'The classical Budha-Aditya: intelligence put to the service of the self. Mercury this close is usually combust, and then he speaks with the king’s voice rather than his own.',
  'sun+jupiter':
    'Authority with a conscience, and the Sun’s most comfortable pairing: standing used for what is right. The risk is that it settles into certainty and stops asking.',
  'sun+venus':
    'Dignity and pleasure, natural enemies in one room. The native is pulled between what is admired and what is enjoyed, and seldom has both at once.',
  'sun+saturn':
    'Father and son at odds, the classical hardest pair: the king and the servant who will not bow. Recognition comes late, and it comes for work.',
  'sun+rahu':
    'The self amplified past its outline: ambition, visibility and a hunger to be seen. It is still an eclipse, and it obscures what it lights.',
  'sun+ketu':
    'The self with the interest taken out: standing held lightly, as if it belonged to someone else. A quieter eclipse than Rahu’s, felt as indifference rather than hunger.',
  'moon+mars': 'Chandra-Mangala: emotion that acts at once. Good at earning and at getting things moving, but restless, and quick to boil.',
  'moon+mercury':
    'Feeling turned straight into speech: quick, persuasive and responsive. There is little gap between what is felt and what is said.',
  'moon+jupiter':
    'Gajakesari when angular: instinct guided by judgement. Comfort comes unforced, and others feel it in the native’s company.',
  'moon+venus':
    'Two soft grahas together: sensitivity to beauty and to people, grace in company. The mind prefers the pleasant reading of things, sometimes over the true one.',
  'moon+saturn':
    'The mind under weight: emotion slowed, withheld and counted before it is spent. It has the feel of Sade Sati; the patience it gives is real, once it has been paid for.',
  'moon+rahu': 'Grahan on the mind: imagination without a floor. Moods are magnified, fears as easily as hopes.',
  'moon+ketu':
    'A mind already finished with something: calm on the outside, an absence within. Intuition is strong, but attachment does not hold.',
  'mars+mercury': 'Enemies in one room: an edge on the intellect. Argument comes easily, and words are used as weapons.',
  'mars+jupiter':
    'Guru-Mangala: conviction with force behind it. Well directed it gives purpose and leadership; badly directed, a crusade.',
  'mars+venus': 'Desire and drive together, the pairing of appetite and passion. Attraction is strong and acted upon, in love and in art.',
  'mars+saturn':
    'The two malefics together, the most demanding pair: effort pushing against resistance. What is won is won hard, and it lasts.',
  'mars+rahu':
    'Angarak: force amplified past control. The energy is enormous, and so is the risk of sudden reversals that the native brings on himself.',
  'mars+ketu':
    'Force with its aim already known: precise and surgical when it has a purpose. Without one it turns violent, cutting for the sake of cutting.',
  'mercury+jupiter':
    'Detail and meaning, classical enemies that still work together: teaching, law and scholarship. The mind knows more than it decides.',
  'mercury+venus':
    'Both friendly and both refined: words, taste and trade in one place. A gift for the crafts, for writing, design and whatever sells by its charm.',
  'mercury+saturn': 'Intellect made rigorous: careful, methodical and slow to conclude. Caution can be mistaken for accuracy.',
  'mercury+rahu':
    'Cleverness without a brake: a mind for systems, machines and persuasion. It can argue any side anywhere, and deception comes easily to it.',
  'mercury+ketu':
    'Understanding that arrives without a sentence: insight runs ahead of explanation. The native knows before being able to say how.',
  'jupiter+venus':
    'The two benefics, and classical enemies: cultured, generous and fond of good things. The native is torn between renunciation and enjoyment, the teacher of the gods against the teacher of the demons.',
  'jupiter+saturn':
    'Expansion against limit, the pair of institutions, of law and long-lived structures. Growth is slow and serious, and it holds.',
  'jupiter+rahu':
    'Guru-Chandal: wisdom with an appetite. Teaching can end up serving the teacher, though the same pair also breaks a stale orthodoxy open.',
  'jupiter+ketu': 'Meaning without the wish to expand it: philosophical, inward and withdrawing. Knowledge is kept rather than spread.',
  'venus+saturn':
    'Friends, and an odd pair: pleasure disciplined, taste that is spare. Relationships are durable, and marriage often comes late.',
  'venus+rahu': 'Desire amplified, drawn to the unfamiliar and the forbidden. Relationships take unexpected shapes.',
  'venus+ketu':
    'Pleasure without appetite: refinement and taste, with little need for more. Or one foot already out of the door of every pleasure.',
  'saturn+rahu':
    'Both outsiders: endurance put to the service of appetite. Obsession can be taken for discipline, by the native and by others.',
  'saturn+ketu': 'Restriction and release together: renunciation built into the structure of the life. The most isolating pair.',
  'rahu+ketu':
    'The axis itself: the two nodes always stand exactly opposite each other. Read them as a tension between the two ends of one line, never as a conjunction.',
});
