/**
 * A date popup of the application's own look, bound to a date input: a
 * Monday-first month grid with month and year choosers, Today and Clear.
 * The input is made read-only, so its value changes only through the popup,
 * and every pick reaches the caller as a bubbling "change" event.
 */
import { isoDate, parseIsoDate, sameDay } from '../engine/localDate';
import { MONTH_NAMES, WEEK_LETTERS } from './format';
import { html, type SafeHtml } from './html';
import { patch } from './patch';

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

const GAP_PX = 4;
const EDGE_PX = 8;

const registry = new Map<string, DatePickerHandle>();
/** The input each handle is bound to. */
const inputs = new WeakMap<DatePickerHandle, HTMLInputElement>();

/** The local day at 12:00 that starts the month holding `t`, moved by `months`. */
function monthStart(t: Date, months = 0): Date {
  return new Date(t.getFullYear(), t.getMonth() + months, 1, 12, 0, 0, 0);
}

function gridHtml(view: Date, selected: string, now: Date, minYear: number, maxYear: number): SafeHtml {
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
    cells.push(html`<button type="button" class="${cls.join(' ')}" data-pick="${value}">${d}</button>`);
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
  const popup = document.createElement('div');
  popup.className = 'dp';
  popup.hidden = true;
  // The placement below is in window coordinates.
  popup.style.position = 'fixed';
  if (id) popup.dataset.dpFor = id;
  document.body.appendChild(popup);

  const readView = (): Date => {
    const parsed = input.value ? parseIsoDate(input.value) : null;
    return monthStart(parsed ?? new Date());
  };
  let view = readView();
  const listeners = new AbortController();
  const signal = listeners.signal;

  const isOpen = (): boolean => !popup.hidden;
  const draw = (): void => {
    patch(popup, gridHtml(view, input.value, new Date(), minYear, maxYear));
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
  const open = (): void => {
    if (isOpen()) return;
    view = readView();
    draw();
    place();
    popup.classList.add('is-open');
  };
  const close = (): void => {
    if (!isOpen()) return;
    popup.hidden = true;
    popup.classList.remove('is-open');
  };
  const pick = (value: string): void => {
    input.value = value;
    input.dispatchEvent(new Event('change', { bubbles: true }));
    options.onPick?.(value);
    close();
  };

  // A pointer press on an unfocused input focuses it (which opens the popup)
  // before its click arrives; that click must not toggle the popup shut again.
  let openAtPress: boolean | null = null;
  input.addEventListener('pointerdown', () => (openAtPress = isOpen()), { signal });
  input.addEventListener(
    'click',
    (e) => {
      e.preventDefault();
      const wasOpen = openAtPress ?? isOpen();
      openAtPress = null;
      if (wasOpen) close();
      else open();
    },
    { signal },
  );
  input.addEventListener('focus', open, { signal });
  input.addEventListener(
    'keydown',
    (e) => {
      if (e.key === 'Escape') close();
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
        view = monthStart(new Date());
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
  popup.addEventListener(
    'keydown',
    (e) => {
      if (e.key === 'Escape') close();
    },
    { signal },
  );

  document.addEventListener(
    'click',
    (e) => {
      const target = e.target as Node | null;
      if (!isOpen() || !target || target === input || popup.contains(target)) return;
      close();
    },
    { capture: true, signal },
  );
  window.addEventListener('resize', close, { signal });
  document.addEventListener('scroll', close, { capture: true, signal });

  const handle: DatePickerHandle = {
    close,
    destroy() {
      listeners.abort();
      popup.remove();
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
