/**
 * The Personal tab and its generic view without a profile. Each render
 * patches the host; the host's listeners are delegated and bound once, and
 * read the latest render's options. The divisional-charts card is left as it
 * is while its key stays the same, so its slider keeps its place.
 */
import { houseTable, type GenericReading, type Reading } from '../../analysis';
import { drawKundli, drishtiCaption, type GrahaHoverDetail, type KundliDrawing } from '../../drawings/kundli';
import { areaWhy, drawRadar } from '../../drawings/radar';
import { GRAHA_BY_KEY, type GrahaPosition } from '../../engine';
import type { SafeHtml } from '../../format/html';
import { listen, patch, patchParts } from '../../dom/patch';
import { splitTopicKey } from '../../format/topicKey';
import { bindDayScrubber } from './controlsMarkup';
import { openIndex, openRows, runningIndex, type DashaOpen } from './dashaMarkup';
import { hoverHint } from './grahaMarkup';
import type { GenericOptions, PersonalLearnContext, PersonalOptions } from './options';
import { areaScores, genericMarkup, leadingArea, personalModes, personalParts } from './personalMarkup';
import { bindVargaCard } from './vargaCard';
import { vargaCard, vargaCardKey } from './vargaMarkup';

interface HostState {
  opts: PersonalOptions | GenericOptions;
  ctx: PersonalLearnContext;
  /** The graha under the pointer, drawn again after a render. */
  hovered: string | null;
  /** The scrubber's range is being dragged. */
  dragging: boolean;
  /** A render that waited for a drag. */
  pending: (() => void) | null;
  /** The scrubber itself asked for this render. */
  forced: boolean;
  dashaOpen: DashaOpen;
  leadCaption: string;
  areas: ReturnType<typeof areaScores>;
  /** The divisional card's markup as last drawn, with its key. */
  varga: { key: string; markup: SafeHtml } | null;
}

const hosts = new WeakMap<HTMLElement, HostState>();
/** The divisional charts each card was wired for: a rename keeps them, and the card's sixteen drawings. */
const boundCards = new WeakMap<HTMLElement, Reading['vargas']>();

/** Clicks inside the drawn charts are the charts' own. */
const CHART_HOSTS = '#chart-host, #radar-host, #bala-host, [data-vg-chart], [data-vg-go]';

function isPersonal(options: PersonalOptions | GenericOptions): options is PersonalOptions {
  return 'reading' in options && !!options.reading;
}

function onClick(host: HTMLElement, st: HostState, e: Event): void {
  const t = e.target instanceof Element ? e.target : null;
  if (!t || !host.contains(t)) return;
  const options = st.opts;
  const closest = (sel: string) => t.closest<HTMLElement>(sel);
  if (closest('#who-pick')) return options.onPickProfile?.();
  if (closest('[data-add-profile]')) return options.onAddProfile?.();
  const aspects = closest('[data-aspects]');
  if (aspects) return options.onAspects?.(!options.showAspects);
  if (isPersonal(options)) {
    const btn = (sel: string) => {
      const el = closest(sel);
      return el && !(el as HTMLButtonElement).disabled ? el : null;
    };
    let el: HTMLElement | null;
    if (closest('[data-edit-profile]')) return options.onEditProfile?.();
    if (closest('[data-send-ai]')) return options.onSendAi?.();
    if ((el = btn('[data-scored]'))) {
      const [name, mode] = (el.dataset.scored ?? '').split(':');
      return options.onScoredMode?.(name, mode);
    }
    if ((el = btn('[data-layer]'))) return options.onLayer?.(el.dataset.layer ?? 'both');
    if ((el = btn('[data-dasha-mode]'))) {
      return options.onDasha?.({ mode: el.dataset.dashaMode === 'life' ? 'life' : 'running', open: { maha: null, antar: null } });
    }
    if ((el = closest('[data-dl-maha]'))) {
      const i = Number(el.dataset.dlMaha);
      const life = options.reading?.dashaLife ?? [];
      const open = st.dashaOpen.maha ?? runningIndex(life, options.now);
      return options.onDasha?.({ open: i === open ? { maha: -1, antar: null } : { maha: i, antar: null } });
    }
    if ((el = closest('[data-dl-antar]'))) {
      const i = Number(el.dataset.dlAntar);
      return options.onDasha?.({
        open: el.classList.contains('is-open') ? { maha: st.dashaOpen.maha, antar: -1 } : { maha: st.dashaOpen.maha, antar: i },
      });
    }
    if ((el = closest('[data-yoga-tab]'))) {
      const tab = el.dataset.yogaTab ?? '';
      options.onYogaTab?.(tab);
      for (const b of host.querySelectorAll<HTMLElement>('[data-yoga-tab]')) b.classList.toggle('is-on', b === el);
      for (const b of host.querySelectorAll<HTMLElement>('[data-yoga-tab]')) b.setAttribute('aria-selected', b === el ? 'true' : 'false');
      for (const p of host.querySelectorAll<HTMLElement>('[data-yoga-pane]')) p.classList.toggle('is-active', p.dataset.yogaPane === tab);
      return;
    }
  }
  if (t.closest(CHART_HOSTS)) return;
  const marked = closest('[data-learn]');
  const key = splitTopicKey(marked?.getAttribute('data-learn'));
  if (key) options.onLearn?.(key[0], key[1], st.ctx);
}

