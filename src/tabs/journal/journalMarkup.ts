/**
 * The Journal tab's markup as text: the head card with the day's count, and
 * one row per hora with its lord, the choghadiyas and kaal windows that
 * overlap it, its notes and a box for a new one. Pure: journal.ts writes and
 * wires it.
 */
import { KAAL_TOPICS, QUALITY_COLOURS } from '../../drawings/dayVocabulary';
import { GRAHA_BY_KEY, KAAL_KEYS, sunUpSpans, type ChoghadiyaSlot, type DayTimes, type Hora, type RunningKaal } from '../../engine';
import { dayOf, timeOn, weekdayDate, type DayMark } from '../../format/format';
import { html, type SafeHtml } from '../../format/html';
import { dayNote } from '../../format/polarDay';
import { SHOWN_LENGTH, shownNote, wholeNoteLabel } from './noteLength';

/** One note as the view shows it. */
export interface JournalNote {
  readonly id: string;
  /** index of the hora row it stands in, 0–23 */
  readonly slot: number;
  /** ms since 1970 */
  readonly at: number;
  readonly text: string;
  /** true while the note waits for a write that failed */
  readonly unsaved?: boolean;
}

/** What the frame passes to `renderJournal`. */
export interface JournalOptions {
  /** The day's divisions at the reading instant. */
  d: DayTimes;
  /** The notes of the day, oldest first. */
  entries?: readonly JournalNote[] | null;
  /** The selected date. */
  date: Date;
  /** The reading instant. */
  now: Date;
  /** The place's IANA zone. */
  tz: string;
  onAdd?: (note: { slot: number; text: string }) => void;
  onDelete?: (id: string) => void;
  onLearn?: (kind: string, id: string) => void;
}

/** Spans overlap when each starts before the other ends; touching ends do not. */
function overlaps(a: { start: Date; end: Date }, b: { start: Date; end: Date }): boolean {
  return a.start.getTime() < b.end.getTime() && b.start.getTime() < a.end.getTime();
}

/**
 * The choghadiyas (in their order) and the kaal windows (Rahu Kaal,
 * Yamaganda, Gulika Kaal, Abhijit Muhurta) that overlap an hora.
 */
export function horaOverlaps(hora: Hora, d: DayTimes): { chog: ChoghadiyaSlot[]; kaals: RunningKaal[] } {
  return {
    chog: d.choghadiya.filter((c) => overlaps(c, hora)),
    kaals: KAAL_KEYS.map((key) => ({ key, ...d.kaal[key] })).filter((w) => overlaps(w, hora)),
  };
}

function chogChip(c: ChoghadiyaSlot): SafeHtml {
  return html`<span class="chip jr-chip" style="--pc:${QUALITY_COLOURS[c.quality]}" data-learn="time:choghadiya" role="button" tabindex="0">${c.name}</span>`;
}

function kaalChip(w: RunningKaal): SafeHtml {
  return html`<span class="${w.tone === 'good' ? 'chip jr-chip good' : 'chip jr-chip bad'}" data-learn="${KAAL_TOPICS[w.key]}" role="button" tabindex="0">${
    w.name.split(' ')[0]
  }</span>`;
}

const NONE: ReadonlySet<string> = new Set();

/** A long note's text, cut unless shown whole, and its button that shows it whole or cut again. */
function noteText(n: JournalNote, whole: boolean): SafeHtml {
  const shown = shownNote(n.text, whole);
  const text = html`<div class="jr-text" dir="auto">${shown.text}${shown.cut ? '…' : ''}</div>`;
  if (n.text.length <= SHOWN_LENGTH) return text;
  return html`${text}<button class="btn ghost jr-more" type="button" data-more="${n.id}">${
    shown.cut ? wholeNoteLabel(n.text.length) : 'Show less'
  }</button>`;
}

