/**
 * The panchang month calendar's markup as text: Moon phase helpers, the day
 * cells, the grid with its key, and the selected day's detail. Cell weekdays
 * and marks follow the computer's zone; the detail's date follows the place's.
 */
import {
  isoDate,
  localDateAt,
  norm360,
  sameDay,
  type CalendarDay,
  type CalendarMonth,
  type FestivalEntry,
  type TithiLimb,
} from '../../engine';
import { weekdayDate } from '../../format/format';
import { html, type SafeHtml } from '../../format/html';
import { WEEKDAY_HEADS } from './tables';

/** What the frame passes to `renderCalendar`. */
export interface CalendarOptions {
  month: CalendarMonth;
  /** The frame's selected date. */
  selected: Date;
  /** The current instant. */
  today: Date;
  /** The place's IANA zone. */
  tz: string;
  /** The grid is shown below 720 px (default false). */
  open?: boolean;
  /** A day cell: its local date as year-month-day. */
  onPick?: (date: string) => void;
  /** A month button: -1 or 1. */
  onMonth?: (step: number) => void;
  onToggle?: () => void;
}

const RAD = Math.PI / 180;

/**
 * The lit part of the Moon's disc.
 * @param e Moon–Sun elongation in degrees
 * @returns 0 (new) to 1 (full)
 */
export function moonLitFraction(e: number): number {
  return (1 - Math.cos(e * RAD)) / 2;
}

/**
 * The phase name of an elongation.
 * @param e Moon–Sun elongation in degrees, any value
 */
export function moonPhaseName(e: number): string {
  const s = norm360(e);
  if (s < 12 || s >= 348) return 'New moon';
  if (s < 84) return 'Waxing crescent';
  if (s < 96) return 'First quarter';
  if (s < 168) return 'Waxing gibbous';
  if (s < 192) return 'Full moon';
  if (s < 264) return 'Waning gibbous';
  if (s < 276) return 'Last quarter';
  return 'Waning crescent';
}

/**
 * The SVG path of the lit part of a disc: the lit limb as a half circle and
 * the terminator as a half ellipse.
 * @param e elongation in degrees
 * @param cx centre x
 * @param cy centre y
 * @param r radius
 */
export function moonLitPath(e: number, cx: number, cy: number, r: number): string {
  const s = norm360(e);
  const c = Math.cos(s * RAD);
  const rx = (Math.abs(c) * r).toFixed(3);
  const waxing = s < 180;
  const limbSweep = waxing ? 1 : 0;
  const termSweep = waxing ? (c > 0 ? 0 : 1) : c > 0 ? 1 : 0;
  const top = `${cx} ${cy - r}`;
  const bottom = `${cx} ${cy + r}`;
  return `M ${top} A ${r} ${r} 0 0 ${limbSweep} ${bottom} A ${rx} ${r} 0 0 ${termSweep} ${top} Z`;
}

/**
 * A small Moon of the phase, hidden from assistive technology.
 * @param e elongation in degrees
 * @param size width and height in pixels (default 9)
 */
export function moonIcon(e: number, size = 9): SafeHtml {
  const c = size / 2;
  const r = c - 0.5;
  return html`<svg class="cd-moon" viewBox="0 0 ${size} ${size}" width="${size}" height="${size}" aria-hidden="true"><circle class="cd-moon-dark" cx="${c}" cy="${c}" r="${r}"/><path class="cd-moon-lit" d="${moonLitPath(e, c, c, r)}"/></svg>`;
}

/**
 * The short code of a tithi: "P" for Purnima, "A" for Amavasya, else "S" or
 * "K" with the number within the paksha.
 */
export function tithiCode(tithi: Pick<TithiLimb, 'paksha' | 'withinPaksha'>): string {
  const shukla = tithi.paksha === 'Shukla';
  if (tithi.withinPaksha === 15) return shukla ? 'P' : 'A';
  return `${shukla ? 'S' : 'K'}${tithi.withinPaksha}`;
}

