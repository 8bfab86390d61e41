/**
 * The profile picker: the list of profiles with the recently used ones first,
 * shown in an in-page drawer in a browser and in the "profiles" window on the
 * desktop, which answers with named events to every window.
 */
import { RASHIS } from '../engine';
import { MONTH_NAMES } from '../format/format';
import { openLayer, type Layer } from '../dom/focusTrap';
import { patch } from '../dom/patch';
import { html, type SafeHtml } from '../format/html';
import { listField } from '../lib/records';
import { dismissOnOutsideClick } from '../learn/outsideClick';
import { drawListbox, listboxHtml, revealStart, type ListboxRows } from './pickerRows';
import type { Profile } from './profiles';

/** How many recent profiles are listed above the full list. */
export const PICKER_RECENT_SHOWN = 3;

/** Event names between the main windows and the profiles window. */
export const EVENT_LIST = 'profiles:list';
export const EVENT_PICK = 'profiles:pick';
export const EVENT_ADD = 'profiles:add';

/** One row of the picker. */
export interface ProfileListEntry {
  id: string;
  name: string;
  /** "05 Mar 1990 · Tenali", or null without a birth date. */
  birth: string | null;
  /** Sanskrit name of the lagna rashi, or null. */
  lagna: string | null;
}

/** What the picker draws and "profiles:list" carries. */
export interface ProfileList {
  profiles: ProfileListEntry[];
  activeId: string | null;
  /** Ids picked last, newest first; may name profiles deleted since. */
  recent: string[];
}

/** What the picker reports. */
export interface ProfilePickerCallbacks {
  onPick: (id: string) => void;
  onAdd: () => void;
}

/** The record fields the list is built from. */
export interface ProfileListSource {
  profiles: readonly Profile[] | null;
  activeProfile: string | null;
  recent: readonly string[];
}

/** "05 Mar 1990" from a date as entered ("1990-03-05"); "—" when it cannot be read. */
export function birthDateText(date: string): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date.trim());
  const month = m ? Number(m[2]) : 0;
  if (!m || month < 1 || month > 12 || Number(m[3]) < 1 || Number(m[3]) > 31) return '—';
  return `${m[3]} ${MONTH_NAMES[month - 1].slice(0, 3)} ${m[1]}`;
}

/** The picker's list from the settings record's profiles, active id and recent ids. */
export function buildProfileList(source: ProfileListSource): ProfileList {
  const profiles = listField(source.profiles).map((p) => {
    const b = p.birth;
    const birth = b?.date ? `${birthDateText(String(b.date))}${b.place ? ` · ${b.place}` : ''}` : null;
    const lagna = Number.isInteger(p.lagnaSign) ? (RASHIS[p.lagnaSign]?.sa ?? null) : null;
    return { id: String(p.id), name: String(p.name ?? ''), birth, lagna };
  });
  return { profiles, activeId: source.activeProfile ?? null, recent: [...listField(source.recent)] };
}

/** Up to two initials of a name, upper case; "?" when there are none. */
export function profileInitials(name: string): string {
  const words = String(name || '?')
    .split(/\s+/)
    .filter((w) => w !== '');
  const letters = words
    .slice(0, 2)
    .map((w) => Array.from(w)[0] ?? '')
    .join('')
    .toUpperCase();
  return letters || '?';
}

/** Where a row stands in the full list: its place, the list's length, and whether it is the list's one tab stop. */
export interface RowPlace {
  index: number;
  count: number;
  focused: boolean;
}

/**
 * One picker row: badge, name, birth or lagna line, and "now" on the active
 * one; with a place, an option of the full list, laid out at its place.
 */
export function profileRowHtml(p: ProfileListEntry, active: boolean, place?: RowPlace): SafeHtml {
  const sub = p.birth ?? `${p.lagna ?? '—'} lagna · no birth data`;
  const option = place
    ? html` id="pf-opt-${place.index}" role="option" aria-selected="${active ? 'true' : 'false'}" aria-setsize="${place.count}" aria-posinset="${place.index + 1}" tabindex="${place.focused ? '0' : '-1'}" style="--at:${place.index}"`
    : '';
  return html`<button type="button" class="pf-row${active ? ' is-active' : ''}" data-pick="${p.id}"${option}><span class="pf-badge">${profileInitials(p.name)}</span><span class="pf-text"><span class="pf-name" dir="auto">${p.name}</span><span class="pf-sub">${sub}</span></span>${active ? html`<span class="pf-on">now</span>` : ''}</button>`;
}

