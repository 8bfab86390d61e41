/**
 * The picker's full list as a listbox that draws only the rows in view: a
 * store of thousands of profiles opens as fast as one of ten. The list keeps
 * its height, so the scroll bar tells where the reader is; the rows near the
 * view are drawn at their places, and the row holding the focus is always
 * drawn, so a scroll never takes the focus away. One tab stop: the arrows,
 * Home, End and the page keys move through it, typed letters find a name, and
 * Enter or Space picks (the row is a button).
 */
import { html, type SafeHtml } from '../format/html';
import { patch } from '../dom/patch';

/** A row's height plus the gap to the next, in px: the stylesheet's `.pf-all` rows are laid out by it. */
export const ROW_PITCH_PX = 50;
/** Rows drawn beyond each edge of the view, so that a short scroll shows drawn rows. */
const OVERSCAN = 8;
/** Typed letters within this time (ms) make one search. */
const TYPE_AHEAD_MS = 700;

/** One row as the listbox needs it: its markup, and the name that type-ahead reads. */
export interface ListboxRows {
  count: number;
  /** the markup of row i, drawn as the listbox's option i */
  row: (i: number, focused: boolean) => SafeHtml;
  name: (i: number) => string;
  /** the row first focused: the chosen profile's, else the first */
  start: number;
}

/** The rows [from, to) to draw for a view of the list: those in it, with a margin, within the list. */
export function rowWindow(view: { top: number; height: number }, count: number, pitch = ROW_PITCH_PX): { from: number; to: number } {
  const from = Math.max(0, Math.floor(view.top / pitch) - OVERSCAN);
  const to = Math.min(count, Math.ceil((view.top + Math.max(0, view.height)) / pitch) + OVERSCAN);
  return { from: Math.min(from, to), to };
}

/**
 * The row a typed search lands on: the first, from `from` on and round to
 * the start, whose name begins with the typed text (case and accents of the
 * first letters aside); null when none does.
 */
export function typeAheadRow(typed: string, from: number, count: number, name: (i: number) => string): number | null {
  const want = fold(typed);
  if (!want) return null;
  for (let k = 0; k < count; k++) {
    const i = (from + k) % count;
    if (fold(name(i)).startsWith(want)) return i;
  }
  return null;
}

const fold = (s: string): string => s.normalize('NFD').replace(/\p{M}/gu, '').toLocaleLowerCase().trimStart();

interface State {
  rows: ListboxRows;
  focus: number;
  typed: string;
  typedAt: number;
  drawn: string;
}

const states = new WeakMap<HTMLElement, State>();
/** Scrollers already listened to. */
const scrollers = new WeakSet<HTMLElement>();

/** The listbox's markup, empty and as tall as its rows: `drawListbox` fills it. */
export function listboxHtml(label: string, count: number): SafeHtml {
  return html`<div class="pf-group pf-all" role="listbox" aria-label="${label}" data-pf-all style="--rows:${count}"></div>`;
}

/** The view of the scroller over the listbox: its top and height in the listbox's own px. */
function viewOf(box: HTMLElement, scroller: HTMLElement): { top: number; height: number } {
  const top = box.getBoundingClientRect().top - scroller.getBoundingClientRect().top;
  return { top: -top, height: scroller.clientHeight };
}

/** Draws the rows in view (and the focused one) into the listbox. */
function draw(box: HTMLElement, st: State): void {
  const scroller = box.closest<HTMLElement>('.pf-scroll') ?? box;
  const { from, to } = rowWindow(viewOf(box, scroller), st.rows.count);
  const at = new Set<number>();
  for (let i = from; i < to; i++) at.add(i);
  if (st.focus >= 0 && st.focus < st.rows.count) at.add(st.focus);
  const order = [...at].sort((a, b) => a - b);
  const key = `${order[0]}-${order.at(-1)}-${order.length}-${st.focus}`;
  if (key === st.drawn) return;
  st.drawn = key;
  patch(box, html`${order.map((i) => st.rows.row(i, i === st.focus))}`);
}

/** The focused row's element, when drawn. */
function rowEl(box: HTMLElement, i: number): HTMLElement | null {
  return box.querySelector<HTMLElement>(`[aria-posinset="${i + 1}"]`);
}

