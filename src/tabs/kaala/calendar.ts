/**
 * The month calendar view: writes the card into its host and wires the day
 * cells, the month buttons and the toggle through one delegated listener per
 * host.
 */
import { sameDay, type CalendarDay } from '../../engine';
import { calendarDayCell, calendarParts, type CalendarOptions } from './calendarMarkup';
import { patchParts } from '../../dom/patch';
import type { SafeHtml } from '../../format/html';

const hosts = new WeakMap<HTMLElement, CalendarOptions>();

type Parts = ReturnType<typeof calendarParts>;

/** The last parts of each host and what they were built from: a live render keeps the month, the selected day and today. */
const built = new WeakMap<HTMLElement, { key: string; month: CalendarOptions['month']; parts: Parts }>();

/** The local calendar day of a date, which is all the grid reads of it. */
const dayKey = (d: Date) => `${d.getFullYear()}-${d.getMonth()}-${d.getDate()}`;

/**
 * Each day's cell as last made, with whether it was the selected day and
 * today then: all a cell reads of the selection and the clock, so a day step
 * makes again only the two cells whose selection moved.
 */
const cells = new WeakMap<CalendarDay, { sel: boolean; today: boolean; markup: SafeHtml }>();

const keptCell: typeof calendarDayCell = (day, selected, today) => {
  const sel = sameDay(day.date, selected);
  const now = sameDay(day.date, today);
  const kept = cells.get(day);
  if (kept && kept.sel === sel && kept.today === now) return kept.markup;
  const markup = calendarDayCell(day, selected, today);
  cells.set(day, { sel, today: now, markup });
  return markup;
};

function partsOf(host: HTMLElement, opts: CalendarOptions): Parts {
  const key = `${dayKey(opts.selected)}|${dayKey(opts.today)}|${opts.tz}|${opts.open === true}`;
  const last = built.get(host);
  if (last && last.month === opts.month && last.key === key) return last.parts;
  const parts = calendarParts(opts, keptCell);
  built.set(host, { key, month: opts.month, parts });
  return parts;
}

function bind(host: HTMLElement): void {
  host.addEventListener('click', (e) => {
    const opts = hosts.get(host);
    const target = e.target instanceof Element ? e.target : null;
    if (!opts || !target) return;
    const day = target.closest<HTMLElement>('[data-day]');
    if (day && host.contains(day)) {
      opts.onPick?.(day.dataset.day ?? '');
      return;
    }
    const step = target.closest<HTMLElement>('[data-month]');
    if (step && host.contains(step)) {
      const n = Number(step.dataset.month);
      if (n === 1 || n === -1) opts.onMonth?.(n);
      return;
    }
    const toggle = target.closest('[data-toggle]');
    if (toggle && host.contains(toggle)) opts.onToggle?.();
  });
}

/**
 * Draws the panchang month calendar into host (the `#cal-host` that the Kaala
 * tab has written) and wires it.
 */
export function renderCalendar(host: HTMLElement, opts: CalendarOptions): void {
  const first = !hosts.has(host);
  hosts.set(host, opts);
  if (first) bind(host);
  const { layout, parts } = partsOf(host, opts);
  patchParts(host, layout, parts);
}