const ADD_BUTTON = html`<button type="button" class="pf-add" data-add><span class="pf-badge">＋</span><span class="pf-text"><span class="pf-name">Add profile</span><span class="pf-sub">A name, and a birth date, time and place</span></span></button>`;

/**
 * The list's markup: Recent (when any), All profiles, and the add button.
 * The full list is an empty listbox as tall as its rows: `renderProfileList`
 * draws the rows in view into it.
 */
export function profileListHtml(list: ProfileList): SafeHtml {
  const { profiles, activeId } = list;
  if (profiles.length === 0) {
    return html`<div class="pf-empty"><span class="pf-mark">✦</span><p>No profiles yet.</p><p class="hint">The sky is the same for everyone, and the app shows it either way. A profile is what reads it into <em>your</em> houses.</p></div>${ADD_BUTTON}`;
  }
  const byId = new Map(profiles.map((p) => [p.id, p]));
  const recent: ProfileListEntry[] = [];
  for (const id of list.recent ?? []) {
    const p = byId.get(id);
    if (id === activeId || !p || recent.includes(p)) continue;
    recent.push(p);
    if (recent.length >= PICKER_RECENT_SHOWN) break;
  }
  const row = (p: ProfileListEntry) => profileRowHtml(p, p.id === activeId);
  return html`${
    recent.length
      ? html`<div class="pf-sec"><span>Recent</span><span>last used</span></div><div class="pf-group">${recent.map(row)}</div>`
      : ''
  }<div class="pf-sec" id="pf-all-h"><span>All profiles</span><span>${profiles.length}</span></div>${listboxHtml('All profiles', profiles.length)}${ADD_BUTTON}`;
}

/** The full list's rows as the listbox draws them. */
function listRows(list: ProfileList): ListboxRows {
  const { profiles, activeId } = list;
  const chosen = profiles.findIndex((p) => p.id === activeId);
  return {
    count: profiles.length,
    row: (index, focused) => profileRowHtml(profiles[index], profiles[index].id === activeId, { index, count: profiles.length, focused }),
    name: (i) => profiles[i].name,
    start: Math.max(0, chosen),
  };
}

/** Draws the list into a host element (the scroll area): the full list only as far as it is in view. */
export function renderProfileList(host: HTMLElement, list: ProfileList): void {
  patch(host, profileListHtml(list));
  const box = host.querySelector<HTMLElement>('[data-pf-all]');
  if (box) drawListbox(box, listRows(list));
}

/** One click listener on the host: a row reports its id, else the add button reports an add. */
export function bindProfileList(host: HTMLElement, { onPick, onAdd }: ProfilePickerCallbacks): void {
  host.addEventListener('click', (e) => {
    const target = e.target instanceof Element ? e.target : null;
    const row = target?.closest<HTMLElement>('[data-pick]');
    if (row && host.contains(row)) {
      onPick(row.dataset.pick ?? '');
      return;
    }
    const add = target?.closest('[data-add]');
    if (add && host.contains(add)) onAdd();
  });
}

const hasBridge = (): boolean => typeof window !== 'undefined' && window.__KORVAN__ != null;

// Per page: the drawer, the callbacks it reports to, and whether this page showed the profiles window.
let drawer: HTMLElement | null = null;
let kept: ProfilePickerCallbacks | null = null;
let openedWindow = false;
/** The open drawer's focus layer: Escape closes it, and the focus goes back on closing. */
let drawerFocus: Layer | null = null;

function ensureDrawer(): HTMLElement {
  if (drawer) return drawer;
  const el = document.createElement('aside');
  el.className = 'profile-drawer';
  el.setAttribute('aria-label', 'Profiles');
  patch(
    el,
    html`<div class="pf-bar"><span class="pf-title">Profiles</span><button type="button" class="icon-btn" data-pf-close aria-label="Close" title="Close">✕</button></div><div class="pf-scroll"></div>`,
  );
  el.querySelector('[data-pf-close]')?.addEventListener('click', () => closeProfilePicker());
  bindProfileList(el.querySelector<HTMLElement>('.pf-scroll')!, {
    onPick: (id) => {
      kept?.onPick(id);
      closeProfilePicker();
    },
    onAdd: () => {
      kept?.onAdd();
      closeProfilePicker();
    },
  });
  document.body.appendChild(el);
  drawer = el;
  return el;
}

