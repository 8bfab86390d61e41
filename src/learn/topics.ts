/** Every fixed explanation in one read-only map, under "graha-sun", "concept-sadesati", "house-10", "rashi-0", "time-rahukaal". */
import { CONCEPT_TOPICS } from './conceptTopics';
import { GRAHA_TOPICS } from './grahaTopics';
import { HOUSE_TOPICS, RASHI_TOPICS } from './houseRashiTopics';
import { TIME_TOPICS } from './timeTopics';
import type { Topic } from './topic';

function frozen(t: Topic): Topic {
  for (const f of t.facts ?? []) Object.freeze(f);
  if (t.facts) Object.freeze(t.facts);
  Object.freeze(t.body);
  return Object.freeze(t);
}

function build(): ReadonlyMap<string, Topic> {
  const map = new Map<string, Topic>();
  const tables: [string, Readonly<Record<string, Topic>>][] = [
    ['graha', GRAHA_TOPICS],
    ['concept', CONCEPT_TOPICS],
    ['house', HOUSE_TOPICS],
    ['rashi', RASHI_TOPICS],
    ['time', TIME_TOPICS],
  ];
  for (const [kind, table] of tables) {
    for (const [id, topic] of Object.entries(table)) map.set(`${kind}-${id}`, frozen(topic));
  }
  return map;
}

/** The fixed topics; a Map, so keys such as "__proto__" find nothing. */
export const TOPICS: ReadonlyMap<string, Topic> = build();
