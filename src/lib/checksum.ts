/** A short fingerprint of a text. */

/**
 * FNV-1a of a text's UTF-16 code units: tells a damaged or changed text from
 * the one it was taken of (not a secure hash).
 * @returns an unsigned 32-bit integer
 */
export function checksum(text: string): number {
  let h = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) h = Math.imul(h ^ text.charCodeAt(i), 0x01000193);
  return h >>> 0;
}