const festivalsOf = (day: CalendarDay) => day.festivals.filter((f) => f.kind === 'festival');

/**
 * One day cell of the grid, a button carrying its local date in data-day.
 * @param day the calendar day
 * @param selected the frame's selected date
 * @param today the current instant
 */
export function calendarDayCell(day: CalendarDay, selected: Date, today: Date): SafeHtml {
  const e = day.tithi.value;
  const fests = festivalsOf(day);
  const cls = ['cal-day'];
  if (sameDay(day.date, selected)) cls.push('is-sel');
  if (sameDay(day.date, today)) cls.push('is-today');
  if (fests.length) cls.push('is-fest');
  if (day.date.getDay() === 0) cls.push('is-sun');
  let title =
    `${day.tithi.paksha} ${day.tithi.name} · ${day.nakshatra.name} · ${day.yoga.name} · ${day.karana.name}` +
    ` · ${moonPhaseName(e)} ${Math.round(moonLitFraction(e) * 100)}%`;
  if (fests.length) title += ` · ${fests.map((f) => f.name).join(', ')}`;
  const pole = day.tithi.withinPaksha === 15;
  return html`<button class="${cls.join(' ')}" type="button" data-day="${isoDate(day.date)}" title="${title}">${moonIcon(e)}<span class="cd-num">${day.date.getDate()}</span><span class="${pole ? 'cd-tithi is-pole' : 'cd-tithi'}">${tithiCode(
    day.tithi,
  )}</span><span class="cd-nak">${day.nakshatra.name.split(' ')[0]}</span>${
    fests.length ? html`<span class="cd-dot" aria-hidden="true"></span>` : null
  }</button>`;
}

/**
 * The cell of a day whose panchang is still being computed: its date in the
 * same box, the lines it will fill held empty so that nothing moves when they come.
 * @param date the day at local noon
 * @param selected the frame's selected date
 * @param today the current instant
 */
export function pendingDayCell(date: Date, selected: Date, today: Date): SafeHtml {
  const cls = ['cal-day'];
  if (sameDay(date, selected)) cls.push('is-sel');
  if (sameDay(date, today)) cls.push('is-today');
  if (date.getDay() === 0) cls.push('is-sun');
  return html`<button class="${cls.join(' ')}" type="button" data-day="${isoDate(date)}"><svg class="cd-moon" viewBox="0 0 9 9" width="9" height="9" aria-hidden="true"></svg><span class="cd-num">${date.getDate()}</span><span class="cd-tithi">&nbsp;</span><span class="cd-nak">&nbsp;</span></button>`;
}

const TAG_CLASS: Readonly<Record<string, string>> = Object.freeze({ festival: 'tag warn', sankranti: 'tag ok' });

/**
 * Why an entry stands on a day whose sunrise tithi is another: its tithi
 * begins and ends between this sunrise and the next, so no day's sunrise holds it.
 */
export function skippedTithiText(f: Pick<FestivalEntry, 'name' | 'kind'>): string {
  const what = f.kind === 'observance' ? f.name : `The tithi of ${f.name}`;
  return `${what} begins after this day's sunrise and ends before the next, so it is listed on this day.`;
}

/**
 * The detail of one day: its date and vara, month and tithi, and its
 * festivals, observances and sankrantis as tags, with a sentence for each
 * one listed for a tithi that no sunrise holds.
 * @param day the calendar day
 * @param tz the place's zone, in which its date is written
 */
