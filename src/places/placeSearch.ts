/**
 * The place search widget bound to a text input: built-in cities on every
 * keystroke, and the outside geocoder only when asked (Enter or the footer
 * button), never while the page reports itself offline.
 */
import { html, type SafeHtml } from '../format/html';
import { listen, patch } from '../format/patch';
import { isAbort, placeLabel, searchPlaces, type PlaceHit } from './geocoder';
import { formatLatLon, searchCities, type Place } from './places';
import { zoneAt } from './zoneAt';

/** What a bound widget is told. `emptyHint` is shown when nothing matches. */
export interface PlaceSearchOptions {
  input: HTMLInputElement;
  hits: HTMLElement;
  onPick: (place: Place) => void;
  emptyHint?: SafeHtml;
}

type SearchState = 'idle' | 'busy' | 'offline' | 'error';

/** What one widget shows; the markup is a function of it and the input's text. */
export interface PlaceSearchView {
  local: Place[];
  remote: PlaceHit[] | null;
  state: SearchState;
  /** The text of the last outside search, trimmed; empty before the first. */
  searched: string;
}

export const NOTE_IDLE = 'Sends what you typed to OpenStreetMap, and nothing else.';
export const NOTE_OFFLINE = 'No connection. The built-in list and typed coordinates still work.';
export const NOTE_ERROR = 'The search did not answer. Try again in a moment.';
export const HINT_NOTHING_REMOTE =
  'No town or village by that name in OpenStreetMap either. Try another spelling, or enter the coordinates by hand.';

const online = (): boolean => typeof navigator === 'undefined' || navigator.onLine !== false;

function remoteHitHtml(h: PlaceHit, i: number): SafeHtml {
  const where = [h.where, h.countryName].filter((p) => p).join(', ');
  const sub = where ? `${where} · ${formatLatLon(h.lat, h.lon)}` : formatLatLon(h.lat, h.lon);
  return html`<button type="button" class="ps-hit" data-ps-remote="${i}"><span class="ps-name">${h.name} <em>${h.kind}</em></span><span class="ps-sub">${sub}</span></button>`;
}

/**
 * The hit list's markup for the widget's state and the input's text; empty
 * text draws nothing. Every city and service text is escaped.
 * @param emptyHint markup shown when nothing matches
 */
export function placeSearchHtml(view: PlaceSearchView, typed: string, emptyHint: SafeHtml | null = null): SafeHtml {
  const q = typed.trim();
  if (!q) return html``;
  const unchanged = view.searched !== '' && view.searched.toLowerCase() === q.toLowerCase();
  const parts: SafeHtml[] = view.local.map(
    (c, i) =>
      html`<button type="button" class="ps-hit" data-ps-local="${i}"><span class="ps-name">${c.name}</span><span class="ps-sub">${formatLatLon(c.lat, c.lon)}</span></button>`,
  );
  const found = unchanged && view.remote !== null;
  if (found && view.remote!.length > 0) {
    parts.push(html`<div class="ps-from">From OpenStreetMap</div>`, ...view.remote!.map(remoteHitHtml));
  } else if (found) {
    parts.push(html`<div class="hint ps-hint">${HINT_NOTHING_REMOTE}</div>`);
  }
  if (view.local.length === 0 && !found && emptyHint) parts.push(html`<div class="hint ps-hint">${emptyHint}</div>`);
  const busy = view.state === 'busy';
  const label = busy ? 'Searching…' : found ? 'Searched every town and village' : 'Search every town and village';
  const note = view.state === 'offline' ? NOTE_OFFLINE : view.state === 'error' ? NOTE_ERROR : NOTE_IDLE;
  parts.push(
    html`<div class="ps-more"><button type="button" class="btn ghost ps-go" data-ps-go${busy || found ? html` disabled` : ''}>${label}</button><span class="ps-note">${note}</span></div>`,
  );
  return html`${parts}`;
}

/** The search state of each bound input: a redraw that binds it again keeps what it shows. */
const widgets = new WeakMap<HTMLInputElement, { view: PlaceSearchView; opts: PlaceSearchOptions }>();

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
    return;
  }
  const widget = { view: { local: [], remote: null, state: 'idle', searched: '' } as PlaceSearchView, opts };
  widgets.set(input, widget);
  const view = widget.view;
  let picking = false;
  const onPick = (p: Place): void => widget.opts.onPick(p);
  const draw = (): void => {
    patch(hits, placeSearchHtml(view, input.value, widget.opts.emptyHint ?? null));
  };

  listen(input, 'input', () => {
    view.local = searchCities(input.value);
    if (input.value.trim().toLowerCase() !== view.searched.toLowerCase()) {
      view.remote = null;
      if (view.state !== 'busy') view.state = 'idle';
    }
    draw();
  });

  const searchOutside = async (): Promise<void> => {
    const q = input.value.trim();
    if (q.length < 2 || view.state === 'busy') return;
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

  listen<KeyboardEvent>(input, 'keydown', (e) => {
    if (e.key !== 'Enter') return;
    e.preventDefault();
    void searchOutside();
  });

  listen(hits, 'click', (e) => {
    const el = e.target instanceof Element ? e.target.closest('button') : null;
    if (!el || !hits.contains(el)) return;
    if (el.hasAttribute('data-ps-go')) {
      void searchOutside();
      return;
    }
    const local = el.getAttribute('data-ps-local');
    if (local !== null) {
      const c = view.local[Number(local)];
      if (!c) return;
      hits.replaceChildren();
      onPick({ name: c.name, lat: c.lat, lon: c.lon, tz: c.tz });
      return;
    }
    const remote = el.getAttribute('data-ps-remote');
    const hit = remote !== null ? view.remote?.[Number(remote)] : undefined;
    if (!hit || picking) return;
    // The zone lookup is awaited: a second click meanwhile (a double click) must not pick again.
    picking = true;
    void zoneAt(hit.lat, hit.lon)
      .then((tz) => {
        hits.replaceChildren();
        onPick({ name: placeLabel(hit), lat: hit.lat, lon: hit.lon, tz });
      })
      .finally(() => {
        picking = false;
      });
  });
}
