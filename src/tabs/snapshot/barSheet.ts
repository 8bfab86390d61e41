/**
 * The bar sheet: one element over the page that takes a bar of the outlook apart. It is created on first
 * use and kept; while open it shows the series it was opened with, whatever the tab draws meanwhile.
 */
import {
  areaBand,
  barDetail,
  dayAreaReading,
  monthAreaReading,
  type BarDetail,
  type BarDriver,
  type ForecastBar,
  type ReadingProfile,
} from '../../analysis';
import { openLayer, type Layer } from '../../dom/focusTrap';
import { dayMon, formatterFor, ordinal, time } from '../../format/format';
import { patch } from '../../dom/patch';
import { html, type SafeHtml } from '../../format/html';
import { splitTopicKey } from '../../format/topicKey';
import { areaRow, type ShownArea } from './areasMarkup';
import { contactPair, contactPairText } from './contactsMarkup';
import { grahaStyle, joinAnd, pointName } from './small';

export interface BarSheetOptions {
  series: readonly ForecastBar[];
  index: number;
  profile: ReadingProfile;
  tz: string;
  onLearn?: (kind: string, id: string) => void;
}

/** A swipe to the right longer than this closes, px. */
const SWIPE_MIN_X = 80;
/** ... unless it drifts this far up or down, px. */
const SWIPE_MAX_Y = 60;
/** An area change under this size is shown as none. */
const MOVE_MIN = 0.5;

let state: BarSheetOptions | null = null;
/** The index of the bar that opened the sheet, as text. */
let opener: string | null = null;
let root: HTMLElement | null = null;
/** Holds the focus inside the panel while the sheet is open. */
let focus: Layer | null = null;

/** "+" for x ≥ 0, else "−" (U+2212), then |x| with that many decimals. */
export function signedFixed(x: number, decimals = 1): string {
  return `${x >= 0 ? '+' : '\u2212'}${Math.abs(x).toFixed(decimals)}`;
}

/** A meter of an area score around the neutral 50. */
export function areaMeter(score: number): SafeHtml {
  const t = Math.max(-50, Math.min(50, score - 50));
  const up = t >= 0;
  const left = up ? 50 : 50 - Math.abs(t);
  return html`<span class="sh-meter" aria-hidden="true"><i class="${up ? 'is-up' : 'is-down'} is-${areaBand(score)}" style="left:${left}%;width:${Math.abs(t)}%"></i></span>`;
}

/** One graha that lifts or holds back a bar. */
export function driverBlock(d: BarDriver, cls: string): SafeHtml {
  const factors = d.factors.length
    ? html`<div class="sh-drv-f">${d.factors.map(
        (f) =>
          html`<span class="sh-f${f.delta > 0 ? ' is-up' : f.delta < 0 ? ' is-down' : ''}" title="${f.note}">${f.delta ? `${f.delta > 0 ? '+' : '−'}${Math.abs(f.delta)} ` : ''}${f.label}</span>`,
      )}</div>`
    : null;
  const bears = d.areas.length ? `bears on ${joinAnd(d.areas)}` : '';
  const dasha = d.dasha ? `${bears ? ' · ' : ''}a running dasha lord` : '';
  return html`<div class="sh-drv ${cls}"><div class="sh-drv-h"><b class="g-col" style="${grahaStyle(d.key)}" data-learn="graha:${d.key}" role="button" tabindex="0">${pointName(d.key)}</b> <span class="sh-drv-roles">${d.roles.join(' · ')}</span> <span class="sh-fav" title="Favour for this chart, 0–100">${d.favour}</span></div>${factors}${bears || dasha ? html`<div class="sh-drv-a">${bears}${dasha}</div>` : null}</div>`;
}

