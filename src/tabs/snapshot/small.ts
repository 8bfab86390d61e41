/** Small markup helpers shared by the Snapshot tab's cards and the bar sheet. */
import { GRAHA_BY_KEY, type GrahaKey } from '../../engine';
import { html, type SafeHtml } from '../../format/html';

/** "Lagna" for the lagna, else the graha's Sanskrit name (the key itself when unknown). */
export function pointName(key: string): string {
  if (key === 'lagna') return 'Lagna';
  return GRAHA_BY_KEY[key as GrahaKey]?.sa ?? key;
}

/** "La" for the lagna, else the graha's abbreviation. */
export function pointAbbr(key: string): string {
  if (key === 'lagna') return 'La';
  return GRAHA_BY_KEY[key as GrahaKey]?.abbr ?? key;
}

export { joinAnd } from '../../lib/text';

/** The inline style that gives an element a graha's colour (`--g`). */
export function grahaStyle(key: string): string {
  return `--g:var(--g-${key})`;
}

/** A graha's Sanskrit name in its colour, bold. */
export function grahaBold(key: string): SafeHtml {
  return html`<b class="g-col" style="${grahaStyle(key)}">${pointName(key)}</b>`;
}

/** The round "i" button that opens a learning topic. */
export function infoButton(topic: string, title = 'How this is worked out'): SafeHtml {
  return html`<button type="button" class="icon-btn info-btn" data-learn="${topic}" title="${title}" aria-label="${title}"><svg viewBox="0 0 16 16" aria-hidden="true"><circle cx="8" cy="8" r="6.5" fill="none" stroke="currentColor" stroke-width="1.3"/><path d="M8 7.2v4.3M8 4.6v.1" stroke="currentColor" stroke-width="1.6" stroke-linecap="round"/></svg></button>`;
}

/** A value clamped to [0, 100]. */
export const pct = (x: number): number => Math.min(100, Math.max(0, x));
