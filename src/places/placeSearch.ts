/**
 * The place search widget bound to a text input: built-in cities on every
 * keystroke, and the outside geocoder only when asked (Enter or the footer
 * button), never while the page reports itself offline. The input is a
 * combobox of the hits: Down and Up move through them, Enter picks the one
 * chosen, Escape closes the list.
 */
import { html, type SafeHtml } from '../format/html';
import { listen, patch } from '../dom/patch';
import { isAbort, MAX_QUERY_CHARS, placeLabel, queryTooLong, searchPlaces, type PlaceHit } from './geocoder';
import { formatLatLon, searchCities, type Place } from './places';
import { zoneAt } from './zoneAt';

/** What a bound widget is told. `emptyHint` is shown when nothing matches. */
export interface PlaceSearchOptions {
  input: HTMLInputElement;
  hits: HTMLElement;
  onPick: (place: Place) => void;
  emptyHint?: SafeHtml;
}

type SearchState = 'idle' | 'busy' | 'offline' | 'error' | 'long';

/** What one widget shows; the markup is a function of it and the input's text. */
export interface PlaceSearchView {
  local: Place[];
  remote: PlaceHit[] | null;
  state: SearchState;
  /** The text of the last outside search, trimmed; empty before the first. */
  searched: string;
  /** The hit chosen with the arrow keys, an index into the built-in and then the outside hits; -1 for none. */
  active: number;
  /** False once Escape closed the list, until the text changes or an arrow key opens it. */
  open: boolean;
}

export const NOTE_IDLE = 'Sends what you typed to OpenStreetMap, and nothing else.';
export const NOTE_OFFLINE = 'No connection. The built-in list and typed coordinates still work.';
export const NOTE_ERROR = 'The search did not answer. Try again in a moment.';
export const NOTE_LONG = `Too long to send: the search takes at most ${MAX_QUERY_CHARS} characters. Shorten the text to search.`;
export const HINT_NOTHING_REMOTE =
  'No town or village by that name in OpenStreetMap either. Try another spelling, or enter the coordinates by hand.';

const online = (): boolean => typeof navigator === 'undefined' || navigator.onLine !== false;

/** The id of a widget's list and of its options, from the id of the hits element. */
const listId = (base: string): string => `${base}-list`;
const optionId = (base: string, n: number): string => `${base}-opt-${n}`;

/**
 * One hit as an option of the list; `n` is its place among all the options.
 * The options stay in the Tab order too, so a hit is reached either way.
 */
function optionHtml(base: string, n: number, active: number, data: SafeHtml, name: SafeHtml, sub: string): SafeHtml {
  const on = n === active;
  return html`<button type="button" class="${on ? 'ps-hit is-active' : 'ps-hit'}" role="option" id="${optionId(base, n)}" aria-selected="${
    on ? 'true' : 'false'
  }" ${data}><span class="ps-name" dir="auto">${name}</span><span class="ps-sub">${sub}</span></button>`;
}

/** The hits shown as options: the built-in ones, then the outside ones of the last search when the text is unchanged. */
function shownRemote(view: PlaceSearchView, q: string): PlaceHit[] {
  const unchanged = view.searched !== '' && view.searched.toLowerCase() === q.toLowerCase();
  return unchanged && view.remote ? view.remote : [];
}

/** How many options the list shows for the text. */
export function optionCount(view: PlaceSearchView, typed: string): number {
  const q = typed.trim();
  return q && view.open ? view.local.length + shownRemote(view, q).length : 0;
}

/**
 * The hit list's markup for the widget's state and the input's text; empty
 * text, or a list closed with Escape, draws nothing. The hits are the
 * options of a list box (the outside ones a group of it) whose ids start
 * with `base`; the one chosen with the arrow keys is marked. Every city and
 * service text is escaped.
 * @param emptyHint markup shown when nothing matches
 * @param base the start of the ids: the hits element's own id
 */
