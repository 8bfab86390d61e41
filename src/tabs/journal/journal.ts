/**
 * The Journal tab view: writes the hora rows into the host and wires note
 * filing (Enter, blur, dictation), deletion and topics through listeners
 * bound once per host. A note being typed, its caret and the scroll position
 * are carried across each redraw in DOM-side state keyed by the host; the
 * notes themselves live only in the frame's store.
 */
import { isoDate } from '../../engine';
import { isBlank } from '../../lib/blank';
import { patchParts } from '../../dom/patch';
import { splitTopicKey } from '../../format/topicKey';
import { journalParts, type JournalOptions } from './journalMarkup';
import { overLimitMessage } from './noteLength';

/** The part of the platform's speech recogniser that dictation uses. */
interface Recogniser {
  lang: string;
  interimResults: boolean;
  continuous: boolean;
  onresult: ((e: { results: ArrayLike<ArrayLike<{ transcript: string }>> }) => void) | null;
  onerror: ((e: unknown) => void) | null;
  onend: ((e: unknown) => void) | null;
  start(): void;
  stop(): void;
}
type RecogniserClass = new () => Recogniser;

interface Dictation {
  readonly rec: Recogniser;
  readonly slot: string;
  readonly prefix: string;
}

interface HostState {
  opts: JournalOptions;
  /** True while the host's content is being replaced: boxes losing focus to it file nothing. */
  replacing: boolean;
  dictation: Dictation | null;
  /** The day and current row of the last draw; a change scrolls the current row into view. */
  viewKey: string | null;
  /** The ids of the long notes the user asked to see whole. */
  whole: Set<string>;
  /** The horas whose box holds more than a note may, as last told. */
  over: Set<string>;
  /** Where the focus goes once a deleted note's button has left the page. */
  afterDelete: { next: string | null; slot: string } | null;
  /** Stops keeping the current row centred; null when nothing keeps it. */
  release: (() => void) | null;
}

const hosts = new WeakMap<HTMLElement, HostState>();

const MAX_BOX_PX = 180;

function recogniserClass(): RecogniserClass | null {
  if (typeof window === 'undefined') return null;
  const w = window as unknown as { SpeechRecognition?: RecogniserClass; webkitSpeechRecognition?: RecogniserClass };
  return w.SpeechRecognition ?? w.webkitSpeechRecognition ?? null;
}

/** Whether the page offers speech recognition (standard or prefixed). */
export function canDictate(): boolean {
  return recogniserClass() !== null;
}

function grow(box: HTMLTextAreaElement): void {
  box.style.height = 'auto';
  box.style.height = `${Math.min(box.scrollHeight, MAX_BOX_PX)}px`;
}

function boxOf(host: HTMLElement, slot: string): HTMLTextAreaElement | null {
  return host.querySelector<HTMLTextAreaElement>(`textarea[data-write="${CSS.escape(slot)}"]`);
}

function micOf(host: HTMLElement, slot: string): HTMLElement | null {
  return host.querySelector<HTMLElement>(`[data-mic="${CSS.escape(slot)}"]`);
}

/** Tells a message in the tab's live region; the same message again is told again. */
function announce(host: HTMLElement, message: string): void {
  const said = host.querySelector<HTMLElement>('[data-said]');
  if (said) said.textContent = said.textContent === message ? `${message}\u00a0` : message;
}

/**
 * Says under the box when its text is longer than a note may be, and tells
 * it aloud when the box goes over; answers whether it is.
 */
function judge(host: HTMLElement, st: HostState, box: HTMLTextAreaElement): boolean {
  const slot = box.dataset.write ?? '';
  const message = overLimitMessage(box.value.trim().length);
  const note = host.querySelector<HTMLElement>(`[data-over="${CSS.escape(slot)}"]`);
  if (note) {
    note.textContent = message ?? '';
    note.hidden = message === null;
  }
  if (message) box.setAttribute('aria-invalid', 'true');
  else box.removeAttribute('aria-invalid');
  if (message && !st.over.has(slot)) announce(host, message);
  if (message) st.over.add(slot);
  else st.over.delete(slot);
  return message !== null;
}

/**
 * Empties the box and answers its trimmed text to be filed, unless it is
 * blank (white space and invisible characters alone). A text longer than a
 * note may be stays in the box, unfiled, and that is told aloud.
 */
function takeText(host: HTMLElement, box: HTMLTextAreaElement): { slot: number; text: string } | null {
  const text = box.value.trim();
  const over = overLimitMessage(text.length);
  if (over) {
    announce(host, over);
    return null;
  }
  box.value = '';
  box.style.height = '';
  if (isBlank(text)) return null;
  return { slot: Number(box.dataset.write), text };
}

