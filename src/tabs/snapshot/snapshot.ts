/**
 * The Snapshot tab: today's sky read for the active profile. The view keeps no state of its own; every
 * control calls back into the frame, which renders again. Listeners are delegated and bound once per host.
 */
import { ASPECT_IDS, BANDS, filterContacts, wheelBodies, type AspectId, type ForecastBar, type Reading } from '../../analysis';
import type { DayTimes, TransitClockRow } from '../../engine';
import { drawSkyWheel } from '../../drawings/skyWheel';
import { html, type SafeHtml } from '../../format/html';
import { patch, patchParts } from '../../dom/patch';
import { splitTopicKey } from '../../format/topicKey';
import type { Place } from '../../places/places';
import type { Profile } from '../../profiles/profiles';
import { areaByAreaCard, type AnyAreaReading, type ReadingSpan } from './areasMarkup';
import { openBarSheet } from './barSheet';
import { ALL_CONTACTS, contactsParts, transitOnBirthParts, type ContactPrefs } from './contactsMarkup';
import { dashaStripCard, placeDashaZoom } from './dashaStrip';
import { forecastChart, type OutlookRange } from './forecastChart';
import { highlightsParts, nextRashiCard } from './sideCards';
import { todayTimelineParts } from './timeline';

/** The outlook as the tab reads it: the frame's series with its range and custom dates. */
export interface OutlookView {
  range: string;
  series: readonly ForecastBar[];
  /** Local dates, year-month-day; empty when not chosen. */
  from: string;
  to: string;
  /** The series is being worked out. */
  busy: boolean;
}

export interface SnapshotOptions {
  reading: Reading<Profile> | null;
  clock: readonly TransitClockRow[];
  dayTimes: DayTimes;
  /** The reading instant. */
  now: Date;
  /** The frame's clock: the Next rashi spans count from it, not from the reading instant. */
  present: Date;
  tz: string;
  place: Place | null;
  profiles?: readonly Profile[];
  activeId: string | null;
  outlook?: OutlookView;
  areaReading?: AnyAreaReading | null;
  onReadingSpan?: (span: ReadingSpan) => void;
  /** Which contacts show (default all of them). */
  contactPrefs?: ContactPrefs;
  onContactPrefs?: (change: Partial<ContactPrefs>) => void;
  contactsAll?: boolean;
  onContactsAll?: (all: boolean) => void;
  onRange?: (range: OutlookRange) => void;
  onCustom?: (from: string, to: string) => void;
  onPickProfile?: () => void;
  onAddProfile?: () => void;
  onLearn?: (kind: string, id: string) => void;
}

const EMPTY_OUTLOOK: OutlookView = { range: '7d', series: [], from: '', to: '', busy: false };

interface HostState {
  opts: SnapshotOptions;
  prefs: ContactPrefs;
}

const hosts = new WeakMap<HTMLElement, HostState>();

/** Clicks on these are the tab's own controls, never a learning topic. */
const NOT_LEARN = '[data-bar], [data-ct-kind], [data-ct-moon], [data-ct-lines], [data-ct-all]';

function emptyCard(): SafeHtml {
  return html`<section class="sn-empty card"><div class="sn-empty-mark" aria-hidden="true">✦</div><p>The sky is the same for everyone, and the other tabs show it. This tab reads it into one person's houses, so it needs a profile: a name, a birth date, a time and a place.</p><button type="button" class="btn" data-add-profile>Add profile</button></section>`;
}

/** The tab with each part's element empty (the wheel's host among them), for the parts there are. */
function layout(parts: Readonly<Record<string, SafeHtml | null>>): SafeHtml {
  const slot = (name: string) => (parts[name] ? html`<section data-part="${name}"></section>` : null);
  const who = parts.who ? html`<div data-part="who"></div>` : null;
  return html`${who}<div class="sn-top"><section class="sn-orbit card" id="sn-orbit"></section><div class="sn-side">${['next', 'transit', 'dasha', 'today'].map(slot)}</div></div>${['highlights', 'contacts', 'areas', 'outlook'].map(slot)}`;
}