/** Creates the sheet element once and binds its handlers. */
export function sheetRoot(doc: Document = document): HTMLElement {
  if (root && root.ownerDocument === doc && root.isConnected) return root;
  const el = doc.createElement('div');
  el.className = 'sh-root';
  patch(
    el,
    html`<div class="sh-scrim" data-sh-close></div><div class="sh-panel" role="dialog" aria-modal="true" aria-labelledby="sh-title" tabindex="-1"><div class="sh-bar"><button type="button" class="icon-btn sh-step" data-sh-step="-1" aria-label="Previous">‹</button><div class="sh-titles"><span class="sh-k" id="sh-kicker"></span><h2 id="sh-title"></h2></div><button type="button" class="icon-btn sh-step" data-sh-step="1" aria-label="Next">›</button><button type="button" class="icon-btn sh-close" data-sh-close aria-label="Close">✕</button></div><div class="sh-scroll" id="sh-body"></div></div>`,
  );
  doc.body.appendChild(el);
  el.addEventListener('click', (e) => {
    const t = e.target instanceof Element ? e.target : null;
    if (!t) return;
    if (t.closest('[data-sh-close]')) return closeBarSheet();
    const step = t.closest<HTMLElement>('[data-sh-step]');
    if (step) return stepBarSheet(Number(step.dataset.shStep));
    const key = splitTopicKey(t.closest('[data-learn]')?.getAttribute('data-learn'));
    if (key) state?.onLearn?.(key[0], key[1]);
  });
  // Escape is the focus layer's (the topmost layer closes first).
  el.addEventListener('keydown', (e) => {
    if (e.key === 'ArrowLeft') stepBarSheet(-1);
    else if (e.key === 'ArrowRight') stepBarSheet(1);
  });
  const panel = el.querySelector<HTMLElement>('.sh-panel')!;
  let start: { x: number; y: number } | null = null;
  panel.addEventListener(
    'touchstart',
    (e) => {
      const t = e.touches[0];
      start = t ? { x: t.clientX, y: t.clientY } : null;
    },
    { passive: true },
  );
  panel.addEventListener(
    'touchend',
    (e) => {
      const t = e.changedTouches[0];
      if (start && t && t.clientX - start.x > SWIPE_MIN_X && Math.abs(t.clientY - start.y) < SWIPE_MAX_Y) closeBarSheet();
      start = null;
    },
    { passive: true },
  );
  root = el;
  return el;
}

/** Opens the sheet on bar i of the series and puts the focus on its close button. */
export function openBarSheet(options: BarSheetOptions, doc: Document = document): void {
  const el = sheetRoot(doc);
  state = options;
  opener = String(options.index);
  renderBarSheet();
  el.classList.add('is-open');
  doc.documentElement.classList.add('has-sheet');
  focus?.release(false);
  focus = openLayer(el.querySelector<HTMLElement>('.sh-panel')!, {
    modal: true,
    onEscape: closeBarSheet,
    initial: el.querySelector<HTMLElement>('.sh-close'),
  });
}

/** Moves to bar i + step when that bar exists. */
export function stepBarSheet(step: number): void {
  if (!state || !Number.isFinite(step)) return;
  const i = state.index + step;
  if (i < 0 || i >= state.series.length) return;
  state = { ...state, index: i };
  renderBarSheet();
}

/** Closes the sheet and gives the focus back to the bar it was opened from. */
export function closeBarSheet(): void {
  if (!root?.classList.contains('is-open')) return;
  const doc = root.ownerDocument;
  root.classList.remove('is-open');
  doc.documentElement.classList.remove('has-sheet');
  // The bar is looked up again: the tab may have drawn its chart anew meanwhile.
  focus?.release(false);
  focus = null;
  const back = opener;
  opener = null;
  if (back !== null) doc.querySelector<HTMLElement>(`#pane-snapshot [data-bar="${back}"]`)?.focus();
}

function rankPhrase(d: BarDetail): string {
  const joint = d.ties > 0;
  if (d.of > 1 && d.rank === 1 && !d.lowest) return `The ${joint ? 'joint ' : ''}highest of the ${d.of}`;
  if (d.lowest) return `The ${joint ? 'joint ' : ''}lowest of the ${d.of}`;
  return `${joint ? 'Joint ' : ''}${ordinal(d.rank)} of the ${d.of}`;
}

