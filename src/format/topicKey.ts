/**
 * Learning topic keys as written in `data-learn` and the dial's segments:
 * a kind and an id joined by the first colon ("time:rahukaal", "graha:sun").
 */

/**
 * Splits a topic key at its first colon.
 * @param key the key text, or nothing
 * @returns [kind, id]; null when there is no key or it has no colon (it names no topic)
 */
export function splitTopicKey(key: string | null | undefined): [kind: string, id: string] | null {
  if (!key) return null;
  const at = key.indexOf(':');
  if (at < 0) return null;
  return [key.slice(0, at), key.slice(at + 1)];
}
