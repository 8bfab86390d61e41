/** The Personal tab's and the generic view's markup, put together from the cards. */
import { lifeAreas, type AreaScore, type GenericReading, type Reading } from '../../analysis';
import { meanScore, areaWhy } from '../../drawings/radar';
import { GRAHA_BY_KEY, RASHIS, type GrahaPosition, type NextChange, type TransitClockRow } from '../../engine';
import { ordinal, weekdayDate } from '../../format/format';
import { html, type SafeHtml } from '../../format/html';
import { chartControls, dayScrubber, profileChooser, profileChooserBody, profileRowClass, type ChooserProfile } from './controlsMarkup';
import { dashaCard, type DashaOpen } from './dashaMarkup';
import type { DashaMode } from './options';
import { changeRow, grahaRow, hoverHint } from './grahaMarkup';
import { scoredHeader, strengthCard } from './scoredMarkup';
import { yogasCard } from './yogaMarkup';

const LAYER_TITLES: Readonly<Record<string, string>> = Object.freeze({
  natal: 'Birth kundli \u00b7 the chart you were born under',
  transit: 'Transit kundli \u00b7 today in your houses',
  both: 'Transit kundli \u00b7 today over your birth chart',
});

/** The grahas of the houses 1 to 12, each with its house number. */
export function grahaList(houses: GenericReading['houses']): { graha: GrahaPosition; house: number }[] {
  return houses.flatMap((row) => row.grahas.map((graha) => ({ graha, house: row.house })));
}

/** The area leading the chart: the one farthest from 50, the first on a tie. */
export function leadingArea(areas: readonly AreaScore[]): AreaScore | null {
  return areas.reduce<AreaScore | null>((best, a) => (!best || Math.abs(a.score - 50) > Math.abs(best.score - 50) ? a : best), null);
}

/** The chosen modes, each falling back without a birth chart. */
export interface PersonalModes {
  hasNatal: boolean;
  areaChart: 'natal' | 'transit';
  balaChart: 'natal' | 'transit';
  layer: string;
  dashaMode: DashaMode;
}

export function personalModes(
  p: Reading,
  options: { layer?: string; areaMode?: string; balaMode?: string; dashaMode?: DashaMode },
): PersonalModes {
  const hasNatal = !!p.natalHouses;
  return {
    hasNatal,
    areaChart: hasNatal && options.areaMode === 'natal' ? 'natal' : 'transit',
    balaChart: hasNatal && options.balaMode === 'natal' ? 'natal' : 'transit',
    layer: hasNatal ? (options.layer ?? 'both') : 'transit',
    dashaMode: p.dashaLife && options.dashaMode === 'life' ? 'life' : 'running',
  };
}

/** The six area scores of the chart shown. */
export function areaScores(p: Reading, chart: 'natal' | 'transit'): AreaScore[] {
  return chart === 'natal' && p.natalHouses
    ? lifeAreas({ houses: p.natalHouses, favour: p.natalFavour ?? {} }, { kind: 'natal' })
    : lifeAreas({ houses: p.houses, favour: p.favour }, { kind: 'transit' });
}

function placementBoxes(p: Reading): SafeHtml {
  const labels: Record<string, string> = { maha: 'Maha', antar: 'Antar', pratyantar: 'Pratyantar' };
  return html`${p.dashaPlacement.map(
    (d) =>
      html`<div class="dbox" data-learn="graha:${d.key}" role="button" tabindex="0"><span class="kv-k">${labels[d.level] ?? d.level}</span><span class="dbox-v" style="color:var(--g-${d.key})">${d.meta.sa}</span><span class="kv-t">${RASHIS[d.rashi.index].sa} \u00b7 H${d.house}${d.retrograde ? ' \u211e' : ''}</span></div>`,
  )}`;
}