export function placeSearchHtml(view: PlaceSearchView, typed: string, emptyHint: SafeHtml | null = null, base = 'ps'): SafeHtml {
  const q = typed.trim();
  if (!q || !view.open) return html``;
  const unchanged = view.searched !== '' && view.searched.toLowerCase() === q.toLowerCase();
  const found = unchanged && view.remote !== null;
  const local = view.local.length;
  const options: SafeHtml[] = view.local.map((c, i) =>
    optionHtml(base, i, view.active, html`data-ps-local="${i}"`, html`${c.name}`, formatLatLon(c.lat, c.lon)),
  );
  const remote = shownRemote(view, q);
  if (remote.length > 0) {
    const from = `${base}-from`;
    const hits = remote.map((h, i) => {
      const where = [h.where, h.countryName].filter((p) => p).join(', ');
      const sub = where ? `${where} · ${formatLatLon(h.lat, h.lon)}` : formatLatLon(h.lat, h.lon);
      return optionHtml(base, local + i, view.active, html`data-ps-remote="${i}"`, html`${h.name} <em>${h.kind}</em>`, sub);
    });
    options.push(
      html`<div class="ps-group" role="group" aria-labelledby="${from}"><div class="ps-from" id="${from}">From OpenStreetMap</div>${hits}</div>`,
    );
  }
  const parts: SafeHtml[] = options.length
    ? [html`<div class="ps-list" role="listbox" id="${listId(base)}" aria-label="Places">${options}</div>`]
    : [];
  if (found && remote.length === 0) parts.push(html`<div class="hint ps-hint">${HINT_NOTHING_REMOTE}</div>`);
  if (view.local.length === 0 && !found && emptyHint) parts.push(html`<div class="hint ps-hint">${emptyHint}</div>`);
  const busy = view.state === 'busy';
  const label = busy ? 'Searching…' : found ? 'Searched every town and village' : 'Search every town and village';
  const note =
    view.state === 'offline' ? NOTE_OFFLINE : view.state === 'error' ? NOTE_ERROR : view.state === 'long' ? NOTE_LONG : NOTE_IDLE;
  parts.push(
    html`<div class="ps-more"><button type="button" class="btn ghost ps-go" data-ps-go${busy || found ? html` disabled` : ''}>${label}</button><span class="ps-note">${note}</span></div>`,
  );
  return html`${parts}`;
}

/** The search state of each bound input: a redraw that binds it again keeps what it shows. */
const widgets = new WeakMap<HTMLInputElement, { view: PlaceSearchView; opts: PlaceSearchOptions; sync: () => void }>();

let unnamed = 0;

/** Scrolls the nearest scrolling ancestor just enough to show el (scrollIntoView would also move the clipped frame). */
function reveal(el: HTMLElement): void {
  for (let box = el.parentElement; box; box = box.parentElement) {
    const overflow = getComputedStyle(box).overflowY;
    if (box.scrollHeight <= box.clientHeight || (overflow !== 'auto' && overflow !== 'scroll')) continue;
    const r = el.getBoundingClientRect();
    const b = box.getBoundingClientRect();
    if (r.top < b.top) box.scrollTop -= b.top - r.top;
    else if (r.bottom > b.bottom) box.scrollTop += r.bottom - b.bottom;
    return;
  }
}

/**
 * Binds the place search to an input and its hit list. A pick empties the
 * list and reaches `onPick`; an outside hit first looks up its zone (null
 * when none is found). Binding the same input again only takes the new
 * options. Answers nothing.
 */