export function calendarDayDetail(day: CalendarDay, tz: string): SafeHtml {
  const masa = day.masa ? `${day.masa.name}${day.masa.adhika ? ' · Adhika' : ''} · ` : '';
  const fests = day.festivals;
  const why = fests.filter((f) => f.skipped).map((f) => html`<p class="hint">${skippedTithiText(f)}</p>`);
  const body = fests.length
    ? html`<div class="cal-fests">${fests.map(
        (f) => html`<span class="${TAG_CLASS[f.kind] ?? 'tag'}" title="${f.note ?? ''}">${f.name}</span>`,
      )}</div>${why}`
    : html`<p class="hint">No festival or observance on this day.</p>`;
  return html`<div class="cal-detail"><div class="cal-detail-h"><span class="cal-date">${weekdayDate(day.date, tz)} · ${
    day.vara.sa
  }</span><span class="lbl mono">${masa}${day.tithi.paksha} ${day.tithi.name}</span></div>${body}</div>`;
}

/**
 * The calendar card as markup text: header with month navigation and the
 * toggle, the grid with its key, and the selected day's detail when the month
 * holds it.
 */
export function calendarMarkup(options: CalendarOptions): SafeHtml {
  const { month, selected, tz } = options;
  const sel = month.days.find((day) => sameDay(day.date, selected));
  return calendarCard(options, dayCells(options, calendarDayCell), sel ? calendarDayDetail(sel, tz) : null);
}

/** Every day's cell of the month in order; the days still being computed as pending cells. */
function dayCells({ month, selected, today }: CalendarOptions, cell: typeof calendarDayCell): SafeHtml[] {
  const length = new Date(month.year, month.month + 1, 0).getDate();
  return Array.from({ length: Math.max(length, month.days.length) }, (_, i) => {
    const day = month.days[i];
    return day ? cell(day, selected, today) : pendingDayCell(localDateAt(month.year, month.month, i + 1, 12), selected, today);
  });
}

/**
 * The calendar card as `patchParts` parts: each day cell and the detail on
 * its own (a day step changes two cells and the detail), in a layout holding
 * their stand-ins.
 * @param cell makes a day cell, as `calendarDayCell` does (a caller may keep the cells it made)
 */
export function calendarParts(
  options: CalendarOptions,
  cell: typeof calendarDayCell = calendarDayCell,
): { layout: SafeHtml; parts: Record<string, SafeHtml | null> } {
  const { month, selected, tz } = options;
  const parts: Record<string, SafeHtml | null> = {};
  const cells = dayCells(options, cell).map((markup, i) => {
    parts[`day${i}`] = markup;
    return html`<button data-part="day${i}"></button>`;
  });
  const sel = month.days.find((day) => sameDay(day.date, selected));
  parts.detail = sel ? calendarDayDetail(sel, tz) : null;
  return { layout: calendarCard(options, cells, sel ? html`<div data-part="detail"></div>` : null), parts };
}

function calendarCard(options: CalendarOptions, cells: readonly SafeHtml[], detail: SafeHtml | null): SafeHtml {
  const { month } = options;
  const open = options.open === true;
  const blanks = Array.from({ length: Math.max(0, month.leadingBlanks | 0) }, () => html`<span class="cal-blank"></span>`);
  return html`<section class="${open ? 'card cal-card is-open' : 'card cal-card'}">
<div class="card-h"><span class="lbl">Panchang calendar</span><div class="cal-nav">
<button class="icon-btn" type="button" data-month="-1" aria-label="Previous month" title="Previous month">‹</button>
<span class="cal-label">${month.label}</span>
<button class="icon-btn" type="button" data-month="1" aria-label="Next month" title="Next month">›</button>
<button class="icon-btn cal-toggle" type="button" data-toggle aria-label="Show or hide the grid" title="Show or hide the grid" aria-expanded="${
    open ? 'true' : 'false'
  }">${open ? '▴' : '▾'}</button>
</div></div>
<div class="cal-grid-wrap">
<div class="cal-head">${WEEKDAY_HEADS.map((h) => html`<span>${h}</span>`)}</div>
<div class="cal-grid">${blanks}${cells}</div>
<div class="cal-key"><span><i class="k-fest"></i>festival</span><span><i class="k-today"></i>today</span><span>S/K = paksha · P = Purnima · A = Amavasya</span></div>
</div>
${detail}
</section>`;
}