async function openWindow(list: ProfileList): Promise<void> {
  const [{ getCurrentWindow, getWindow }, { invoke }, { emitTo }] = await Promise.all([
    import('../bridge/window'),
    import('../bridge/core'),
    import('../bridge/event'),
  ]);
  const win = await getWindow('profiles');
  if (!win) return;
  const here = getCurrentWindow();
  await invoke('dock_profiles');
  await win.show();
  openedWindow = true;
  await emitTo('profiles', EVENT_LIST, list);
  await here.setFocus();
}

/** Arms the picker's outside-click closer; its page listener is installed on the first opening. */
let armPickerCloser: (() => void) | null = null;

/**
 * Shows the picker: the profiles window on the desktop (the choice comes back
 * as an event, see `listenProfilePicker`), else the drawer reporting to the
 * callbacks. A click elsewhere in this page afterwards hides it.
 */
export function openProfilePicker(list: ProfileList, callbacks: ProfilePickerCallbacks): void {
  armPickerCloser ??= dismissOnOutsideClick({
    isOpen: () => (hasBridge() ? openedWindow : Boolean(drawer?.classList.contains('is-open'))),
    inside: (target) => Boolean(drawer?.contains(target)),
    // a click elsewhere leaves the focus where that click put it
    close: () => closeProfilePicker(false),
  });
  armPickerCloser();
  if (hasBridge()) {
    // A failing step ends the opening there; the drawer is no stand-in on the desktop.
    void openWindow(list).catch(() => {});
    return;
  }
  kept = callbacks;
  const el = ensureDrawer();
  renderProfileList(el.querySelector<HTMLElement>('.pf-scroll')!, list);
  el.classList.add('is-open');
  // the chosen profile's row is brought into view and takes the focus
  const box = el.querySelector<HTMLElement>('[data-pf-all]');
  const chosen = box ? revealStart(box) : null;
  drawerFocus ??= openLayer(el, {
    modal: false,
    onEscape: () => closeProfilePicker(),
    initial: (chosen?.classList.contains('is-active') ? chosen : null) ?? el.querySelector<HTMLElement>('.pf-scroll button'),
  });
}

/**
 * Hides the picker: the drawer, and the profiles window when this page showed it.
 * @param restore give the focus back to where it was when the drawer opened
 */
export function closeProfilePicker(restore = true): void {
  drawerFocus?.release(restore);
  drawerFocus = null;
  drawer?.classList.remove('is-open');
  if (!openedWindow) return;
  openedWindow = false;
  void import('../bridge/window')
    .then(({ getWindow }) => getWindow('profiles'))
    .then((w) => w?.hide())
    .catch(() => {});
}

/** Brings an open picker up to date: the open drawer, or the profiles window (showing or not). */
export function refreshProfilePicker(list: ProfileList): void {
  if (!hasBridge()) {
    if (drawer?.classList.contains('is-open')) renderProfileList(drawer.querySelector<HTMLElement>('.pf-scroll')!, list);
    return;
  }
  void import('../bridge/event').then(({ emitTo }) => emitTo('profiles', EVENT_LIST, list)).catch(() => {});
}

/** The id a "profiles:pick" carries: its text, or the `id` of an object. */
function pickedId(payload: unknown): string | null {
  if (typeof payload === 'string') return payload;
  const id = (payload as { id?: unknown } | null)?.id;
  return typeof id === 'string' ? id : null;
}

/** On the desktop: every "profiles:pick" reaches `onPick` and every "profiles:add" `onAdd`; in a browser nothing. */
export function listenProfilePicker({ onPick, onAdd }: ProfilePickerCallbacks): void {
  if (!hasBridge()) return;
  void import('../bridge/event')
    .then(async ({ listen }) => {
      await listen(EVENT_PICK, (e) => {
        const id = pickedId(e.payload);
        if (id) onPick(id);
      });
      await listen(EVENT_ADD, () => onAdd());
    })
    .catch((err) => console.warn('korvan: profile events unavailable', err));
}

/** The profiles window's shell: a draggable bar and the scroll area. */
export const PROFILES_SHELL = html`<div class="pf-shell qiv4-grid"><header class="pf-bar" data-drag-region><span class="pf-mark">✦</span><span class="pf-title">PROFILES</span><button type="button" class="icon-btn" id="pf-close" aria-label="Close" title="Close">✕</button></header><div class="pf-scroll" id="pf-scroll"></div></div>`;
