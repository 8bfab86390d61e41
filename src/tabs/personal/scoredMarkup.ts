/** The header shared by the two scored cards, and the Graha strength card. */
import { BALA_MAX_VIRUPAS, BALA_OMITTED, BALA_PARTS, type GrahaBala } from '../../analysis';
import { html, type SafeHtml } from '../../format/html';
import { INFO_ICON } from './icons';

/** The title of a control that needs a birth chart when there is none. */
export const NEEDS_BIRTH = 'Add a birth date, time and place to read the birth chart';

/** The round info button carrying a topic. */
export function infoButton(topic: string, title = 'How this is worked out'): SafeHtml {
  return html`<button type="button" class="icon-btn info-btn" data-learn="${topic}" title="${title}" aria-label="${title}">${INFO_ICON}</button>`;
}

/**
 * A scored card's header with its Birth/Transit switch.
 * @param title the card's title
 * @param options name "area" or "bala", the info topic, the mode shown and whether a birth chart exists
 */
export function scoredHeader(title: string, options: { name: string; topic: string; mode: string; hasNatal: boolean }): SafeHtml {
  const btn = (mode: string, label: string) => {
    const on = mode === options.mode;
    const off = mode === 'natal' && !options.hasNatal;
    return html`<button type="button" class="seg-btn${on ? ' is-on' : ''}" role="tab" aria-selected="${on ? 'true' : 'false'}" data-scored="${options.name}:${mode}"${off ? html` disabled title="${NEEDS_BIRTH}"` : ''}>${label}</button>`;
  };
  return html`<div class="card-h"><span class="lbl">${title}</span><div class="seg seg-tiny" role="tablist" aria-label="Which chart to score">${btn('natal', 'Birth')}${btn('transit', 'Transit')}</div>${infoButton(options.topic)}</div>`;
}

const partLabel = (id: string) => BALA_PARTS.find((p) => p.id === id)?.label ?? id;

function balaTitle(b: GrahaBala): string {
  const lines = [`${b.meta.sa} \u00b7 ${b.virupas} of ${BALA_MAX_VIRUPAS} virupas (${b.rupas} rupas)`];
  for (const p of b.parts) {
    const note = BALA_PARTS.find((x) => x.id === p.id);
    lines.push(`${String(p.value).padStart(5)}  ${note?.label ?? p.id} \u2014 ${p.note}`);
  }
  return lines.join('\n');
}

/**
 * The Graha strength card.
 * @param list the seven grahas' strength, sun to saturn
 * @param options the chart shown ("natal" or "transit") and whether a birth chart exists
 */
export function strengthCard(list: readonly GrahaBala[], options: { mode: string; hasNatal: boolean }): SafeHtml {
  const at = options.mode === 'natal' ? 'at birth' : 'today';
  const rows = list.map(
    (b) =>
      html`<li class="bl-row is-${b.band}" data-learn="graha:${b.key}" role="button" tabindex="0" title="${balaTitle(b)}"><span class="bl-glyph" style="color:var(--g-${b.key})">${b.meta.glyph}</span><span class="bl-name">${b.meta.sa}</span><span class="bl-bar"><i style="width:${b.pct}%;background:var(--g-${b.key})"></i></span><span class="bl-num">${b.pct}</span><span class="bl-band">${b.band}</span></li>`,
  );
  let caption = '';
  if (list.length) {
    const strongest = list.reduce((a, b) => (b.pct > a.pct ? b : a));
    const weakest = list.reduce((a, b) => (b.pct < a.pct ? b : a));
    caption = `${strongest.meta.sa} is carrying the most ${at} \u2014 ${partLabel(strongest.high.id)} at ${strongest.high.value} of 60. ${weakest.meta.sa} the least, held down by ${partLabel(weakest.low.id)}.`;
  }
  const approx = list.length > 0 && !list[0].exact;
  const natalHint =
    options.mode === 'natal'
      ? html`<p class="hint">Shadbala was written for a birth chart, so this is the reading it was meant for. The transit view asks the same six questions of today\u2019s sky instead.</p>`
      : null;
  const labels = BALA_PARTS.map((p) => p.label).join(', ');
  return html`<section class="card bl-card">${scoredHeader('Graha strength', { name: 'bala', topic: 'concept:bala', mode: options.mode, hasNatal: options.hasNatal })}<div class="rd-wrap"><div class="rd-host" id="bala-host"></div><ol class="bl-list" role="none">${rows}</ol></div><p class="ch-cap" id="bala-cap">${caption}</p>${natalHint}<p class="hint">Six measures, each 0\u201360 virupas, totalling out of 360: ${labels}. Hover a row for its breakdown. Strength is not favour: a graha at full power can still be the one making the week difficult. The two charts answer different questions and are best read against each other.${approx ? ' The ascendant is taken at the start of the lagna rashi, since no birth time is recorded, which makes Dig bala approximate.' : ''}</p><p class="hint bl-omit"><b>Not computed, so not in the total:</b> ${BALA_OMITTED.join('; ')}. This is six of Shadbala\u2019s measures, not Shadbala.</p></section>`;
}
