/**
 * What the desktop program finds that the page must tell the user: whether
 * the folder that holds the page's storage can take writes (a full disk, a
 * home that cannot be written), what its start-up check of the stored data
 * moved aside, and whether a tray is running. The web view stores without
 * telling the page when the disk refuses, so the page asks the program at
 * start, after its own writes, while writes are refused, and whenever the
 * program says something changed; a refusal is handed to the storage layer,
 * which then keeps every change pending and shows its notice.
 */
import { html } from '../format/html';
import { noticeElement } from '../format/notice';
import { patch } from '../format/patch';
import { afterWrites, refuseWrites } from '../storage/backing';

export interface HostState {
  writes: 'full' | 'unavailable' | null;
  reason: string | null;
  folder: string | null;
  note: string | null;
  tray: string | null;
  /** Where start at login is written and recorded. */
  autostartEntry: string | null;
  autostartRecord: string | null;
}

/** Longest text taken from the program's answer. */
const TEXT_LIMIT = 2000;
/** After a write, the page asks once this long after the last one. */
export const AFTER_WRITE_MS = 300;
/** While writes are refused, the page asks again this often. */
export const REFUSED_POLL_MS = 5000;
/** The program tells every window with this event that its state changed. */
export const HOST_STATE_EVENT = 'host:state';

const text = (v: unknown): string | null => (typeof v === 'string' && v !== '' ? v.slice(0, TEXT_LIMIT) : null);

/** The program's answer, checked; null when it is not one. */
export function parseHostState(v: unknown): HostState | null {
  if (v === null || typeof v !== 'object' || Array.isArray(v)) return null;
  const r = v as Record<string, unknown>;
  const writes = r.writes === 'full' || r.writes === 'unavailable' ? r.writes : null;
  return {
    writes,
    reason: text(r.reason),
    folder: text(r.folder),
    note: text(r.note),
    tray: text(r.tray),
    autostartEntry: text(r.autostart_entry),
    autostartRecord: text(r.autostart_record),
  };
}

/** The sentences the notice shows for a state, most pressing first. */
export function hostNoticeLines(s: HostState): string[] {
  const where = s.folder ?? 'the data folder';
  const why = s.reason ? ` (${s.reason})` : '';
  const lines: string[] = [];
  if (s.writes === 'unavailable')
    lines.push(
      `Nothing you change will be kept: KORVAN cannot write to ${where}${why}. Your changes stay in this window only, until it closes.`,
    );
  if (s.writes === 'full')
    lines.push(
      `The disk that holds ${where} is full${why}. Your changes stay in this window and are saved as soon as there is room; keep KORVAN running until then.`,
    );
  if (s.note) lines.push(s.note);
  if (s.tray) lines.push(s.tray);
  return lines;
}

const NOTICE_ID = 'host-notice';

/** Shows the lines in the page's host notice (made once, before the status bar); hides it when there are none. */
export function showHostNotice(doc: Document, lines: readonly string[]): void {
  const existing = doc.getElementById(NOTICE_ID);
  if (lines.length === 0) {
    if (existing) existing.hidden = true;
    return;
  }
  const shown = lines.join('\n');
  const el = noticeElement(doc, NOTICE_ID, 'save-notice host-notice', (e) => {
    if (e.target instanceof Element && e.target.closest('[data-notice="dismiss"]')) {
      el.hidden = true;
      el.dataset.dismissed = el.dataset.shown ?? '';
    }
  });
  // Dismissed lines stay away until what they say changes.
  if (el.dataset.shown === shown && el.dataset.dismissed === shown) return;
  el.dataset.shown = shown;
  patch(
    el,
    html`${lines.map((line) => html`<p class="save-notice-text">${line}</p>`)}<button class="icon-btn save-notice-close" type="button" data-notice="dismiss" title="Dismiss" aria-label="Dismiss">✕</button>`,
  );
  el.hidden = false;
}

/** How the watcher reaches the program; tests pass their own. */
export interface HostLink {
  ask(): Promise<unknown>;
  onChanged(handler: () => void): Promise<unknown>;
}

const LINK: HostLink = {
  ask: async () => (await import('../bridge/core')).invoke('host_state'),
  onChanged: async (handler) => (await import('../bridge/event')).listen(HOST_STATE_EVENT, handler),
};

/**
 * Keeps the page's storage and its notice (`show`) in step with the program:
 * asks at once, after the page's writes, every REFUSED_POLL_MS while writes
 * are refused, and on the program's event. A failed question changes nothing.
 */
export function watchHostState(show: (lines: string[], state: HostState) => void, link: HostLink = LINK): void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let asking = false;
  const ask = async (): Promise<void> => {
    clearTimeout(timer);
    if (asking) return;
    asking = true;
    try {
      const state = parseHostState(await link.ask());
      if (!state) return;
      refuseWrites(state.writes);
      show(hostNoticeLines(state), state);
      if (state.writes) timer = setTimeout(() => void ask(), REFUSED_POLL_MS);
    } catch {
      // the program could not be asked: what was known stays
    } finally {
      asking = false;
    }
  };
  const later = (): void => {
    clearTimeout(timer);
    timer = setTimeout(() => void ask(), AFTER_WRITE_MS);
  };
  afterWrites(later);
  void link.onChanged(() => void ask()).catch(() => {});
  void ask();
}