function file(host: HTMLElement, st: HostState, box: HTMLTextAreaElement): void {
  const note = takeText(host, box);
  if (note) st.opts.onAdd?.(note);
}

function startDictation(host: HTMLElement, st: HostState, slot: string, btn: HTMLElement): void {
  const Rec = recogniserClass();
  const box = boxOf(host, slot);
  if (!Rec || !box) return;
  const rec = new Rec();
  rec.lang = document.documentElement.lang || 'en-IN';
  rec.interimResults = true;
  rec.continuous = true;
  const dictation: Dictation = { rec, slot, prefix: box.value };
  const mine = () => st.dictation === dictation;
  const forget = () => {
    st.dictation = null;
    micOf(host, slot)?.classList.remove('is-live');
  };
  rec.onresult = (e) => {
    if (!mine()) return;
    const heard = Array.from(e.results, (r) => r[0]?.transcript ?? '').join('');
    const target = boxOf(host, slot);
    if (!target) return;
    target.value = dictation.prefix ? `${dictation.prefix} ${heard}` : heard;
    grow(target);
    judge(host, st, target);
  };
  rec.onerror = () => {
    if (mine()) forget();
  };
  rec.onend = () => {
    if (!mine()) return;
    forget();
    const target = boxOf(host, slot);
    if (target) file(host, st, target);
  };
  st.dictation = dictation;
  btn.classList.add('is-live');
  try {
    rec.start();
  } catch {
    forget();
  }
}

function bind(host: HTMLElement, st: HostState): void {
  host.addEventListener('keydown', (e) => {
    const box = e.target;
    if (!(box instanceof HTMLTextAreaElement) || !box.matches('.jr-input')) return;
    if (e.key !== 'Enter' || e.shiftKey || e.isComposing) return;
    e.preventDefault();
    file(host, st, box);
  });
  host.addEventListener('input', (e) => {
    const box = e.target;
    if (!(box instanceof HTMLTextAreaElement) || !box.matches('.jr-input')) return;
    grow(box);
    judge(host, st, box);
  });
  // A microphone does not take the focus: the note typed so far stays in its
  // box (unfiled) and becomes the start of the dictated text.
  host.addEventListener('mousedown', (e) => {
    if (e.target instanceof Element && e.target.closest('[data-mic]')) e.preventDefault();
  });
  host.addEventListener('focusout', (e) => {
    const box = e.target;
    if (st.replacing || !(box instanceof HTMLTextAreaElement) || !box.matches('.jr-input')) return;
    // A box being dictated into is filed when its dictation ends, not twice.
    if (st.dictation && st.dictation.slot === box.dataset.write) return;
    const note = takeText(host, box);
    // Filed after the focus has moved on, so the redraw it causes keeps the box
    // the user went to.
    if (note) setTimeout(() => st.opts.onAdd?.(note), 0);
  });
  host.addEventListener('click', (e) => {
    const target = e.target instanceof Element ? e.target : null;
    if (!target) return;
    const del = target.closest<HTMLElement>('[data-del]');
    if (del && host.contains(del)) {
      st.afterDelete = afterDeleting(del);
      st.opts.onDelete?.(del.dataset.del ?? '');
      return;
    }
    const more = target.closest<HTMLElement>('[data-more]');
    if (more && host.contains(more)) {
      const id = more.dataset.more ?? '';
      if (!st.whole.delete(id)) st.whole.add(id);
      renderJournal(host, st.opts);
      return;
    }
    const mic = target.closest<HTMLElement>('[data-mic]');
    if (mic && host.contains(mic)) {
      if (st.dictation) {
        st.dictation.rec.stop();
        mic.classList.remove('is-live');
      } else {
        startDictation(host, st, mic.dataset.mic ?? '', mic);
      }
      return;
    }
    const topic = target.closest<HTMLElement>('[data-learn]');
    const key = topic && host.contains(topic) ? splitTopicKey(topic.dataset.learn) : null;
    if (key) st.opts.onLearn?.(key[0], key[1]);
  });
}

/** The next note of a deleted note's row, and the row, for the focus to go to. */
function afterDeleting(del: HTMLElement): HostState['afterDelete'] {
  const slot = del.closest<HTMLElement>('.jr')?.dataset.slot;
  if (slot === undefined) return null;
  const next = del.closest('.jr-entry')?.nextElementSibling;
  return { next: next instanceof HTMLElement && next.matches('.jr-entry') ? (next.dataset.entry ?? null) : null, slot };
}