export function attachPlaceSearch(opts: PlaceSearchOptions): void {
  const { input, hits } = opts;
  const known = widgets.get(input);
  if (known && known.opts.hits === hits) {
    known.opts = opts;
    // a redraw of the markup around the input writes its attributes anew
    known.sync();
    return;
  }
  if (!hits.id) hits.id = `ps-hits-${++unnamed}`;
  const base = hits.id;
  const view: PlaceSearchView = { local: [], remote: null, state: 'idle', searched: '', active: -1, open: true };
  let picking = false;
  const onPick = (p: Place): void => widget.opts.onPick(p);
  /** The combobox attributes of the input, for the list as drawn now. */
  const sync = (): void => {
    const shown = optionCount(view, input.value) > 0;
    input.setAttribute('role', 'combobox');
    input.setAttribute('aria-autocomplete', 'list');
    input.setAttribute('aria-controls', listId(base));
    input.setAttribute('aria-expanded', shown ? 'true' : 'false');
    if (shown && view.active >= 0) input.setAttribute('aria-activedescendant', optionId(base, view.active));
    else input.removeAttribute('aria-activedescendant');
  };
  const widget = { view, opts, sync };
  widgets.set(input, widget);
  const draw = (): void => {
    const count = optionCount(view, input.value);
    if (view.active >= count) view.active = -1;
    patch(hits, placeSearchHtml(view, input.value, widget.opts.emptyHint ?? null, base));
    sync();
  };
  sync();

  listen(input, 'input', () => {
    view.local = searchCities(input.value);
    view.open = true;
    view.active = -1;
    if (input.value.trim().toLowerCase() !== view.searched.toLowerCase()) {
      view.remote = null;
      if (view.state !== 'busy') view.state = 'idle';
    }
    draw();
  });

  const searchOutside = async (): Promise<void> => {
    const q = input.value.trim();
    if (q.length < 2 || view.state === 'busy') return;
    view.open = true;
    if (queryTooLong(q)) {
      view.state = 'long';
      draw();
      return;
    }
    if (!online()) {
      view.state = 'offline';
      draw();
      return;
    }
    view.state = 'busy';
    view.searched = q;
    view.local = searchCities(input.value);
    draw();
    try {
      view.remote = await searchPlaces(q);
      view.state = 'idle';
    } catch (err) {
      view.remote = null;
      if (isAbort(err)) {
        // Another widget's search took over the page's one request: this one
        // stops, ready to be asked again.
        view.state = 'idle';
        view.searched = '';
      } else {
        view.state = online() ? 'error' : 'offline';
      }
    }
    if (input.value.trim() === q) draw();
  };

  const pickLocal = (i: number): void => {
    const c = view.local[i];
    if (!c) return;
    hits.replaceChildren();
    view.active = -1;
    sync();
    onPick({ name: c.name, lat: c.lat, lon: c.lon, tz: c.tz });
  };

  const pickRemote = (i: number): void => {
    const hit = view.remote?.[i];
    if (!hit || picking) return;
    // The zone lookup is awaited: a second click meanwhile (a double click) must not pick again.
    picking = true;
    void zoneAt(hit.lat, hit.lon)
      .then((tz) => {
        hits.replaceChildren();
        view.active = -1;
        sync();
        onPick({ name: placeLabel(hit), lat: hit.lat, lon: hit.lon, tz });
      })
      .finally(() => {
        picking = false;
      });
  };

  /** Moves the chosen hit by step (1 down, -1 up), round the ends; the first key from none takes the first or last. */
  const move = (step: number): void => {
    view.open = true;
    const count = optionCount(view, input.value);
    if (count === 0) return;
    view.active = view.active < 0 ? (step > 0 ? 0 : count - 1) : (view.active + step + count) % count;
    draw();
    const el = hits.ownerDocument.getElementById(optionId(base, view.active));
    if (el) reveal(el);
  };

  listen<KeyboardEvent>(input, 'keydown', (e) => {
    if (e.isComposing || e.altKey || e.ctrlKey || e.metaKey) return;
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      if (!input.value.trim()) return;
      e.preventDefault();
      move(e.key === 'ArrowDown' ? 1 : -1);
    } else if (e.key === 'Enter') {
      e.preventDefault();
      const active = view.active;
      if (active < 0 || optionCount(view, input.value) === 0) void searchOutside();
      else if (active < view.local.length) pickLocal(active);
      else pickRemote(active - view.local.length);
    } else if (e.key === 'Escape' && view.open && hits.firstChild) {
      // closes the list only: a dialog around the input stays open
      e.preventDefault();
      view.open = false;
      view.active = -1;
      draw();
    }
  });

  listen(hits, 'click', (e) => {
    const el = e.target instanceof Element ? e.target.closest('button') : null;
    if (!el || !hits.contains(el)) return;
    if (el.hasAttribute('data-ps-go')) {
      void searchOutside();
      return;
    }
    const local = el.getAttribute('data-ps-local');
    if (local !== null) pickLocal(Number(local));
    const remote = el.getAttribute('data-ps-remote');
    if (remote !== null) pickRemote(Number(remote));
  });
}
