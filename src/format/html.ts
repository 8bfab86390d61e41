/**
 * Markup built from templates that escape every interpolated value unless it
 * is markup already made by `html` (or explicitly trusted with `raw`).
 */
import { escapeHtml } from './format';

/** Markup text that has already been escaped or is the program's own. */
export class SafeHtml {
  constructor(readonly text: string) {}
  toString(): string {
    return this.text;
  }
}

/**
 * Marks the program's own markup as safe to embed unescaped. Never pass it
 * text that came from a user, storage or the network.
 * @param text trusted markup
 */
export function raw(text: string): SafeHtml {
  return new SafeHtml(text);
}

function part(value: unknown): string {
  if (value instanceof SafeHtml) return value.text;
  if (Array.isArray(value)) return value.map(part).join('');
  if (value === null || value === undefined || value === false) return '';
  return escapeHtml(value);
}

/**
 * Tagged template for markup: values are escaped, arrays are joined, SafeHtml
 * is kept, and null, undefined and false vanish (handy for conditionals).
 * @returns SafeHtml; use `.text` or String() to get the markup
 */
export function html(strings: TemplateStringsArray, ...values: unknown[]): SafeHtml {
  let out = strings[0];
  for (let i = 0; i < values.length; i++) out += part(values[i]) + strings[i + 1];
  return new SafeHtml(out);
}
