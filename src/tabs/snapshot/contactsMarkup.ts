/** The Snapshot tab's contact cards: the summary with its filters, the list and its rows. */
import { ASPECT_BY_ID, ASPECT_IDS, BANDS, contactSummary, filterContacts, type AspectId, type Contact, type Reading } from '../../analysis';
import { ordinal } from '../../format/format';
import { html, type SafeHtml } from '../../format/html';
import { grahaStyle, infoButton, pointAbbr, pointName } from './small';

/** Which contacts are shown and drawn. */
export interface ContactPrefs {
  kinds: readonly AspectId[];
  moon: boolean;
  lines: boolean;
}

/** How many contacts the list shows until all are asked for. */
export const CONTACT_LIST_SIZE = 8;

/** The word of each aspect in a contact's text. */
export const ASPECT_WORDS: Readonly<Record<AspectId, string>> = Object.freeze({
  conjunction: 'Conjunct',
  sextile: 'Sextile',
  square: 'Square',
  trine: 'Trine',
  opposition: 'Opposite',
});

/** Every aspect, with the Moon's contacts and the lines: what shows until something else is chosen. */
export const ALL_CONTACTS: Readonly<ContactPrefs> = Object.freeze({ kinds: ASPECT_IDS, moon: true, lines: true });

/** The transit to natal pair in words: both points with their houses and the aspect's word between them. */
export function contactPairText(c: Contact): SafeHtml {
  const natalLagna = c.natal === 'lagna';
  const natalName = natalLagna
    ? html`<b>${pointName(c.natal)}</b>`
    : html`<b style="${grahaStyle(c.natal)}" class="g-col">${pointName(c.natal)}</b> <i>(${ordinal(c.nHouse)})</i>`;
  return html`<span class="cl-end"><span class="cl-k">Transit</span> <b style="${grahaStyle(c.transit)}" class="g-col">${pointName(c.transit)}</b> <i>(${ordinal(c.tHouse)})</i></span> <span class="cl-kind">— ${ASPECT_WORDS[c.kind] ?? c.kind} —</span> <span class="cl-end"><span class="cl-k">Natal</span> ${natalName}</span>`;
}

/** The two abbreviations and the glyph of a contact. */
export function contactPair(c: Contact, cls: string): SafeHtml {
  const aspect = ASPECT_BY_ID[c.kind];
  const natal =
    c.natal === 'lagna'
      ? html`<span class="ct-g is-natal" data-learn="concept:lagna" role="button" tabindex="0">La</span>`
      : html`<span class="ct-g is-natal" style="${grahaStyle(c.natal)}" data-learn="graha:${c.natal}" role="button" tabindex="0">${pointAbbr(c.natal)}</span>`;
  return html`<span class="${cls}" aria-label="${pointName(c.transit)} ${aspect?.name.toLowerCase() ?? c.kind} natal ${pointName(c.natal)}"><span class="ct-g" style="${grahaStyle(c.transit)}" data-learn="graha:${c.transit}" role="button" tabindex="0">${pointAbbr(c.transit)}</span><span class="ct-glyph" title="${aspect?.name ?? c.kind}">${aspect?.glyph ?? ''}</span>${natal}</span>`;
}

/** One contact of the list. */
export function contactRow(c: Contact): SafeHtml {
  const aspect = ASPECT_BY_ID[c.kind];
  const why = c.why.length ? html`<div class="ct-why">${c.why.join(' · ')}</div>` : null;
  return html`<li class="ct-row is-${c.lean}" data-contact="${c.id}">${contactPair(c, 'ct-pair')}<div class="ct-main"><div class="ct-text" title="${c.text}">${contactPairText(c)}</div><div class="ct-meta">${aspect?.name ?? c.kind} · ${c.orb.toFixed(1)}° of ${c.allowed.toFixed(1)}° · ${c.applying ? 'applying' : 'separating'}${c.retrograde ? ' · vakri' : ''}</div>${why}</div><div class="ct-score"><span class="ct-num">${c.impact}</span><span class="ct-meter"><i style="width:${c.impact}%"></i></span><span class="ct-lean is-${c.lean}">${c.lean}</span></div></li>`;
}

/** A filter toggle; attr is one of the view's own data attribute names. */
function toggle(attr: string, on: boolean, title: string, body: SafeHtml | string, value = ''): SafeHtml {
  return html`<button type="button" class="ct-tog${on ? ' is-on' : ''}" ${attr}="${value}" aria-pressed="${on ? 'true' : 'false'}" title="${title}">${body}</button>`;
}

/** The "Transit on birth" card: the summary of every contact and the filter toggles. */
export function transitOnBirthCard(reading: Pick<Reading, 'contacts'>, prefs: ContactPrefs): SafeHtml {
  return transitPieces(reading, prefs, false).card;
}

/**
 * The "Transit on birth" card as `patchParts` parts: the card with the
 * counts' element empty, as their bands come and go from day to day, and the
 * counts (`transitCounts`; null where the card has none).
 */
