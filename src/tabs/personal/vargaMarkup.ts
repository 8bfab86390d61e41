/** The divisional-charts card's markup: the table, the legends, the chips and the slides. */
import {
  BHAVAS,
  DIGNITY_PHRASES,
  vargaPlacementLines,
  vargaSummary,
  type Reading,
  type VargaChart,
  type VargaCharts,
} from '../../analysis';
import { GRAHAS, RASHIS } from '../../engine';
import { html, type SafeHtml } from '../../format/html';
import { infoButton } from './scoredMarkup';
import { KARAKA_OF, VARGA_BAND_WORDS } from './vargaTables';

/** A rashi's glyph drawn as text, never as a picture. */
export function rashiGlyph(index: number): string {
  return `${RASHIS[index].glyph}\ufe0e`;
}

/** What keeps a card: the profile's id, its updatedAt and the ascendant to four decimals, joined by "|". */
export function vargaCardKey(r: Pick<Reading, 'profile' | 'natal'>): string {
  const asc = r.natal ? r.natal.ascendant.toFixed(4) : '';
  return [r.profile.id ?? '', r.profile.updatedAt ?? '', asc].join('|');
}

/** The table of every graha's rashi and tone in every chart. */
export function vargaMatrix(vc: VargaCharts): SafeHtml {
  const head = vc.charts.map(
    (c, i) =>
      html`<span class="vg-cell" role="columnheader"><button type="button" class="vg-mh" data-vg-go="${i}" title="${c.id} ${c.name} \u2014 ${c.of}">${c.id}</button></span>`,
  );
  const rows = GRAHAS.map((g) => {
    const s = vc.strength[g.key];
    const band = s?.band ?? 'none';
    const score = s && s.vimshopaka !== null ? s.vimshopaka.toFixed(1) : '\u2014';
    const cells = vc.charts.map((c, i) => {
      const p = c.grahas[g.key];
      if (!p) return html`<span class="vg-c" role="cell"></span>`;
      const title = `${g.sa} in ${RASHIS[p.sign].sa} in the ${c.id} \u2014 ${DIGNITY_PHRASES[p.dignity]}${p.repeats ? '; same rashi as in the D1' : ''}`;
      return html`<span class="vg-cell" role="cell"><button type="button" class="vg-c vg-t-${p.tone}${p.repeats ? ' is-rep' : ''}" data-vg-go="${i}" title="${title}">${rashiGlyph(p.sign)}</button></span>`;
    });
    return html`<div class="vg-mrow" role="row"><span class="vg-cell" role="rowheader"><span class="vg-mg vg-b-${band}" data-learn="graha:${g.key}" role="button" tabindex="0" title="${VARGA_BAND_WORDS[band]}">${g.sa}</span></span><span class="vg-mv" role="cell">${score}</span>${cells}</div>`;
  });
  return html`<div class="vg-matrix" role="table" aria-label="Each graha\u2019s dignity in each of the sixteen charts"><div class="vg-mrow vg-mhead" role="row"><span class="vg-mg" role="columnheader">Graha</span><span class="vg-mv" role="columnheader" title="Vimshopaka, out of 20">/20</span>${head}</div>${rows}</div>`;
}

/** One slide: the chart's head, what it is read for, its kundli host, its sentences and each graha's place. */
export function vargaSlide(vc: VargaCharts, c: VargaChart, index: number): SafeHtml {
  const vargottama = c.id === 'D9' && vc.lagnaVargottama ? ' (vargottama)' : '';
  const each: SafeHtml[] = [];
  for (const g of GRAHAS) {
    const p = c.grahas[g.key];
    if (!p) continue;
    const [first, second] = vargaPlacementLines(vc, c.id, g.key, { bhava: BHAVAS, karaka: KARAKA_OF });
    each.push(html`<p class="vg-pl vg-t-${p.tone}"><b>${first}</b> <span>${second}</span></p>`);
  }
  const desc = vargaSummary(vc, c.id).map((s) => html`<p>${s}</p>`);
  return html`<section class="vg-slide" data-vg-i="${index}" aria-label="${c.id} ${c.name}"><div class="vg-slide-h"><b>${c.id}</b> <span class="vg-name">${c.name}</span> <span class="vg-w" title="Its weight in the Vimshopaka, out of 20">${c.weight} / 20</span></div><div class="vg-of">${c.of} \u00b7 lagna ${RASHIS[c.lagnaSign].sa}${vargottama}</div><div class="vg-chart" data-vg-chart="${c.id}"></div><div class="vg-desc">${desc}</div><details class="vg-each"><summary>Each graha in the ${c.id}</summary>${each}</details></section>`;
}

const LEGEND: readonly [string, string][] = [
  ['ex', 'exalted'],
  ['own', 'own \u00b7 moolatrikona'],
  ['fr', 'friend\u2019s sign'],
  ['ne', 'neutral'],
  ['en', 'enemy\u2019s sign'],
  ['deb', 'debilitated'],
];

/**
 * The whole card; without divisional charts a card with its hint only.
 * @param at the chart shown, whose chip is marked
 */
export function vargaCard(r: Pick<Reading, 'vargas' | 'profile' | 'natal'>, at = 0): SafeHtml {
  const vc = r.vargas;
  if (!vc) {
    return html`<section class="card vg-card"><div class="card-h"><span class="lbl">Divisional charts</span></div><p class="hint">The sixteen divisional charts are cut from the birth chart\u2019s own degrees, so they need a birth date, time and place.</p></section>`;
  }
  const swatches = LEGEND.map(([t, label]) => html`<span class="vg-sw vg-t-${t}"><i></i>${label}</span>`);
  const chips = vc.charts.map(
    (c, i) => html`<button type="button" class="${i === at ? 'vg-chip is-on' : 'vg-chip'}" role="tab" data-vg-go="${i}">${c.id}</button>`,
  );
  return html`<section class="card vg-card" data-vg-key="${vargaCardKey(r)}"><div class="card-h"><span class="lbl">Divisional charts \u00b7 the sixteen vargas</span><span class="vg-h-r"><button type="button" class="ai-btn" data-vg-ai title="Copy only the divisional charts, as context for a language model">Copy for AI</button>${infoButton('concept:vargas', 'How these are worked out')}</span></div>${vargaMatrix(vc)}<div class="vg-legend">${swatches}<span class="vg-sw"><span class="vg-dot"></span>same rashi as the D1</span></div><div class="vg-legend is-names">Names are coloured by strength across all sixteen (Vimshopaka out of 20): <b class="vg-b-high">high</b> 15+ \u00b7 <b class="vg-b-medium">medium</b> 10\u201315 \u00b7 <b class="vg-b-little">little</b> 5\u201310 \u00b7 <b class="vg-b-lowest">weakest</b> under 5</div><div class="vg-nav"><button type="button" class="icon-btn vg-step" data-vg-step="-1" aria-label="Previous chart">\u2039</button><div class="vg-chips" role="tablist" aria-label="Which chart">${chips}</div><button type="button" class="icon-btn vg-step" data-vg-step="1" aria-label="Next chart">\u203a</button></div><div class="vg-slider">${vc.charts.map((c, i) => vargaSlide(vc, c, i))}</div><p class="hint">These are Parashara\u2019s sixteen vargas, each cut from the birth chart\u2019s own degrees by its own rule. A graha whose dignity repeats across many of them \u2014 the same own sign, exaltation or birth-chart rashi turning up again \u2014 is the one the charts agree on. The descriptions say where each graha stands and what the chart is read for, not what will happen.</p></section>`;
}