function bind(host: HTMLElement, st: HostState): void {
  host.addEventListener('click', (e) => onClick(host, st, e));
  host.addEventListener('pointerdown', (e) => {
    if (e.target instanceof Element && e.target.closest('#day-scrub')) st.dragging = true;
  });
  // The release's change reaches the scrubber after this capture, so its render is not held back.
  host.addEventListener('change', () => (st.dragging = false), true);
  const release = () => {
    if (!st.dragging) return;
    setTimeout(() => {
      st.dragging = false;
      const run = st.pending;
      st.pending = null;
      run?.();
    }, 0);
  };
  window.addEventListener('pointerup', release);
  window.addEventListener('pointercancel', release);
  host.addEventListener('pointerover', (e) => {
    const row = e.target instanceof Element ? e.target.closest<HTMLElement>('.rd-row[data-area]') : null;
    const cap = host.querySelector('#radar-cap');
    const area = row ? st.areas.find((a) => a.id === row.dataset.area) : null;
    if (cap && area) cap.textContent = areaWhy(area);
  });
  host.addEventListener('pointerout', (e) => {
    const wrap = host.querySelector('.rd-wrap');
    const to = e.relatedTarget;
    if (!wrap || !(e.target instanceof Node) || !wrap.contains(e.target) || (to instanceof Node && wrap.contains(to))) return;
    const cap = host.querySelector('#radar-cap');
    if (cap) cap.textContent = st.leadCaption;
  });
}

function stateOf(host: HTMLElement, opts: PersonalOptions | GenericOptions, ctx: PersonalLearnContext): HostState {
  let st = hosts.get(host);
  if (!st) {
    st = {
      opts,
      ctx,
      hovered: null,
      dragging: false,
      pending: null,
      forced: false,
      dashaOpen: { maha: null, antar: null },
      leadCaption: '',
      areas: [],
      varga: null,
    };
    hosts.set(host, st);
    bind(host, st);
  }
  return st;
}

/** Whether this render waits: while the range is dragged, whose preview a render would undo. */
function holds(st: HostState, run: () => void): boolean {
  if (st.forced) {
    st.forced = false;
    return false;
  }
  if (!st.dragging) return false;
  st.pending = run;
  return true;
}

function wireKundli(host: HTMLElement, st: HostState, draw: (chartHost: HTMLElement) => KundliDrawing): void {
  const chartHost = host.querySelector<HTMLElement>('#chart-host');
  if (!chartHost) return;
  const caption = (key: string | null): void => {
    const cap = host.querySelector('#chart-cap');
    if (!cap) return;
    cap.textContent = key ? drishtiCaption(key, drawing.houses) : hoverHint();
    cap.classList.toggle('is-live', key !== null);
  };
  listen(chartHost, 'graha-hover', (e) => {
    // A chart drawn over by a later render may still report its pointer leaving.
    if (!chartHost.isConnected) return;
    // The event does not bubble: the graha hovered is kept here for the next render.
    st.hovered = (e as CustomEvent<GrahaHoverDetail>).detail?.key ?? null;
    caption(st.hovered);
  });
  const drawing = draw(chartHost);
  // The render patched the caption back to its hint: the graha still hovered keeps its own.
  if (st.hovered) {
    drawing.highlight(st.hovered);
    caption(st.hovered);
  }
}

function wireScrubber(host: HTMLElement, st: HostState, options: GenericOptions): void {
  bindDayScrubber(host, {
    dayOffset: options.dayOffset ?? 0,
    present: options.present,
    onScrub: (days) => {
      st.forced = true;
      st.dragging = false;
      st.pending = null;
      options.onScrub?.(days);
      st.forced = false;
    },
  });
}

/** The grahas of a reading regrouped by sign from Mesha, for the generic view. */
function bySign(p: Reading): GenericReading {
  const grahas: Record<string, GrahaPosition> = {};
  for (const row of p.houses) for (const g of row.grahas) grahas[g.key] = g;
  return { houses: houseTable({ grahas }, 0) };
}

/**
 * Draws the view without a profile into host: today's sky by sign, the
 * grahas and their next changes, and an invitation to add a profile.
 */
export function renderGeneric(host: HTMLElement, options: GenericOptions): void {
  const ctx: PersonalLearnContext = { lagnaSign: null, from: options.now.toISOString() };
  const st = stateOf(host, options, ctx);
  const run = () => renderGeneric(host, options);
  if (holds(st, run)) return;
  st.opts = options;
  st.ctx = ctx;
  st.areas = [];
  const generic = options.generic ?? { houses: houseTable({ grahas: {} }, 0) };
  patch(
    host,
    genericMarkup({
      generic,
      profiles: options.profiles,
      clock: options.clock,
      changes: options.changes,
      now: options.now,
      tz: options.tz,
      live: options.live ?? true,
      dayOffset: options.dayOffset ?? 0,
      showAspects: options.showAspects ?? false,
    }),
  );
  wireKundli(host, st, (chartHost) =>
    drawKundli(chartHost, {
      houses: generic.houses,
      frame: 'sign',
      layer: 'transit',
      showAspects: options.showAspects ?? false,
      onSelect: (kind, id) => options.onLearn?.(kind, id, st.ctx),
    }),
  );
  wireScrubber(host, st, options);
}

