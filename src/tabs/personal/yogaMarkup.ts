/** The Yogas card: its three panes of birth-chart, transit and divisional yogas. */
import type { DetectedYoga, Reading, VargaYoga } from '../../analysis';
import { html, type SafeHtml } from '../../format/html';

/** A yoga as the card shows it; `learn` replaces the yoga's own topic. */
export type ShownYoga = Pick<DetectedYoga | VargaYoga, 'id' | 'name' | 'group' | 'tone' | 'detail'> & { learn?: string };

export type YogaTab = 'natal' | 'transit' | 'varga';

/** One yoga. */
export function yogaCard(y: ShownYoga): SafeHtml {
  return html`<div class="yg yg-${y.tone}" data-learn="${y.learn ?? `yoga:${y.id}`}" role="button" tabindex="0"><div class="yg-top"><span class="yg-name">${y.name}</span><span class="yg-group">${y.group}</span></div><div class="yg-why">${y.detail}</div></div>`;
}

/**
 * A pane's list with its count line.
 * @param list the yogas, or null when they cannot be read
 * @param hint the text shown for null
 */
export function yogaList(list: readonly ShownYoga[] | null, hint: string): SafeHtml {
  if (!list) return html`<p class="hint">${hint}</p>`;
  if (list.length === 0) return html`<p class="hint">No named combination detected.</p>`;
  const good = list.filter((y) => y.tone === 'good').length;
  const bad = list.filter((y) => y.tone === 'bad').length;
  return html`<div class="yg-sum">${list.length} detected \u00b7 ${good} favourable \u00b7 ${bad} difficult</div>${list.map(yogaCard)}`;
}

/** The pane shown: the chosen tab when it has something to show, else Birth when it can be read, else Transit. */
export function shownYogaTab(r: Pick<Reading, 'natalYogas' | 'vargaYogas'>, tab: string | null | undefined): YogaTab {
  if (tab === 'transit' || (tab === 'natal' && r.natalYogas) || (tab === 'varga' && r.vargaYogas)) return tab;
  return r.natalYogas ? 'natal' : 'transit';
}

const TABS: readonly [YogaTab, string][] = [
  ['natal', 'Birth'],
  ['transit', 'Transit'],
  ['varga', 'Divisional'],
];

/**
 * The Yogas card.
 * @param r the reading
 * @param tab the tab chosen earlier, or null
 */
export function yogasCard(r: Pick<Reading, 'natalYogas' | 'transitYogas' | 'vargaYogas'>, tab: string | null): SafeHtml {
  const shown = shownYogaTab(r, tab);
  const varga = r.vargaYogas ? r.vargaYogas.map((y) => ({ ...y, learn: 'concept:vargas' })) : null;
  const panes: Record<YogaTab, SafeHtml> = {
    natal: yogaList(
      r.natalYogas,
      'No birth chart yet. Add a birth date, time and place in Setup and the birth-chart yogas appear here \u2014 along with a computed Vimshottari dasha.',
    ),
    transit: html`${yogaList(r.transitYogas, '')}<p class="hint">Read against today\u2019s sky in this person\u2019s houses, so these come and go as the grahas move. A Gajakesari here means Jupiter is angular from the transiting Moon now \u2014 it is not a birth yoga.</p>`,
    varga: html`${yogaList(varga, 'The divisional charts are cut from the birth chart\u2019s degrees, so these need a birth date, time and place.')}<p class="hint">Read from the sixteen divisional charts below. Vargottama is a graha in the same rashi in the D1 and the D9; the -amsha names are Parashara\u2019s Vaisheshikamsha, counting how many charts put a graha in its own sign, exaltation or moolatrikona. A raja yoga whose grahas keep their dignity across the charts carries weight.</p>`,
  };
  const buttons = TABS.map(
    ([id, label]) =>
      html`<button type="button" class="seg-btn${id === shown ? ' is-on' : ''}" role="tab" aria-selected="${id === shown ? 'true' : 'false'}" data-yoga-tab="${id}">${label}</button>`,
  );
  const bodies = TABS.map(
    ([id]) => html`<div class="yg-pane${id === shown ? ' is-active' : ''}" data-yoga-pane="${id}">${panes[id]}</div>`,
  );
  return html`<section class="card yg-card"><div class="card-h"><span class="lbl">Yogas</span><span class="lbl">named combinations</span></div><div class="seg" role="tablist" aria-label="Which yogas">${buttons}</div>${bodies}</section>`;
}
