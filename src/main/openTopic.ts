/**
 * The one road from any explainable term to its explanation. The learning
 * panel installs the opener that shows a topic; until one is installed a call
 * opens nothing.
 */

import type { LearnContext } from '../learn/topic';

export type { LearnContext };

export type TopicOpener = (kind: string, id: string, context: LearnContext | null) => void;

let opener: TopicOpener | null = null;

/** Installs the function that shows topics (the learning panel calls this once). */
export function setTopicOpener(fn: TopicOpener | null): void {
  opener = fn;
}

/** Opens the topic of a key split into its kind and id. */
export function openTopic(kind: string, id: string, context: LearnContext | null = null): void {
  opener?.(kind, id, context);
}