/** Each part of the tab's layout; null for a card the reading has not. */
function snapshotParts(options: SnapshotOptions, p: Reading<Profile>, prefs: ContactPrefs): Record<string, SafeHtml | null> {
  const outlook = options.outlook ?? EMPTY_OUTLOOK;
  const name = options.profiles?.find((x) => x?.id === options.activeId)?.name || 'Profile';
  // Pieces whose shape changes from day to day are parts of their own, so a day step redraws only them.
  const { card: todayCard, ...todayPieces } = todayTimelineParts(options.dayTimes, options.tz, options.now);
  const { card: transit, transitCounts } = transitOnBirthParts(p, prefs);
  const { card: highlights, highlightsNow } = highlightsParts(p, options.now);
  const { card: contacts, rows: contactRows } = contactsParts(p, prefs, Boolean(options.contactsAll));
  return {
    who: html`<div class="sn-who"><button type="button" id="sn-pick" class="btn ghost" title="${name}"><span class="sn-pick-name">${name}</span> ▾</button><span class="sn-who-note">${p.natalHouses ? 'birth chart loaded' : 'lagna only'}</span></div>`,
    next: nextRashiCard(options.clock, options.present),
    transit,
    transitCounts,
    dasha: dashaStripCard(p, options.tz, options.now),
    today: todayCard,
    ...todayPieces,
    highlights,
    highlightsNow,
    contacts,
    ...contactRows,
    areas: areaByAreaCard(options.areaReading ?? null, { tz: options.tz }),
    outlook: forecastChart(outlook.series, {
      range: outlook.range,
      tz: options.tz,
      from: outlook.from,
      to: outlook.to,
      busy: outlook.busy,
      now: options.now,
    }),
  };
}

function drawWheel(host: HTMLElement, options: SnapshotOptions, p: Reading<Profile>, prefs: ContactPrefs): void {
  const orbit = host.querySelector<HTMLElement>('#sn-orbit');
  if (!orbit) return;
  const links = prefs.lines && p.contacts ? filterContacts(p.contacts, { kinds: prefs.kinds, moon: prefs.moon }) : [];
  const transit = wheelBodies(Object.fromEntries(options.clock.map((r) => [r.graha, r.lon])));
  const swatches = BANDS.map((b) => html`<span><i class="ob-sw s-${b}"></i>${b}</span>`);
  const key = links.length
    ? html`<div class="ob-key" aria-hidden="true">${swatches}<span><i class="ob-sw is-sep"></i>dashed: separating</span><span>outer ring today · inner ring birth · La the birth lagna</span></div>`
    : null;
  drawSkyWheel(
    orbit,
    {
      transit,
      natal: p.natal ? wheelBodies(p.natal.grahas) : null,
      lagna: p.natal ? p.natal.ascendant : null,
      links,
      place: html`${options.place?.name ?? ''}`,
      caption: html`no predictions · positions, motion, clocks`,
    },
    key,
  );
}

function setHot(host: HTMLElement, row: Element, on: boolean): void {
  const id = row.getAttribute('data-contact') ?? '';
  row.classList.toggle('is-hot', on);
  const svg = host.querySelector('#sn-orbit svg');
  svg?.classList.toggle('has-hot', on);
  for (const l of host.querySelectorAll('#sn-orbit [data-contact]'))
    if (l.getAttribute('data-contact') === id) l.classList.toggle('is-hot', on);
}