function flagTags(p: Reading): SafeHtml {
  const tags = [
    p.sadeSati.active
      ? html`<span class="tag bad" data-learn="concept:sadesati" role="button" tabindex="0">Sade Sati \u00b7 ${p.sadeSati.phase ?? ''}</span>`
      : html`<span class="tag ok" data-learn="concept:sadesati" role="button" tabindex="0">No Sade Sati \u00b7 Shani ${ordinal(p.sadeSati.house)} from Moon</span>`,
  ];
  if (p.kantaka.active)
    tags.push(
      html`<span class="tag warn" data-learn="concept:kantaka" role="button" tabindex="0">Kantaka Shani \u00b7 ${ordinal(p.kantaka.house)}</span>`,
    );
  for (const h of p.natalHits) {
    const t = GRAHA_BY_KEY[h.transit].sa;
    const n = GRAHA_BY_KEY[h.natal as keyof typeof GRAHA_BY_KEY]?.sa ?? h.natal;
    tags.push(
      html`<span class="tag warn" data-learn="graha:${h.transit}" role="button" tabindex="0">${h.returning ? `${t} return` : `${t} on natal ${n}`}</span>`,
    );
  }
  return html`${tags.map((t, i) => (i ? html` ${t}` : t))}`;
}

function areasCard(areas: readonly AreaScore[], chart: 'natal' | 'transit', hasNatal: boolean): SafeHtml {
  const mean = meanScore(areas);
  const lead = leadingArea(areas);
  const rows = areas.map(
    (a) =>
      html`<li class="rd-row is-${a.band}" data-learn="area:${a.id}" role="button" tabindex="0" data-area="${a.id}"><span class="rd-name">${a.label}</span><span class="rd-bar" style="--mean:${mean.toFixed(1)}%"><i style="width:${a.score}%"></i></span><span class="rd-num">${a.score}</span><span class="rd-band">${a.band}</span></li>`,
  );
  const natal =
    chart === 'natal' ? ' The birth chart drops the Gochara term, leaving lordship, dignity and condition on the common scale.' : '';
  return html`<section class="card rd-card">${scoredHeader('Areas of life', { name: 'area', topic: 'concept:areas', mode: chart, hasNatal })}<div class="rd-wrap"><div class="rd-host" id="radar-host"></div><ol class="rd-rank" role="none">${rows}</ol></div><p class="ch-cap" id="radar-cap">${lead ? areaWhy(lead) : ''}</p><p class="hint">These scores restate the chart rather than forecast it: a graha at neutral drops out, and each area is measured against its own long-run norm, so every spoke means the same. The five words each name about a fifth of the measured range, and the dashed ring is this chart\u2019s own average across the six (${Math.round(mean)}).${natal}</p></section>`;
}

function grahasCard(rows: SafeHtml[], now: Date, tz: string, favourHead: boolean): SafeHtml {
  return html`<section class="card gr-card"><div class="card-h"><span class="lbl">Grahas \u00b7 sidereal Lahiri</span>${favourHead ? html`<span class="lbl" data-learn="concept:favour" role="button" tabindex="0">% favourable</span>` : ''}<span class="fig">${weekdayDate(now, tz)}</span></div>${rows}</section>`;
}

function changesCard(rows: SafeHtml[]): SafeHtml {
  return html`<section class="card ev-card"><div class="card-h"><span class="lbl">Next change per graha</span><span class="lbl">soonest first</span></div>${rows}</section>`;
}

/**
 * Everything renderPersonal writes, as `patchParts` parts: the profile row,
 * the two columns of cards and the divisional card (a section), so that a
 * change of the profile's name redraws its row alone, and a divisional card
 * left as it is costs nothing.
 */
