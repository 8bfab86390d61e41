/**
 * A date popup of the application's own look, bound to a date input: a
 * Monday-first month grid with month and year choosers, Today and Clear.
 * The input is made read-only, so its value changes only through the popup,
 * and every pick reaches the caller as a bubbling "change" event. Both marks
 * are claimed from the patcher, so no redraw of the input's form takes them.
 */
import { isoDate, parseIsoDate, sameDay } from '../engine/localDate';
import { focusables, openLayer, type Layer } from './focusTrap';
import { MONTH_NAMES, WEEK_LETTERS } from '../format/format';
import { html, type SafeHtml } from '../format/html';
import { claimAttributes, patch, releaseAttributes } from './patch';

/** Options of a binding; years are inclusive bounds of the year chooser. */
export interface DatePickerOptions {
  minYear?: number;
  maxYear?: number;
  onPick?: (value: string) => void;
}

/** What a binding answers: hide the popup, or remove it and all of its listeners. */
export interface DatePickerHandle {
  close(): void;
  destroy(): void;
}

/** What binding sets on the input: the stylesheet's mark and the read-only state. */
const MARKS = ['data-dp-bound', 'readonly'] as const;

const GAP_PX = 4;
const EDGE_PX = 8;

const registry = new Map<string, DatePickerHandle>();
/** The input each handle is bound to. */
const inputs = new WeakMap<DatePickerHandle, HTMLInputElement>();

/**
 * Moves the focus from the input to the control before or after it, within
 * the modal dialog that holds it (wrapping there) or else the page: the
 * platform's day, month and year parts of a date input are each a Tab stop of
 * their own, and a field whose value only the popup sets needs one stop.
 * @returns false when nothing lies that way (the platform then goes on)
 */
function tabPast(input: HTMLInputElement, back: boolean): boolean {
  const modal = input.closest<HTMLElement>('[aria-modal="true"]');
  const list = focusables(modal ?? input.ownerDocument);
  const i = list.indexOf(input);
  if (i < 0) return false;
  let to = list[i + (back ? -1 : 1)];
  if (!to && modal) to = list[back ? list.length - 1 : 0];
  if (!to || to === input) return false;
  to.focus();
  return true;
}

/** The local day at 12:00 that starts the month holding `t`, moved by `months`. */
function monthStart(t: Date, months = 0): Date {
  return new Date(t.getFullYear(), t.getMonth() + months, 1, 12, 0, 0, 0);
}

