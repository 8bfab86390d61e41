/**
 * Whether typed text says nothing: only white space and characters that are
 * never drawn (zero-width space, word joiner, byte-order mark, joiners,
 * direction marks, soft hyphens, variation selectors and the other
 * default-ignorable code points). Such a text shows as nothing, so it is
 * taken as empty wherever a text is required.
 */

const BLANK = /^[\p{White_Space}\p{Default_Ignorable_Code_Point}]*$/u;

/**
 * Whether a text is blank.
 * @param text any text
 * @returns true for "", white space, invisible characters or a mix of them
 */
export function isBlank(text: string): boolean {
  return BLANK.test(text);
}