/**
 * Draws the Personal tab into host (the frame's `#pane-personal`) and wires
 * it to the callbacks of the options. Without a reading or without profiles
 * it draws the generic view instead.
 */
export function renderPersonal(host: HTMLElement, options: PersonalOptions): void {
  const p = options.reading;
  if (!p || options.profiles.length === 0) {
    renderGeneric(host, { ...options, generic: options.generic ?? (p ? bySign(p) : null) });
    return;
  }
  const ctx: PersonalLearnContext = { lagnaSign: p.houses[0]?.signIndex ?? null, from: options.now.toISOString() };
  const st = stateOf(host, options, ctx);
  if (holds(st, () => renderPersonal(host, options))) return;
  st.opts = options;
  st.ctx = ctx;
  const modes = personalModes(p, options);
  const areas = areaScores(p, modes.areaChart);
  const lead = leadingArea(areas);
  st.areas = areas;
  st.leadCaption = lead ? areaWhy(lead) : '';
  st.dashaOpen = { maha: openIndex(options.dashaOpen?.maha), antar: openIndex(options.dashaOpen?.antar) };
  const active = options.profiles.find((x) => x.id === options.activeId) ?? options.profiles[0] ?? null;

  const key = p.vargas ? vargaCardKey(p) : null;
  // The divisional card is left alone while its key holds: its markup as drawn is given again, unmade.
  const drawn = host.querySelector<HTMLElement>('.vg-card');
  const kept = key !== null && drawn !== null && boundCards.has(drawn) && st.varga?.key === key ? st.varga.markup : null;
  const varga = kept ?? vargaCard(p, options.vargaAt ?? 0);
  st.varga = key === null ? null : { key, markup: varga };
  const { layout, parts } = personalParts({
    reading: p,
    profiles: options.profiles,
    active,
    modes,
    areas,
    clock: options.clock,
    changes: options.changes,
    now: options.now,
    tz: options.tz,
    live: options.live ?? true,
    dayOffset: options.dayOffset ?? 0,
    showAspects: options.showAspects ?? false,
    dashaOpen: st.dashaOpen,
    yogaTab: options.yogaTab ?? null,
    varga,
  });
  patchParts(host, layout, parts);

  const card = host.querySelector<HTMLElement>('.vg-card');
  if (card && (!boundCards.has(card) || boundCards.get(card) !== p.vargas)) {
    boundCards.set(card, p.vargas);
    bindVargaCard(card, p, {
      at: options.vargaAt ?? 0,
      onAt: (i) => (st.opts as PersonalOptions).onVargaAt?.(i),
      onAi: () => (st.opts as PersonalOptions).onVargaAi?.(),
      onLearn: (kind, id) => st.opts.onLearn?.(kind, id),
    });
  }

  wireKundli(host, st, (chartHost) =>
    drawKundli(chartHost, {
      houses: p.houses,
      natalHouses: p.natalHouses,
      layer: modes.layer,
      showAspects: options.showAspects ?? false,
      onSelect: (kind, id) => st.opts.onLearn?.(kind, id),
    }),
  );
  drawRadar(host.querySelector<HTMLElement>('#radar-host'), {
    areas: areas.map((a) => ({ id: a.id, label: a.label, score: a.score, band: a.band })),
    onSelect: (kind, id) => st.opts.onLearn?.(kind, id),
  });
  const strength = modes.balaChart === 'natal' && p.natalBala ? p.natalBala : p.bala;
  const at = modes.balaChart === 'natal' ? 'at birth' : 'today';
  drawRadar(host.querySelector<HTMLElement>('#bala-host'), {
    areas: strength.map((b) => ({ id: b.key, label: GRAHA_BY_KEY[b.key].sa, score: b.pct, band: b.band })),
    kind: 'graha',
    aria: `Graha strength ${modes.balaChart === 'natal' ? 'in the birth chart' : 'today'}, six of the Shadbala measures`,
    meanLabel: `Average across the seven grahas ${at}`,
    onSelect: (kind, id) => st.opts.onLearn?.(kind, id, st.ctx),
  });
  wireScrubber(host, st, options);

  // A lifetime list not scrolled yet shows the running maha dasha.
  const dl = host.querySelector<HTMLElement>('.dl');
  if (dl && p.dashaLife) {
    if (dl.scrollTop === 0) {
      const { maha } = openRows(p.dashaLife, options.now, { maha: null, antar: null });
      const row = maha >= 0 ? dl.querySelector<HTMLElement>(`[data-dl-maha="${maha}"]`) : null;
      if (row) {
        const top = row.getBoundingClientRect().top - dl.getBoundingClientRect().top;
        if (top + row.offsetHeight > dl.clientHeight) dl.scrollTop = top - 8;
      }
    }
  }
}