const dayLabel = new Intl.DateTimeFormat('en-GB', { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric' });

/**
 * The day a key moves the grid's focus to, at 12:00: arrows by a day or a
 * week, Page Up and Page Down by a month (a year with Shift), Home and End to
 * Monday and Sunday of the week; null for any other key. A month step keeps
 * the day of the month, or the month's last day when it is shorter.
 */
export function dayForKey(day: Date, key: string, shift = false): Date | null {
  const y = day.getFullYear();
  const m = day.getMonth();
  const d = day.getDate();
  const at = (yy: number, mm: number, dd: number) => new Date(yy, mm, dd, 12, 0, 0, 0);
  const monthMove = (months: number) => {
    const last = new Date(y, m + months + 1, 0, 12).getDate();
    return at(y, m + months, Math.min(d, last));
  };
  const weekday = (day.getDay() + 6) % 7;
  switch (key) {
    case 'ArrowLeft':
      return at(y, m, d - 1);
    case 'ArrowRight':
      return at(y, m, d + 1);
    case 'ArrowUp':
      return at(y, m, d - 7);
    case 'ArrowDown':
      return at(y, m, d + 7);
    case 'PageUp':
      return monthMove(shift ? -12 : -1);
    case 'PageDown':
      return monthMove(shift ? 12 : 1);
    case 'Home':
      return at(y, m, d - weekday);
    case 'End':
      return at(y, m, d + 6 - weekday);
    default:
      return null;
  }
}

function gridHtml(view: Date, selected: string, now: Date, minYear: number, maxYear: number, focus: string): SafeHtml {
  const year = view.getFullYear();
  const month = view.getMonth();
  const months = MONTH_NAMES.map((name, i) => html`<option value="${i}"${i === month ? html` selected` : ''}>${name}</option>`);
  const years = [];
  for (let y = maxYear; y >= minYear; y--) {
    years.push(html`<option value="${y}"${y === year ? html` selected` : ''}>${y}</option>`);
  }
  const first = new Date(year, month, 1, 12);
  const blanks = (first.getDay() + 6) % 7;
  const cells = [];
  for (let i = 0; i < blanks; i++) cells.push(html`<span class="dp-blank"></span>`);
  const days = new Date(year, month + 1, 0, 12).getDate();
  for (let d = 1; d <= days; d++) {
    const day = new Date(year, month, d, 12);
    const value = isoDate(day);
    const cls = ['dp-day'];
    if (value === selected) cls.push('is-sel');
    if (sameDay(day, now)) cls.push('is-today');
    if (day.getDay() === 0) cls.push('is-sun');
    // One tab stop in the grid (the day the keys move), the others reached by the arrow keys.
    const stop = value === focus ? '0' : '-1';
    const today = sameDay(day, now) ? html` aria-current="date"` : '';
    const label = `${dayLabel.format(day)}${value === selected ? ', selected' : ''}`;
    cells.push(
      html`<button type="button" class="${cls.join(' ')}" data-pick="${value}" tabindex="${stop}" aria-label="${label}"${today}>${d}</button>`,
    );
  }
  return html`<div class="dp-head"><button type="button" class="dp-nav" data-step="-1" aria-label="Previous month">‹</button><select class="dp-sel dp-month" aria-label="Month">${months}</select><select class="dp-sel dp-year" aria-label="Year">${years}</select><button type="button" class="dp-nav" data-step="1" aria-label="Next month">›</button></div><div class="dp-week">${WEEK_LETTERS.map((l) => html`<span>${l}</span>`)}</div><div class="dp-grid">${cells}</div><div class="dp-foot"><button type="button" class="dp-btn" data-jump="today">Today</button><button type="button" class="dp-btn" data-clear>Clear</button></div>`;
}

/**
 * Binds the popup to a date input; an earlier popup of the same input id is
 * destroyed first, unless it is bound to this very input, which keeps it (and
 * an open popup stays open) however often a render binds it again.
 * @param input the date input (nothing happens without one)
 * @param options year range (default 1800 to this year + 5) and `onPick`, called after "change"
 * @returns the handle, or undefined when no input is given
 */
export function attachDatePicker(
  input: HTMLInputElement | null | undefined,
  options: DatePickerOptions = {},
): DatePickerHandle | undefined {
  if (!input) return undefined;
  const minYear = options.minYear ?? 1800;
  const maxYear = options.maxYear ?? new Date().getFullYear() + 5;
  const id = input.id;
  const known = id ? registry.get(id) : undefined;
  if (known && inputs.get(known) === input) return known;
  known?.destroy();

  input.dataset.dpBound = '1';
  input.readOnly = true;
  claimAttributes(input, MARKS);
  const popup = document.createElement('div');
  popup.className = 'dp';
  popup.hidden = true;
  popup.setAttribute('aria-label', 'Choose a date');
  // The placement below is in window coordinates.
  popup.style.position = 'fixed';
  if (id) popup.dataset.dpFor = id;
  document.body.appendChild(popup);

  const selectedDay = (): Date | null => (input.value ? parseIsoDate(input.value) : null);
  const readView = (): Date => monthStart(selectedDay() ?? new Date());
  let view = readView();
  /** the day that holds the grid's one tab stop; kept inside the viewed month */
  let focusDay = view;
  let layer: Layer | null = null;
  const listeners = new AbortController();
  const signal = listeners.signal;
  const lowest = new Date(minYear, 0, 1, 12);
  const highest = new Date(maxYear, 11, 31, 12);

  const isOpen = (): boolean => !popup.hidden;
  const dayButton = (): HTMLElement | null => popup.querySelector<HTMLElement>(`[data-pick="${isoDate(focusDay)}"]`);
  /** What had the focus inside the popup, to give it back after a redraw. */
  const focusedControl = (): string | null => {
    const el = document.activeElement;
    if (!(el instanceof HTMLElement) || !popup.contains(el)) return null;
    if (el.dataset.pick !== undefined) return 'day';
    if (el.dataset.step !== undefined) return `[data-step="${el.dataset.step}"]`;
    if (el.dataset.jump !== undefined) return '[data-jump]';
    if (el.dataset.clear !== undefined) return '[data-clear]';
    if (el.classList.contains('dp-month')) return '.dp-month';
    if (el.classList.contains('dp-year')) return '.dp-year';
    return null;
  };
  const draw = (): void => {
    const had = focusedControl();
    if (focusDay.getFullYear() !== view.getFullYear() || focusDay.getMonth() !== view.getMonth()) {
      const last = new Date(view.getFullYear(), view.getMonth() + 1, 0, 12).getDate();
      focusDay = new Date(view.getFullYear(), view.getMonth(), Math.min(focusDay.getDate(), last), 12);
    }
    patch(popup, gridHtml(view, input.value, new Date(), minYear, maxYear, isoDate(focusDay)));
    const again = had === 'day' ? dayButton() : had ? popup.querySelector<HTMLElement>(had) : null;
    again?.focus({ preventScroll: true });
  };
  const place = (): void => {
    popup.style.visibility = 'hidden';
    popup.hidden = false;
    const box = input.getBoundingClientRect();
    const w = popup.offsetWidth;
    const h = popup.offsetHeight;
    let top = box.bottom + GAP_PX;
    const above = box.top - h - GAP_PX;
    if (top + h > window.innerHeight && above > 0) top = above;
    const left = Math.min(box.left, window.innerWidth - w - EDGE_PX);
    popup.style.top = `${Math.round(top)}px`;
    popup.style.left = `${Math.round(left)}px`;
    popup.style.visibility = '';
  };
  /** Opens the popup; from the keyboard the focus moves onto the selected day (else today, else the 1st). */
  const open = (withKeys: boolean): void => {
    if (isOpen()) {
      if (withKeys) dayButton()?.focus({ preventScroll: true });
      return;
    }
    view = readView();
    const now = new Date();
    const chosen = selectedDay();
    focusDay = chosen ?? (sameDay(monthStart(now), view) ? new Date(now.getFullYear(), now.getMonth(), now.getDate(), 12) : view);
    draw();
    place();
    popup.classList.add('is-open');
    // a dialog only while shown, so a hidden popup is never found as one
    popup.setAttribute('role', 'dialog');
    popup.setAttribute('aria-modal', 'true');
    layer = openLayer(popup, { modal: true, onEscape: () => close(true), initial: withKeys ? dayButton() : null, returnTo: input });
  };
  /** True while the focus is given back to the input, which must not open the popup again. */
  let returning = false;
  /** Hides the popup; `restore` gives the focus back to the input (not after a click elsewhere). */
  const close = (restore: boolean): void => {
    if (!isOpen()) return;
    popup.hidden = true;
    popup.classList.remove('is-open');
    popup.removeAttribute('role');
    popup.removeAttribute('aria-modal');
    returning = true;
    try {
      layer?.release(restore);
    } finally {
      returning = false;
    }
    layer = null;
  };
  const pick = (value: string): void => {
    input.value = value;
    input.dispatchEvent(new Event('change', { bubbles: true }));
    options.onPick?.(value);
    close(true);
  };

  // A press on the input while it lacks the focus gives it the focus, which
  // opens the popup; the click that ends the press must not close it again.
  let pressFocuses = false;
  input.addEventListener(
    'pointerdown',
    () => {
      pressFocuses = document.activeElement !== input;
    },
    { signal },
  );
  input.addEventListener(
    'focus',
    () => {
      if (!returning) open(false);
    },
    { signal },
  );
  input.addEventListener(
    'click',
    (e) => {
      e.preventDefault();
      const opening = pressFocuses;
      pressFocuses = false;
      if (opening) open(false);
      else if (isOpen()) close(false);
      else open(false);
    },
    { signal },
  );
  input.addEventListener(
    'keydown',
    (e) => {
      // Tab goes on to the next control, not into a popup that the focus opened
      // nor through the field's own parts.
      if (e.key === 'Tab') {
        close(false);
        if (!e.altKey && !e.ctrlKey && !e.metaKey && tabPast(input, e.shiftKey)) e.preventDefault();
        return;
      }
      if (e.key !== 'Enter' && e.key !== ' ' && !(e.key === 'ArrowDown' && e.altKey)) return;
      e.preventDefault();
      open(true);
    },
    { signal },
  );

  popup.addEventListener(
    'click',
    (e) => {
      const el = (e.target as Element | null)?.closest?.('[data-pick],[data-step],[data-jump],[data-clear]');
      if (!el || !popup.contains(el)) return;
      const data = (el as HTMLElement).dataset;
      if (data.pick !== undefined) {
        pick(data.pick);
      } else if (data.step !== undefined) {
        const next = monthStart(view, Number(data.step));
        if (next.getFullYear() >= minYear && next.getFullYear() <= maxYear) view = next;
        draw();
      } else if (data.jump === 'today') {
        const now = new Date();
        view = monthStart(now);
        focusDay = new Date(now.getFullYear(), now.getMonth(), now.getDate(), 12);
        draw();
      } else if (data.clear !== undefined) {
        pick('');
      }
    },
    { signal },
  );
  popup.addEventListener(
    'change',
    (e) => {
      const sel = e.target as HTMLSelectElement;
      if (sel.classList.contains('dp-month')) view = new Date(view.getFullYear(), Number(sel.value), 1, 12);
      else if (sel.classList.contains('dp-year')) view = new Date(Number(sel.value), view.getMonth(), 1, 12);
      else return;
      draw();
    },
    { signal },
  );
  // The grid from the keyboard: the arrow, page and Home/End keys move the
  // focused day (into the next or previous month as needed); Enter and Space
  // press the day's button, which picks it.
  popup.addEventListener(
    'keydown',
    (e) => {
      const el = e.target instanceof HTMLElement ? e.target : null;
      if (!el?.matches('[data-pick]') || e.altKey || e.ctrlKey || e.metaKey) return;
      const to = dayForKey(focusDay, e.key, e.shiftKey);
      if (!to) return;
      e.preventDefault();
      if (to < lowest || to > highest) return;
      focusDay = to;
      view = monthStart(to);
      draw();
    },
    { signal },
  );

  document.addEventListener(
    'click',
    (e) => {
      const target = e.target as Node | null;
      if (!isOpen() || !target || target === input || popup.contains(target)) return;
      close(false);
    },
    { capture: true, signal },
  );
  window.addEventListener('resize', () => close(false), { signal });
  // Only a scroll that moves the input leaves the popup away from it: a field
  // whose text scrolls back as it loses the focus to the input moves nothing.
  document.addEventListener(
    'scroll',
    (e) => {
      const scrolled = e.target;
      if (scrolled === document || (scrolled instanceof Node && scrolled.contains(input))) close(false);
    },
    { capture: true, signal },
  );

  const handle: DatePickerHandle = {
    close: () => close(false),
    destroy() {
      listeners.abort();
      layer?.release(false);
      layer = null;
      popup.remove();
      // the input is a plain field again
      releaseAttributes(input, MARKS);
      for (const name of MARKS) input.removeAttribute(name);
      if (id && registry.get(id) === handle) registry.delete(id);
    },
  };
  if (id) registry.set(id, handle);
  inputs.set(handle, input);
  return handle;
}

/**
 * Destroys the popup bound to the input with this id, if any.
 * @param id the input element's id
 */
export function detachDatePicker(id: string): void {
  registry.get(id)?.destroy();
}
