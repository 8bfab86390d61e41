/** The small line icons of the Personal tab's buttons. */
import { html, type SafeHtml } from '../../format/html';

const icon = (body: SafeHtml): SafeHtml => html`<svg class="ico" viewBox="0 0 16 16" aria-hidden="true">${body}</svg>`;

/** A circled "i". */
export const INFO_ICON = icon(html`<circle cx="8" cy="8" r="6.2"/><path d="M8 7.2v4"/><path d="M8 4.8v.1"/>`);
/** A pencil. */
export const PENCIL_ICON = icon(html`<path d="M10.8 2.8l2.4 2.4-7.6 7.6-3 .6.6-3z"/><path d="M9.4 4.2l2.4 2.4"/>`);
/** A plus. */
export const PLUS_ICON = icon(html`<path d="M8 3v10"/><path d="M3 8h10"/>`);