export function personalParts(options: {
  reading: Reading;
  profiles: readonly ChooserProfile[];
  active: ChooserProfile | null;
  modes: PersonalModes;
  areas: readonly AreaScore[];
  clock: readonly TransitClockRow[];
  changes: readonly NextChange[];
  now: Date;
  tz: string;
  live: boolean;
  dayOffset: number;
  showAspects: boolean;
  dashaOpen: DashaOpen;
  yogaTab: string | null;
  varga: SafeHtml;
}): { layout: SafeHtml; parts: Record<'who' | 'cols' | 'varga', SafeHtml> } {
  const { reading: p, modes } = options;
  const clockOf = new Map(options.clock.map((c) => [c.graha, c]));
  const houseOf = new Map(p.houses.map((h) => [h.signIndex, h.house]));
  const kundli = html`<section class="card ch-card"><div class="card-h"><span class="lbl">${LAYER_TITLES[modes.layer] ?? LAYER_TITLES.both}</span><span class="fig" data-learn="concept:lagna" role="button" tabindex="0">${p.lagna.sa} lagna</span><button type="button" class="ai-btn" data-send-ai title="Copy this chart as context for a language model">Send to AI</button></div>${chartControls({ layer: modes.layer, hasNatal: modes.hasNatal, showAspects: options.showAspects })}<div class="chart-wrap" id="chart-host"></div>${modes.layer === 'both' ? html`<div class="ch-legend"><span class="is-transit">transit</span><span class="is-natal">birth chart</span></div>` : ''}<p class="ch-cap" id="chart-cap">${hoverHint()}</p>${dayScrubber({ now: options.now, live: options.live, dayOffset: options.dayOffset })}</section>`;
  const dasha = dashaCard(p, {
    mode: modes.dashaMode,
    open: options.dashaOpen,
    tz: options.tz,
    now: options.now,
    running: placementBoxes(p),
    flags: flagTags(p),
  });
  const grahas = grahaList(p.houses).map(({ graha: g, house }) =>
    grahaRow(g, clockOf.get(g.key) ?? null, house, options.tz, p.favour[g.key] ?? null),
  );
  const strength = modes.balaChart === 'natal' && p.natalBala ? p.natalBala : p.bala;
  const changes = options.changes.map((c) => changeRow(c, (s) => houseOf.get(s) ?? 0, options.tz, options.now));
  return {
    layout: html`<div class="${profileRowClass(options.profiles)}" data-part-body="who"></div><div class="cols pe-cols" data-part-body="cols"></div><section data-part="varga"></section>`,
    parts: {
      who: profileChooserBody(options.profiles, options.active),
      cols: html`<div class="pe-col">${kundli}${areasCard(options.areas, modes.areaChart, modes.hasNatal)}${dasha}${yogasCard(p, options.yogaTab)}</div><div class="pe-col">${grahasCard(grahas, options.now, options.tz, true)}${strengthCard(strength, { mode: modes.balaChart, hasNatal: modes.hasNatal })}${changesCard(changes)}</div>`,
      varga: options.varga,
    },
  };
}

/** The view without a profile: the sky by sign, the grahas, their changes and an invitation. */
export function genericMarkup(options: {
  generic: GenericReading;
  profiles: readonly ChooserProfile[];
  clock: readonly TransitClockRow[];
  changes: readonly NextChange[];
  now: Date;
  tz: string;
  live: boolean;
  dayOffset: number;
  showAspects: boolean;
}): SafeHtml {
  const clockOf = new Map(options.clock.map((c) => [c.graha, c]));
  const grahas = grahaList(options.generic.houses).map(({ graha: g }) => grahaRow(g, clockOf.get(g.key) ?? null, null, options.tz, null));
  const changes = options.changes.map((c) => changeRow(c, null, options.tz, options.now));
  const chart = html`<section class="card ch-card"><div class="card-h"><span class="lbl">Rashi chakra \u00b7 today\u2019s sky by sign</span><span class="fig">no lagna set</span></div>${chartControls({ layer: 'transit', hasNatal: false, showAspects: options.showAspects })}<div class="chart-wrap" id="chart-host"></div><p class="ch-cap" id="chart-cap">${hoverHint()}</p>${dayScrubber({ now: options.now, live: options.live, dayOffset: options.dayOffset })}<p class="hint">Mesha sits in the first box because there is no ascendant yet. With a profile the same twelve boxes become that person\u2019s houses: the grahas do not move, the frame does.</p></section>`;
  const invite = html`<section class="card is-invite"><div class="card-h"><span class="lbl">What a profile adds</span><span class="lbl">nothing above changes</span></div><p class="inv-lead">This page is the same sky for everyone. A profile reads it into one person\u2019s own houses, and that unlocks the rest of the tab.</p><ul class="inv-list"><li><b>Lagna rashi alone</b> \u2014 the house of each transiting graha, how welcome each one is, the areas of life and today\u2019s yogas.</li><li><b>Birth date, time and place</b> \u2014 the ascendant computed rather than stated, the birth chart drawn under the transit, the Vimshottari dasha to all three levels, Sade Sati and the birth-chart yogas.</li></ul><button type="button" class="btn" data-add-profile>Add a profile</button><p class="inv-note">Stored on this machine only. Nothing here is sent anywhere.</p></section>`;
  return html`${profileChooser(options.profiles, null)}<div class="cols pe-cols"><div class="pe-col">${chart}${invite}</div><div class="pe-col">${grahasCard(grahas, options.now, options.tz, false)}${changesCard(changes)}</div></div>`;
}
