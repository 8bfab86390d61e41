/**
 * What the desktop program finds that the page must tell the user: whether
 * the folder that holds the page's storage can take writes (a full disk, a
 * home that cannot be written), what its start-up check of the stored data
 * moved aside, and whether a tray is running. The web view stores without
 * telling the page when the disk refuses, so the page asks the program at
 * start, after its own writes, while writes are refused, and whenever the
 * program says something changed; a refusal is handed to the storage layer,
 * which then keeps every change pending and shows its notice. The program is
 * told what the page holds, so that a Quit can say what it would lose; once
 * writes are taken again, the page stores what it held and says so only when
 * the program finds it on the disk. The web view takes a write without a word
 * when its disk cannot keep it, so what the page holds is, while refused,
 * also every record whose text is not on the disk.
 */
import { html } from '../format/html';
import { noticeElement } from '../dom/notice';
import { patch } from '../dom/patch';
import { afterWrites, heldRecords, markUnread, recordKeys, refuseWrites, writtenKeys } from '../storage/backing';
import { pageStorage } from '../storage/pageStorage';
import { writesSettled } from '../storage/storage';

export interface HostState {
  writes: 'full' | 'unavailable' | null;
  reason: string | null;
  folder: string | null;
  note: string | null;
  /** Why the program could not read the stored data at start; null when it could. */
  unread: string | null;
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
/** While held changes are on their way to the disk, the page asks the program this often whether they are there. */
export const ON_DISK_POLL_MS = 200;
/** How long the page waits for them before it tries again with the next question. */
export const ON_DISK_LIMIT_MS = 30_000;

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
    unread: text(r.unread),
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
  if (s.unread) lines.push(s.unread);
  if (s.note) lines.push(s.note);
  if (s.tray) lines.push(s.tray);
  return lines;
}

const NOTICE_ID = 'host-notice';

/**
 * Shows the lines in the page's host notice (made once, before the status bar); hides it when there are none.
 * @param quit when given, the notice offers "Quit KORVAN" (where nothing else can end the program) and cannot be dismissed
 */
export function showHostNotice(doc: Document, lines: readonly string[], quit: (() => void) | null = null): void {
  const existing = doc.getElementById(NOTICE_ID);
  if (lines.length === 0) {
    if (existing) existing.hidden = true;
    return;
  }
  const shown = `${quit ? 'quit:' : ''}${lines.join('\n')}`;
  quitOf.set(doc, quit);
  const el = noticeElement(doc, NOTICE_ID, 'save-notice host-notice', (e) => {
    const button = e.target instanceof Element ? e.target.closest<HTMLElement>('[data-notice]') : null;
    if (button?.dataset.notice === 'quit') quitOf.get(doc)?.();
    if (button?.dataset.notice === 'dismiss') {
      el.hidden = true;
      el.dataset.dismissed = el.dataset.shown ?? '';
    }
  });
  // Dismissed lines stay away until what they say changes.
  if (el.dataset.shown === shown && el.dataset.dismissed === shown) return;
  el.dataset.shown = shown;
  const action = quit
    ? html`<button class="btn save-notice-retry" type="button" data-notice="quit">Quit KORVAN</button>`
    : html`<button class="icon-btn save-notice-close" type="button" data-notice="dismiss" title="Dismiss" aria-label="Dismiss">✕</button>`;
  patch(el, html`${lines.map((line) => html`<p class="save-notice-text">${line}</p>`)}${action}`);
  el.hidden = false;
}

const quitOf = new WeakMap<Document, (() => void) | null>();

/** Asks the program to quit, as its tray menu's Quit does (it says first what a quit would lose). */
export function quitProgram(): void {
  void import('../bridge/core')
    .then(({ invoke }) => invoke('quit_program'))
    .catch((err: unknown) => console.warn('korvan: the program could not be asked to quit', err));
}

/** How the watcher reaches the program and the page's storage; tests pass their own. */
export interface HostLink {
  ask(): Promise<unknown>;
  onChanged(handler: () => void): Promise<unknown>;
  /** Tells the program how many records this page holds unsaved. */
  hold(records: number): Promise<unknown>;
  /** Whether the program finds `value` under `key` on the disk. */
  onDisk(key: string, value: string): Promise<unknown>;
  storage(): Storage | null;
}

const label = (): string => globalThis.window?.__KORVAN__?.label ?? 'main';

