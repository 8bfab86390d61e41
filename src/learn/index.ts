/** The learning panel's public surface. */
export * from './topic';
export { TOPICS } from './topics';
export { resolveTopic, staticTopicKey } from './resolve';
export { horaTopic, choghTopic, HORA_SUITS, CHOGH_MEANINGS, CHOGH_TEXTS } from './horaChogh';
export { yogaTopic, areaTopic } from './chartTopics';
export { nakshatraTopic, relationTopic } from './linkTopics';
export { transitsTopic, timelineDate, stayLength, awayText } from './transits';
export { renderTopic, topicHtml, timelineHtml } from './render';
export { dismissOnOutsideClick, type OutsideClickOptions } from './outsideClick';
export { LearnPanel, type LearnDesktop, type LearnTopicEvent, type LearnWindowLike } from './panel';
export { learnWindowMain, type LearnWindowHost } from './learnWindow';