function entryMarkup(n: JournalNote, tz: string, on: DayMark, whole: boolean): SafeHtml {
  const unsaved = n.unsaved ? html`<span class="jr-unsaved" title="This note is not saved yet">not saved</span>` : null;
  return html`<div class="${n.unsaved ? 'jr-entry is-unsaved' : 'jr-entry'}" data-entry="${n.id}"><div class="jr-entry-h"><span class="jr-at">${timeOn(n.at, on, tz)}</span>${unsaved}<button class="jr-del" type="button" data-del="${n.id}" aria-label="Delete entry">✕</button></div>${noteText(n, whole)}</div>`;
}

/**
 * The markup of one hora row.
 * @param hora the hora
 * @param d the day's divisions
 * @param entries the day's notes (only this hora's are shown, in list order)
 * @param now the reading instant; the row holding it is `is-now`
 * @param tz the place's zone
 * @param dictate whether a dictation button is offered
 * @param whole the ids of the long notes the user asked to see whole
 */
export function journalHoraRow(
  hora: Hora,
  d: DayTimes,
  entries: readonly JournalNote[],
  now: Date,
  tz: string,
  dictate = false,
  whole: ReadonlySet<string> = NONE,
): SafeHtml {
  const on = dayOf(d.day.sunrise, tz);
  const notes = entries.filter((e) => e.slot === hora.index).map((e) => entryMarkup(e, tz, on, whole.has(e.id)));
  return horaRow(hora, d, notes, now, tz, dictate);
}

/** A hora row around its notes' markup (the notes themselves, or their parts' stand-ins). */
function horaRow(hora: Hora, d: DayTimes, notes: readonly SafeHtml[], now: Date, tz: string, dictate: boolean): SafeHtml {
  const t = now.getTime();
  const current = hora.start.getTime() <= t && t < hora.end.getTime();
  const g = GRAHA_BY_KEY[hora.lord];
  const { chog, kaals } = horaOverlaps(hora, d);
  const chips = [...chog.map(chogChip), ...kaals.map(kaalChip)];
  // On a 06:00 stand-in day a hora is night unless the Sun is up in some of it, not after its 18:00.
  const night = d.day?.degenerate ? !sunUpSpans(d.day).some((u) => u.start < hora.end && hora.start < u.end) : !hora.isDay;
  if (night) chips.push(html`<span class="chip jr-chip dim">night</span>`);
  // the head names the Vedic day by its sunrise: times after midnight carry the next day's weekday
  const on = dayOf(d.day.sunrise, tz);
  const mic = dictate
    ? html`<button class="icon-btn jr-mic" type="button" data-mic="${hora.index}" title="Dictate" aria-label="Dictate">🎙</button>`
    : null;
  return html`<div class="${current ? 'jr is-now' : 'jr'}" data-slot="${hora.index}">
<div class="jr-side" style="--g:var(--g-${hora.lord})"><span class="jr-time">${timeOn(hora.start, on, tz)}</span><span class="jr-lord" data-learn="graha:${
    hora.lord
  }" role="button" tabindex="0"><span class="jr-glyph">${g.glyph}</span> ${g.sa}</span><span class="jr-ctx">${chips}</span></div>
<div class="jr-main">${notes}<div class="jr-add"><textarea class="jr-input" rows="1" dir="auto" data-write="${
    hora.index
  }" placeholder="Note for this hora…"></textarea>${mic}</div><p class="hint jr-over" data-over="${hora.index}" hidden></p></div>
</div>`;
}

/** "1 entry", else "n entries". */
export function entryCount(n: number): string {
  return `${n} ${n === 1 ? 'entry' : 'entries'}`;
}

/**
 * The head's name of the day shown: the Vedic day whose rows these are and
 * whose notes they hold, by its sunrise, and, while it runs on past the
 * calendar day it began on (before sunrise), until when ("Journal · Thu 17
 * Dec · until sunrise Fri 06:39").
 */