const LINK: HostLink = {
  ask: async () => (await import('../bridge/core')).invoke('host_state'),
  onChanged: async (handler) => (await import('../bridge/event')).listen(HOST_STATE_EVENT, handler),
  hold: async (records) => (await import('../bridge/core')).invoke('hold_changes', { window: label(), records }),
  onDisk: async (key, value) => (await import('../bridge/core')).invoke('stored_on_disk', { key, value }),
  storage: pageStorage,
};

const pause = (ms: number): Promise<void> => new Promise((ok) => setTimeout(ok, ms));

const onDisk = async (link: HostLink, key: string, text: string): Promise<boolean> =>
  (await link.onDisk(key, text).catch(() => false)) === true;

/**
 * The keys whose text in the page's storage holds this page's changes and is
 * not on the disk: its logs, and the records they were folded into (by
 * whichever window writes them).
 */
async function notOnDisk(link: HostLink): Promise<string[]> {
  const store = link.storage();
  const out: string[] = [];
  for (const key of store ? recordKeys() : []) {
    const text = store?.getItem(key) ?? null;
    if (text !== null && !(await onDisk(link, key, text))) out.push(key);
  }
  return out;
}

/**
 * Writes a key's text again when the disk does not have it: the same JSON
 * with a trailing blank put on or taken off, as the web view passes on only a
 * changed value. Only a key this page writes (the writer's record, its own
 * log), and only when the text is still the one found missing: a fold made
 * meanwhile is never put back.
 */
async function storeAgain(link: HostLink, key: string): Promise<void> {
  const store = link.storage();
  const text = store?.getItem(key) ?? null;
  if (!store || text === null || !writtenKeys().includes(key) || (await onDisk(link, key, text))) return;
  if (store.getItem(key) === text) store.setItem(key, text.endsWith(' ') ? text.trimEnd() : `${text} `);
}

/** Stores again what the disk lacks and waits (at most ON_DISK_LIMIT_MS) until it has every record; answers whether it does. */
async function settleOnDisk(link: HostLink): Promise<boolean> {
  await writesSettled();
  try {
    for (const key of await notOnDisk(link)) await storeAgain(link, key);
  } catch {
    return false;
  }
  for (let waited = 0; waited < ON_DISK_LIMIT_MS; waited += ON_DISK_POLL_MS) {
    if (heldRecords() > 0) return false;
    if ((await notOnDisk(link)).length === 0) return true;
    await pause(ON_DISK_POLL_MS);
  }
  return false;
}

/**
 * Keeps the page's storage and its notice (`show`) in step with the program:
 * asks at once, after the page's writes, every REFUSED_POLL_MS while writes
 * are refused, and on the program's event. A failed question changes nothing.
 * When writes are taken again after a refusal, everything held is stored at
 * once, and the notice changes only once the program finds it on the disk;
 * until then the program counts it as held.
 */
export function watchHostState(show: (lines: string[], state: HostState) => void, link: HostLink = LINK): void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let asking = false;
  let again = false;
  let told = 0;
  /** Writes were refused, or what was held is not yet known to be on the disk. */
  let unsure = false;
  const tell = (records: number): void => {
    if (records === told) return;
    told = records;
    void link.hold(records).catch(() => {});
  };
  const ask = async (): Promise<void> => {
    clearTimeout(timer);
    if (asking) {
      again = true;
      return;
    }
    asking = true;
    again = false;
    try {
      const state = parseHostState(await link.ask());
      if (!state) return;
      // Before writes are let through: what was read is not what is stored.
      if (state.unread) markUnread();
      refuseWrites(state.writes);
      if (state.writes) {
        unsure = true;
        tell(heldRecords() + (await notOnDisk(link)).length);
      } else if (unsure) {
        // Stored again at once (refuseWrites retried every record); the program counts it held until it is on the disk.
        tell(Math.max(told, 1));
        if (!(await settleOnDisk(link))) {
          tell(Math.max(told, heldRecords(), 1));
          timer = setTimeout(() => void ask(), REFUSED_POLL_MS);
          return;
        }
        unsure = false;
        tell(0);
      } else tell(heldRecords());
      show(hostNoticeLines(state), state);
      if (state.writes) timer = setTimeout(() => void ask(), REFUSED_POLL_MS);
    } catch {
      // the program could not be asked: what was known stays
    } finally {
      asking = false;
      if (again) void ask();
    }
  };
  const later = (): void => {
    clearTimeout(timer);
    timer = setTimeout(() => void ask(), AFTER_WRITE_MS);
  };
  afterWrites(() => {
    // A change held here is told at once: a Quit that comes before the next question must ask.
    if (heldRecords() > told) tell(heldRecords());
    later();
  });
  void link.onChanged(() => void ask()).catch(() => {});
  void ask();
}
