/** The one lookup from a topic key and its context to the explanation. */
import { areaTopic, yogaTopic } from './chartTopics';
import { choghTopic, horaTopic } from './horaChogh';
import { nakshatraTopic, relationTopic } from './linkTopics';
import { TOPICS } from './topics';
import { transitsTopic } from './transits';
import type { LearnContext, Topic } from './topic';

const STATIC_KINDS: ReadonlySet<string> = new Set(['graha', 'house', 'rashi', 'concept', 'time']);

/**
 * The key of a fixed topic in `TOPICS`: kind, "-", id.
 * @returns null for a kind that has no fixed topics
 */
export function staticTopicKey(kind: string, id: string): string | null {
  return STATIC_KINDS.has(kind) ? `${kind}-${id}` : null;
}

const GENERATORS: ReadonlyMap<string, (id: string) => Topic | null> = new Map([
  ['hora', horaTopic],
  ['chogh', choghTopic],
  ['yoga', yogaTopic],
  ['area', areaTopic],
  ['nakshatra', nakshatraTopic],
  ['relation', relationTopic],
]);

/**
 * The topic a key names.
 * @param kind the part of the key before the colon
 * @param id the part after it
 * @param ctx what the transits topic is read against; none reads now without a lagna
 * @param nowMs the clock, ms since 1970
 * @returns null when the key names nothing (also for texts that are not strings)
 */
export function resolveTopic(kind: unknown, id: unknown, ctx: LearnContext | null = null, nowMs: number = Date.now()): Topic | null {
  if (typeof kind !== 'string' || typeof id !== 'string' || id === '') return null;
  if (kind === 'transits') return transitsTopic(id, ctx, nowMs);
  const generate = GENERATORS.get(kind);
  if (generate) return generate(id);
  const key = staticTopicKey(kind, id);
  return key === null ? null : (TOPICS.get(key) ?? null);
}