function lede(d: BarDetail, unit: string): string {
  let s = `${rankPhrase(d)} ${unit}s shown, ${Math.abs(d.offset).toFixed(1)} ${d.offset >= 0 ? 'above' : 'below'} their average of ${Math.round(d.mean)}.`;
  if (d.drivers.lifts.length) s += ` Lifted most by ${joinAnd(d.drivers.lifts.map((x) => pointName(x.key)))}.`;
  if (d.drivers.holds.length) s += ` Held back most by ${joinAnd(d.drivers.holds.map((x) => pointName(x.key)))}.`;
  return s;
}

function chartLine(c: BarDetail['chart']): string {
  const parts = [`${c.lagna} lagna`];
  if (c.moon) parts.push(`natal Moon in ${c.moon}`);
  if (c.maha) parts.push(`${pointName(c.maha)} mahadasha${c.antar ? `, ${pointName(c.antar)} antardasha` : ''}`);
  return parts.join(', ');
}

function section(title: string, body: SafeHtml | SafeHtml[]): SafeHtml {
  return html`<section class="sh-sec"><h3 class="lbl">${title}</h3>${body}</section>`;
}

function bodyMarkup(d: BarDetail, areas: ShownArea[] | null, unit: string, tz: string): SafeHtml {
  const sum = html`<div class="sh-sum"><b class="sh-score">${Math.round(d.score)}</b> <span class="ar-band is-${areaBand(d.score)}">${areaBand(d.score)}</span><p class="sh-lede">${lede(d, unit)}</p></div>`;
  const moved = new Map(d.moved.map((m) => [m.id, m]));
  const areaList = [...d.areas]
    .sort((a, b) => b.score - a.score)
    .map((a) => {
      const m = moved.get(a.id);
      const delta = m && m.from !== null ? m.delta : null;
      const mark =
        delta === null || Math.abs(delta) < MOVE_MIN
          ? html`<span class="sh-area-d">·</span>`
          : html`<span class="sh-area-d ${delta > 0 ? 'is-up' : 'is-down'}">${delta > 0 ? '▲' : '▼'}${Math.abs(delta).toFixed(1)}</span>`;
      return html`<div class="sh-area" data-learn="area:${a.id}" role="button" tabindex="0"><span class="sh-area-n">${a.label}</span>${areaMeter(a.score)}<span class="sh-area-s">${Math.round(a.score)}</span>${mark}</div>`;
    });
  const areasSec = section('Area by area', [
    html`${areaList}`,
    html`<p class="sh-legend"><span>▲▼ against the ${unit} before</span><span>50 is neutral</span></p>`,
  ]);

  const drvs = [
    d.drivers.lifts.length
      ? html`<div class="sh-drvs"><h4 class="sh-sub is-up">Lifts it</h4>${d.drivers.lifts.map((x) => driverBlock(x, 'is-lift'))}</div>`
      : null,
    d.drivers.holds.length
      ? html`<div class="sh-drvs"><h4 class="sh-sub is-down">Holds it back</h4>${d.drivers.holds.map((x) => driverBlock(x, 'is-hold'))}</div>`
      : null,
  ];
  const why = section(`Why it reads ${d.offset >= 0 ? 'high' : 'low'} — for this chart`, [
    html`${drvs}`,
    html`<p class="hint">Read for ${chartLine(d.chart)}. Gochara is counted from the natal Moon and lordship from the lagna, so the same sky weighs differently on another chart, which is what the numbers beside each reason show.</p>`,
  ]);

  const anyMoved = d.moved.some((m) => m.from !== null && Math.abs(m.delta) >= MOVE_MIN);
  const changes = d.changes.length
    ? d.changes.map((c) => {
        const when =
          unit === 'month'
            ? dayMon(c.date, tz)
            : `${c.before ? `${formatterFor(tz, { weekday: 'short' }).format(c.date)} ` : ''}${time(c.date, tz)}`;
        const fav =
          c.favourFrom !== null && c.favourTo !== null
            ? html`<div class="sh-chg-f">favour for this chart ${c.favourFrom} → <b class="${c.favourTo > c.favourFrom ? 'is-up' : c.favourTo < c.favourFrom ? 'is-down' : ''}">${c.favourTo}</b>${c.why ? ` · ${c.why}` : ''}</div>`
            : null;
        return html`<div class="sh-chg"><b class="g-col" style="${grahaStyle(c.key)}">${when}</b> ${c.text}${c.retrograde ? ' (vakri)' : ''}${c.before ? html` <span class="sh-chg-when">— in the ${unit} before</span>` : null}${fav}</div>`;
      })
    : html`<p class="hint">${anyMoved ? `No graha changed sign across the two ${unit}s. The difference comes from a graha turning vakri or combust, or moving in or out of a dignity inside its sign.` : `Nothing changed sign since the ${unit} before, and the areas read the same.`}</p>`;
  const top = d.moved.filter((m) => m.from !== null && Math.abs(m.delta) >= MOVE_MIN).slice(0, 3);
  const movedLine = top.length
    ? html`<p class="sh-moved">Moved most: ${top.map((m, i) => html`${i ? ', ' : ''}<span class="${m.delta >= 0 ? 'is-up' : 'is-down'}">${m.label} ${signedFixed(m.delta)}</span>`)}</p>`
    : null;
  const changed = section(`What changed since the ${unit} before`, [html`${changes}`, html`${movedLine}`]);

  const contacts = d.contacts.length
    ? section(`Contacts in orb ${unit === 'month' ? 'at mid-month' : 'that day'}`, [
        html`${d.contacts.map(
          (c) =>
            html`<div class="sh-ct-row is-${c.lean}">${contactPair(c, 'ct-pair')}<span class="sh-ct-t" title="${c.text}">${contactPairText(c)} <i>${c.orb.toFixed(1)}°</i></span><span class="ct-num">${c.impact}</span><span class="ct-lean is-${c.lean}">${c.lean}</span></div>`,
        )}`,
        html`<p class="hint">Today's grahas against the birth chart by degree. Listed beside the score, not counted in it: the bars read houses, these read aspects.</p>`,
      ])
    : null;
  const words = areas?.length
    ? html`<section class="sh-sec"><details class="sh-words"><summary>Each area in words</summary>${areas.map((a) => areaRow(a, tz))}</details></section>`
    : null;
  return html`${sum}${areasSec}${why}${changed}${contacts}${words}<p class="hint sh-foot">This tells where the grahas stand on this ${unit} and how they sit with this chart: arithmetic about positions, not a claim about what it holds.</p>`;
}

