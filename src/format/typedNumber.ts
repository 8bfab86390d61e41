/**
 * A number typed into a field, read whole: the number the text spells
 * ("1e3" is 1000), nothing for an empty field, or a refusal with the words
 * to show. A field holds one number, so a comma in it is the decimal mark
 * ("64,15" is 64.15); any other text is refused, never cut where it stops
 * being a number. Text the platform's number field could not read (a lone
 * "-", "1e") leaves the field's value empty and marks it bad input; that is
 * a refusal too, never an empty field.
 */

/** What a field holds. */
export type TypedNumber = { kind: 'empty' } | { kind: 'number'; value: number } | { kind: 'refused'; message: string };

/** The part of an input that is read. */
export interface NumberField {
  value: string;
  validity?: { badInput: boolean };
}

/** A decimal number: a sign, digits with one point or comma, an exponent (no hex, no words). */
const DECIMAL = /^[+-]?(\d+([.,]\d*)?|[.,]\d+)(e[+-]?\d+)?$/i;

/** A number as the messages write it: the minus sign U+2212. */
export const signed = (n: number): string => String(n).replace('-', '\u2212');

/** The words for a field that holds no number: "Latitude is not a number." */
export const notANumber = (name: string): string => `${name} is not a number.`;

/**
 * Reads a typed number.
 * @param field the input (or its value and validity)
 * @param name the field's name as the message begins ("Latitude")
 */
export function readTypedNumber(field: NumberField | null | undefined, name: string): TypedNumber {
  if (field?.validity?.badInput) return { kind: 'refused', message: notANumber(name) };
  const text = field?.value.trim() ?? '';
  if (text === '') return { kind: 'empty' };
  const value = DECIMAL.test(text) ? Number(text.replace(',', '.')) : NaN;
  if (!Number.isFinite(value)) return { kind: 'refused', message: `${name} “${text}” is not a number.` };
  return { kind: 'number', value };
}

/**
 * Reads a typed number that must lie within [min, max]; `whole` drops the
 * digits after the point first. A whole number with a comma is refused:
 * there the comma may as well group thousands ("1,000") as mark decimals.
 */
export function readNumberWithin(
  field: NumberField | null | undefined,
  name: string,
  range: { min: number; max: number; whole?: boolean },
): TypedNumber {
  const read = readTypedNumber(field, name);
  if (read.kind !== 'number') return read;
  const text = field?.value.trim() ?? '';
  if (range.whole && text.includes(',')) return { kind: 'refused', message: `${name} “${text}” is not a whole number.` };
  const value = range.whole ? Math.trunc(read.value) : read.value;
  if (value < range.min || value > range.max) {
    return { kind: 'refused', message: `${name} ${signed(value)} is outside ${signed(range.min)} to ${signed(range.max)}.` };
  }
  return { kind: 'number', value: value === 0 ? 0 : value };
}