/** Scrolls the least that shows row i whole in the scroller. */
function reveal(box: HTMLElement, i: number, centre = false): void {
  const scroller = box.closest<HTMLElement>('.pf-scroll');
  if (!scroller) return;
  const view = viewOf(box, scroller);
  const top = i * ROW_PITCH_PX;
  const bottom = top + ROW_PITCH_PX;
  if (centre && (top < view.top || bottom > view.top + view.height)) {
    scroller.scrollTop += top - view.top - (view.height - ROW_PITCH_PX) / 2;
  } else if (top < view.top) scroller.scrollTop -= view.top - top;
  else if (bottom > view.top + view.height) scroller.scrollTop += bottom - (view.top + view.height);
}

/** Moves the focus to row i (within the list): shown, drawn and focused. */
function focusRow(box: HTMLElement, st: State, i: number): void {
  st.focus = Math.max(0, Math.min(st.rows.count - 1, i));
  reveal(box, st.focus);
  draw(box, st);
  rowEl(box, st.focus)?.focus({ preventScroll: true });
}

function onKey(box: HTMLElement, e: KeyboardEvent): void {
  const st = states.get(box);
  if (!st || !st.rows.count || e.altKey || e.ctrlKey || e.metaKey) return;
  const page = Math.max(1, Math.floor((box.closest('.pf-scroll')?.clientHeight ?? 0) / ROW_PITCH_PX) - 1);
  const moves: Record<string, number> = {
    ArrowDown: st.focus + 1,
    ArrowUp: st.focus - 1,
    Home: 0,
    End: st.rows.count - 1,
    PageDown: st.focus + page,
    PageUp: st.focus - page,
  };
  if (e.key in moves) {
    e.preventDefault();
    // a move ends a typed search
    st.typed = '';
    focusRow(box, st, moves[e.key]);
    return;
  }
  // Enter and Space pick as any button does; a blank inside a typed name is part of the search.
  const typing = e.timeStamp - st.typedAt < TYPE_AHEAD_MS && st.typed !== '';
  if (e.key === ' ' && !typing) return;
  if (e.key.length !== 1 && !/^\p{L}$/u.test(e.key)) return;
  e.preventDefault();
  st.typed = typing ? st.typed + e.key : e.key;
  st.typedAt = e.timeStamp;
  // One letter pressed again and again walks the names it begins; a longer
  // search may stay on the focused row, a new one starts after it.
  const same = [...st.typed].every((c) => c === st.typed[0]);
  const want = same ? st.typed[0] : st.typed;
  const from = same ? st.focus + 1 : st.focus;
  const hit = typeAheadRow(want, from % st.rows.count, st.rows.count, st.rows.name);
  if (hit !== null) focusRow(box, st, hit);
}

/**
 * Fills a listbox drawn by `listboxHtml` with the rows in view, and keeps it
 * so as its scroller scrolls. A redraw with other rows keeps the focused
 * row where it can (by position).
 */
export function drawListbox(box: HTMLElement, rows: ListboxRows): void {
  let st = states.get(box);
  if (!st) {
    st = { rows, focus: rows.start, typed: '', typedAt: -Infinity, drawn: '' };
    states.set(box, st);
    box.addEventListener('keydown', (e) => onKey(box, e));
    // a row clicked or reached by Tab becomes the one the keys move from
    box.addEventListener('focusin', (e) => {
      const s = states.get(box);
      const pos = e.target instanceof Element ? Number(e.target.getAttribute('aria-posinset')) : NaN;
      if (!s || !Number.isInteger(pos) || pos - 1 === s.focus) return;
      s.focus = pos - 1;
      s.drawn = '';
      draw(box, s);
    });
  } else {
    st.rows = rows;
    st.drawn = '';
    if (st.focus >= rows.count) st.focus = rows.start;
  }
  const scroller = box.closest<HTMLElement>('.pf-scroll');
  if (scroller && !scrollers.has(scroller)) {
    scrollers.add(scroller);
    scroller.addEventListener(
      'scroll',
      () => {
        const lb = scroller.querySelector<HTMLElement>('[data-pf-all]');
        const s = lb && states.get(lb);
        if (lb && s) draw(lb, s);
      },
      { passive: true },
    );
  }
  draw(box, st);
}

/** Puts the focus back on the chosen row (drawn, shown near the middle), as on opening. */
export function revealStart(box: HTMLElement): HTMLElement | null {
  const st = states.get(box);
  if (!st || !st.rows.count) return null;
  st.focus = st.rows.start;
  reveal(box, st.focus, true);
  st.drawn = '';
  draw(box, st);
  return rowEl(box, st.focus);
}