/** Fills the open sheet from its state. */
export function renderBarSheet(): void {
  if (!root || !state) return;
  const { series, index: i, profile, tz } = state;
  const s = series[i];
  if (!s) return;
  const unit = s.unit === 'month' ? 'month' : 'day';
  const q = <T extends HTMLElement>(sel: string) => root!.querySelector<T>(sel);
  q('#sh-kicker')!.textContent = `${unit === 'month' ? 'Month' : 'Day'} ${i + 1} of ${series.length}`;
  const fields: Intl.DateTimeFormatOptions =
    unit === 'month' ? { month: 'long', year: 'numeric' } : { weekday: 'long', day: 'numeric', month: 'long' };
  q('#sh-title')!.textContent = formatterFor(tz, fields).format(s.at);
  for (const b of root.querySelectorAll<HTMLButtonElement>('[data-sh-step]')) {
    const to = i + Number(b.dataset.shStep);
    b.disabled = to < 0 || to >= series.length;
  }
  const body = q('#sh-body')!;
  let detail: BarDetail | null = null;
  let areas: ShownArea[] | null = null;
  try {
    detail = barDetail(profile, s, { prev: series[i - 1] ?? null, stretch: series });
  } catch (err) {
    console.warn('korvan: the bar could not be taken apart', err);
  }
  if (detail) {
    try {
      areas = (unit === 'month' ? monthAreaReading(profile, s.at) : dayAreaReading(profile, s.at))?.areas ?? null;
    } catch (err) {
      console.warn('korvan: the bar’s areas could not be read', err);
    }
  }
  patch(body, detail ? bodyMarkup(detail, areas, unit, tz) : html`<p class="hint">This one could not be worked out for this profile.</p>`);
  body.scrollTop = 0;
}