function onClick(host: HTMLElement, e: MouseEvent): void {
  const st = hosts.get(host);
  const t = e.target instanceof Element ? e.target : null;
  if (!st || !t) return;
  const options = st.opts;
  const el = <T extends Element = HTMLElement>(sel: string) => {
    const found = t.closest<T & Element>(sel);
    return found && host.contains(found) ? found : null;
  };
  if (el('[data-add-profile]')) return options.onAddProfile?.();
  if (el('#sn-pick')) return options.onPickProfile?.();
  const span = el('[data-reading]');
  if (span) return options.onReadingSpan?.((span.getAttribute('data-reading') ?? 'day') as ReadingSpan);
  const range = el('[data-range]');
  if (range) return options.onRange?.((range.getAttribute('data-range') ?? '7d') as OutlookRange);
  if (el('#sn-go')) {
    const value = (id: string) => host.querySelector<HTMLInputElement>(`#${id}`)?.value ?? '';
    return options.onCustom?.(value('sn-from'), value('sn-to'));
  }
  const kind = el('[data-ct-kind]');
  if (kind) {
    const id = kind.getAttribute('data-ct-kind') as AspectId;
    const on = new Set(st.prefs.kinds);
    if (on.has(id)) on.delete(id);
    else on.add(id);
    return options.onContactPrefs?.({ kinds: ASPECT_IDS.filter((k) => on.has(k)) });
  }
  if (el('[data-ct-moon]')) return options.onContactPrefs?.({ moon: !st.prefs.moon });
  if (el('[data-ct-lines]')) return options.onContactPrefs?.({ lines: !st.prefs.lines });
  if (el('[data-ct-all]')) return options.onContactsAll?.(!options.contactsAll);
  const bar = el('[data-bar]');
  if (bar) {
    const series = options.outlook?.series ?? [];
    const i = Number(bar.getAttribute('data-bar'));
    if (options.reading && series[i])
      openBarSheet({ series, index: i, profile: options.reading.profile, tz: options.tz, onLearn: options.onLearn }, host.ownerDocument);
    return;
  }
  if (t.closest(NOT_LEARN)) return;
  const key = splitTopicKey(el('[data-learn]')?.getAttribute('data-learn'));
  if (key) options.onLearn?.(key[0], key[1]);
}

function bind(host: HTMLElement): void {
  host.addEventListener('click', (e) => onClick(host, e));
  host.addEventListener('pointerover', (e) => {
    const row = e.target instanceof Element ? e.target.closest('.ct-row[data-contact]') : null;
    if (row && !(e.relatedTarget instanceof Node && row.contains(e.relatedTarget))) setHot(host, row, true);
  });
  host.addEventListener('pointerout', (e) => {
    const row = e.target instanceof Element ? e.target.closest('.ct-row[data-contact]') : null;
    if (row && !(e.relatedTarget instanceof Node && row.contains(e.relatedTarget))) setHot(host, row, false);
  });
  if (typeof ResizeObserver === 'function') new ResizeObserver(() => placeDashaZoom(host)).observe(host);
}

/**
 * Draws the Snapshot tab into host (the frame's `#pane-snapshot`) and wires it to
 * the callbacks of the options.
 */
export function renderSnapshot(host: HTMLElement, opts: SnapshotOptions): void {
  const prefs = opts.contactPrefs ?? ALL_CONTACTS;
  const first = !hosts.has(host);
  hosts.set(host, { opts, prefs });
  if (first) bind(host);
  const p = opts.reading;
  if (!p) {
    patch(host, emptyCard());
    return;
  }
  const parts = snapshotParts(opts, p, prefs);
  const drawn = patchParts(host, layout(parts), parts);
  drawWheel(host, opts, p, prefs);
  // The zoom follows the strip's cells; a resize is the observer's.
  if (drawn.has('dasha')) placeZoomSoon(host);
}

const zoomQueued = new WeakSet<HTMLElement>();

/**
 * Places the dasha zoom in the coming frame, before it is drawn: measured
 * there, the strip is laid out once for the frame rather than forced in the
 * middle of the render (and again after it).
 */
function placeZoomSoon(host: HTMLElement): void {
  if (typeof requestAnimationFrame !== 'function') return placeDashaZoom(host);
  if (zoomQueued.has(host)) return;
  zoomQueued.add(host);
  requestAnimationFrame(() => {
    zoomQueued.delete(host);
    placeDashaZoom(host);
  });
}