export function transitOnBirthParts(
  reading: Pick<Reading, 'contacts'>,
  prefs: ContactPrefs,
): { card: SafeHtml; transitCounts: SafeHtml | null } {
  return transitPieces(reading, prefs, true);
}

function transitPieces(
  reading: Pick<Reading, 'contacts'>,
  prefs: ContactPrefs,
  split: boolean,
): { card: SafeHtml; transitCounts: SafeHtml | null } {
  const head = html`<div class="card-h"><span class="lbl">Transit on birth</span>${infoButton('concept:contacts')}</div>`;
  if (!reading.contacts) {
    return {
      card: html`<section class="card sn-card ct-side">${head}<p class="hint">Add a birth date, time and place, and today's grahas are read against the birth chart degree by degree.</p></section>`,
      transitCounts: null,
    };
  }
  const sum = contactSummary(reading.contacts);
  const counts = BANDS.filter((b) => sum.counts[b] > 0).map((b) => html`<span class="s-${b}">${sum.counts[b]} ${b}</span>`);
  const kinds = ASPECT_IDS.map((id) => {
    const a = ASPECT_BY_ID[id];
    return toggle(
      'data-ct-kind',
      prefs.kinds.includes(id),
      `${a.name} — ${a.angle}°`,
      html`<span class="ct-glyph">${a.glyph}</span> ${a.name}`,
      id,
    );
  });
  const countsText = html`${sum.count} in orb · ${joinDots(counts)}`;
  const countsEl = split
    ? html`<div class="ct-counts" data-part-body="transitCounts"></div>`
    : html`<div class="ct-counts">${countsText}</div>`;
  return {
    card: html`<section class="card sn-card ct-side">${head}<div class="ct-total"><span class="ct-total-n">${sum.impact}</span> <span class="ct-band is-${sum.band}">${sum.band}</span> <span>leans <b class="s-${sum.lean}">${sum.lean}</b></span></div>${countsEl}<div class="ct-toggles" role="group" aria-label="Which contacts to show">${kinds}</div><div class="ct-toggles is-sub" role="group" aria-label="Display">${toggle('data-ct-moon', prefs.moon, 'Contacts the Moon makes — over within a day', 'Chandra')}${toggle('data-ct-lines', prefs.lines, 'Draw each contact shown as a line on the wheel', 'Lines on wheel')}</div></section>`,
    transitCounts: countsText,
  };
}

function joinDots(parts: readonly SafeHtml[]): SafeHtml[] {
  return parts.flatMap((p, i) => (i ? [html` · `, p] : [p]));
}

/** The list of contacts, strongest first; left out without contacts. */
export function contactsCard(reading: Pick<Reading, 'contacts'>, prefs: ContactPrefs, all: boolean): SafeHtml | null {
  return contactsPieces(reading, prefs, all, false).card;
}

/**
 * The list of contacts as `patchParts` parts: the card with a stand-in for
 * each row (`contact-0`, `contact-1`, …), as a row's shape changes with its
 * contact, and the rows; the card is null without contacts.
 */
export function contactsParts(
  reading: Pick<Reading, 'contacts'>,
  prefs: ContactPrefs,
  all: boolean,
): { card: SafeHtml | null; rows: Record<string, SafeHtml> } {
  return contactsPieces(reading, prefs, all, true);
}

function contactsPieces(
  reading: Pick<Reading, 'contacts'>,
  prefs: ContactPrefs,
  all: boolean,
  split: boolean,
): { card: SafeHtml | null; rows: Record<string, SafeHtml> } {
  const rows: Record<string, SafeHtml> = {};
  const every = reading.contacts;
  if (!every?.length) return { card: null, rows };
  const kept = filterContacts(every, { kinds: prefs.kinds, moon: prefs.moon });
  const shown = all ? kept : kept.slice(0, CONTACT_LIST_SIZE);
  const off = every.length - kept.length;
  const hidden = kept.length > shown.length;
  const more =
    hidden || (all && kept.length > CONTACT_LIST_SIZE)
      ? html`<button type="button" class="btn ghost ct-more" data-ct-all>${all ? 'Show the strongest eight' : `Show all ${kept.length}`}</button>`
      : null;
  const items = shown.map((c, i) => {
    if (!split) return contactRow(c);
    rows[`contact-${i}`] = contactRow(c);
    return html`<li data-part="contact-${i}"></li>`;
  });
  const list = shown.length ? html`<ul class="ct-list">${items}</ul>` : html`<p class="hint">Nothing in orb for the kinds switched on.</p>`;
  return {
    card: html`<section class="card ct-card"><div class="card-h"><span class="lbl">Contacts, strongest first</span><span class="ar-when">${shown.length} of ${every.length} shown${off > 0 ? ` · ${off} switched off` : ''}</span>${infoButton('concept:contacts')}</div>${list}${more}<p class="hint">Today's grahas against the birth chart by degree, with Tajika's orbs. Impact weighs how close the aspect is, its kind, how long the graha stays and what the birth point means for this chart. It says which contacts are live, not what they bring.</p></section>`,
    rows,
  };
}