export function journalTitle(d: Pick<DayTimes, 'day'>, now: Date, tz: string): string {
  const { sunrise, nextSunrise } = d.day;
  const title = `Journal · ${weekdayDate(sunrise, tz)}`;
  const begun = sunrise.getTime() <= now.getTime();
  if (!begun || dayOf(sunrise, tz) === dayOf(now, tz)) return title;
  return `${title} · until sunrise ${timeOn(nextSunrise, dayOf(sunrise, tz), tz)}`;
}

/** The head card: the day and its count of notes, how the rows are laid out, and the live region that tells a note refused. */
function headCard(o: JournalOptions, count: number, dictate: boolean): SafeHtml {
  const { d, now, tz } = o;
  const polar = d.day ? dayNote(d.day, now, tz) : null;
  const hint =
    `The day is laid out as its ${d.horas.length} horas: each slot shows the hora lord, the choghadiya running ` +
    'inside it and any kaal window it overlaps, so a note is filed against Vedic time and not just the clock. ' +
    (polar ? `${polar} ` : '') +
    (dictate
      ? 'Use 🎙 to dictate; the text is transcribed by the system speech engine and stays on this machine.'
      : 'Dictation is unavailable in this webview, so only typing is offered.');
  return html`<section class="card jr-head-card">
<div class="card-h"><span class="jr-title">${journalTitle(d, now, tz)}</span><span class="lbl jr-count">${entryCount(count)}</span></div>
<p class="hint">${hint}</p>
<p class="jr-said" data-said role="status"></p>
</section>`;
}

/**
 * The whole Journal tab as markup text.
 * @param o the options
 * @param dictate whether the page offers speech recognition
 * @param whole the ids of the long notes the user asked to see whole
 */
export function journalMarkup(o: JournalOptions, dictate: boolean, whole: ReadonlySet<string> = NONE): SafeHtml {
  const notes = o.entries ?? [];
  return html`${headCard(o, notes.length, dictate)}
<div class="jr-list">${o.d.horas.map((h) => journalHoraRow(h, o.d, notes, o.now, o.tz, dictate, whole))}</div>`;
}

/**
 * The Journal tab as `patchParts` parts, as `journalMarkup` lays it out: a
 * stand-in for each hora row in the layout, the rows by name with a
 * stand-in for each of their notes, and the notes by name. A note filed,
 * saved or deleted redraws its own row of stand-ins and its own note only:
 * the other notes of the row are neither written, parsed nor walked again,
 * so what a change costs does not grow with the notes of the day.
 * @param o the options
 * @param dictate whether the page offers speech recognition
 * @param whole the ids of the long notes the user asked to see whole
 */
export function journalParts(
  o: JournalOptions,
  dictate: boolean,
  whole: ReadonlySet<string> = NONE,
): { layout: SafeHtml; parts: Record<string, SafeHtml> } {
  const notes = o.entries ?? [];
  const name = (h: Hora) => `hora${h.index}`;
  const parts: Record<string, SafeHtml> = {};
  const on = dayOf(o.d.day.sunrise, o.tz);
  // Ids are unique to the millisecond only: a second note of one id is named by its place among them.
  const seen = new Map<string, number>();
  const stands = new Map<number, SafeHtml[]>();
  for (const n of notes) {
    const k = seen.get(n.id) ?? 0;
    seen.set(n.id, k + 1);
    const part = k === 0 ? `note-${n.id}` : `note-${n.id}-${k}`;
    parts[part] = entryMarkup(n, o.tz, on, whole.has(n.id));
    const row = stands.get(n.slot) ?? [];
    row.push(html`<div data-part="${part}"></div>`);
    stands.set(n.slot, row);
  }
  for (const h of o.d.horas) parts[name(h)] = horaRow(h, o.d, stands.get(h.index) ?? [], o.now, o.tz, dictate);
  const layout = html`${headCard(o, notes.length, dictate)}
<div class="jr-list">${o.d.horas.map((h) => html`<div data-part="${name(h)}"></div>`)}</div>`;
  return { layout, parts };
}