/**
 * After a delete, a focus that fell to the page with the note's button goes
 * to the row's next note's delete button, else to the row's box.
 */
function refocus(host: HTMLElement, st: HostState): void {
  const to = st.afterDelete;
  if (!to) return;
  st.afterDelete = null;
  const active = document.activeElement;
  if (active && active !== document.body && active.isConnected) return;
  const next = to.next ? host.querySelector<HTMLElement>(`[data-del="${CSS.escape(to.next)}"]`) : null;
  (next ?? boxOf(host, to.slot))?.focus();
}

/**
 * The host's scroll offset that puts row in the middle of its view. Computed
 * rather than scrollIntoView, which would also scroll the clipped frame around
 * the pane.
 */
function centredScrollTop(host: HTMLElement, row: HTMLElement): number {
  const h = host.getBoundingClientRect();
  const r = row.getBoundingClientRect();
  // A row taller than the view shows its end, where the box to write in is.
  const spare = host.clientHeight - r.height;
  return Math.max(0, host.scrollTop + (r.top - h.top) - (spare > 0 ? spare / 2 : spare));
}

/** What ends keeping the row centred: the user scrolling, pointing, typing or moving the focus. */
const USER_MOVES = ['wheel', 'touchstart', 'pointerdown', 'keydown', 'focusin'] as const;
/** The longest the row is kept centred after a draw, in ms. */
const HOLD_MS = 3000;

/**
 * Centres row in the host, and again whenever the list's height changes
 * until the user moves: notes out of view are not laid out
 * (`content-visibility`) and count at a placeholder height until scrolling
 * brings them near, which moves the row off the centre that was worked out.
 */
function holdCentred(host: HTMLElement, st: HostState, row: HTMLElement | null): void {
  st.release?.();
  // null until the row is first centred: no scroll before it is the user's
  let set: number | null = null;
  const centre = () => {
    if (row && !row.isConnected) return release();
    if (host.clientHeight === 0) return;
    host.scrollTop = row ? centredScrollTop(host, row) : 0;
    set = host.scrollTop;
  };
  // A scroll to elsewhere than the offset set here is the user's (a scroll bar dragged).
  const scrolled = () => {
    if (set !== null && Math.abs(host.scrollTop - set) > 1) release();
  };
  const list = host.querySelector('.jr-list');
  const watch = row && list && typeof ResizeObserver === 'function' ? new ResizeObserver(centre) : null;
  const timer = setTimeout(() => release(), HOLD_MS);
  function release(): void {
    watch?.disconnect();
    clearTimeout(timer);
    for (const type of USER_MOVES) host.removeEventListener(type, release, true);
    host.removeEventListener('scroll', scrolled);
    if (st.release === release) st.release = null;
  }
  st.release = release;
  if (!watch || !list) {
    centre();
    return release();
  }
  // The observer's first report, after the frame's layout and before its paint, centres the row:
  // centring here would lay the page out once more, in the middle of the draw.
  for (const type of USER_MOVES) host.addEventListener(type, release, true);
  host.addEventListener('scroll', scrolled);
  watch.observe(list);
}

/**
 * Draws the Journal tab into host (the frame's `#pane-journal`) and wires it
 * to the callbacks of the options. The current hora is scrolled to the middle
 * when the day or the current hora changes.
 */
export function renderJournal(host: HTMLElement, opts: JournalOptions): void {
  let st = hosts.get(host);
  if (!st) {
    st = { opts, replacing: false, dictation: null, viewKey: null, whole: new Set(), over: new Set(), afterDelete: null, release: null };
    hosts.set(host, st);
    bind(host, st);
  }
  st.opts = opts;
  st.replacing = true;
  try {
    const { layout, parts } = journalParts(opts, canDictate(), st.whole);
    patchParts(host, layout, parts);
  } finally {
    st.replacing = false;
  }
  // A box holding a draft keeps the height it grew to.
  for (const box of host.querySelectorAll<HTMLTextAreaElement>('textarea.jr-input')) {
    if (!box.value) {
      st.over.delete(box.dataset.write ?? '');
      continue;
    }
    grow(box);
    judge(host, st, box);
  }
  if (st.dictation) micOf(host, st.dictation.slot)?.classList.add('is-live');
  refocus(host, st);

  const current = host.querySelector<HTMLElement>('.jr.is-now');
  const key = `${isoDate(opts.date)}|${current?.dataset.slot ?? ''}`;
  if (key !== st.viewKey) {
    st.viewKey = key;
    holdCentred(host, st, current);
  }
}
