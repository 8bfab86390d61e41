/**
 * The Combine tab's markup: the selection card with its controls and the
 * reading card with the composed reading. Pure: text from records.
 */
import { BHAVAS, CHART_KINDS, DASHA_LEVELS, DASHA_LEVELS_NOTE, DASHA_NOTE, ordinal } from '../../analysis';
import { LINK_KINDS } from '../../analysis';
import { hasValidBirth, GRAHAS, NAKSHATRAS, RASHIS, type GrahaKey, type HasBirth } from '../../engine';
import { html, type SafeHtml } from '../../format/html';
import { nakshatraPadasInSign } from './dignity';
import type { CombinationReading, ComposedCombinationReading, ReadingLine } from './reading';
import { COMBINE_PRESETS, DASHA_LEVEL_KEYS, sanskrit, type CombineSelection } from './selection';
import { DIGNITY_CHOICES, DIGNITY_OPTIONS, type Dignity } from './tables';

/** A profile as the tab reads it. */
export interface CombineProfile extends HasBirth {
  id: string;
  name: string;
  lagnaSign?: number;
}

/** What the markup is drawn from. */
export interface CombineView {
  sel: CombineSelection;
  reading: CombinationReading;
  lagnaSign: number | null;
  lagnaName: string | null;
  profiles: readonly CombineProfile[];
  /** The status text shown in place of the resting one, or null. */
  status: string | null;
}

export const RESTING_STATUS = 'composed, not generated';

const dim = (text: string) => html`<span class="dim">${text}</span>`;
const selected = (on: boolean) => (on ? html` selected` : '');
const isOn = (on: boolean) => (on ? ' is-on' : '');

/** A dignity's label without its leading "in ", "in a ", "in an " or "in its ". */
export function shortDignity(d: Dignity): string {
  return DIGNITY_OPTIONS[d].label.replace(/^in (?:its |an |a )?/, '');
}

/** Markup of a reading line: escaped, with each run between "**" marks bold. */
export function lineMarkup(text: string): SafeHtml {
  // split with one group: the runs between the marks sit at the odd places
  return html`${text.split(/\*\*(.+?)\*\*/).map((run, i) => (i % 2 ? html`<b>${run}</b>` : run))}`;
}

// Lines that open a topic are buttons, so their lists are no lists to assistive technology.
const learnAttr = (l: ReadingLine) => (l.learn ? html` data-learn="${l.learn}" role="button" tabindex="0"` : html` role="none"`);
const lineItems = (lines: readonly ReadingLine[]) => lines.map((l) => html`<li${learnAttr(l)}>${lineMarkup(l.text)}</li>`);

function padText(padas: readonly number[]): string {
  if (padas.length === 4) return 'all padas';
  if (padas.length === 1) return `pada ${padas[0]}`;
  return `padas ${padas[0]}–${padas[padas.length - 1]}`;
}

/**
 * "Dasha filled from" the chart's name and the day: a name too long for the
 * line is cut (its whole text stays in the line's title and its text).
 * @param from the profile's name, " · " and the day, as stored
 */
function dashaFromLine(from: string): SafeHtml {
  const at = from.lastIndexOf(' · ');
  const name = at > 0 ? from.slice(0, at) : from;
  const day = at > 0 ? from.slice(at) : '';
  return html`<div class="cb-from" title="${`Dasha filled from ${from}`}">Dasha filled from <span class="cb-from-name" dir="auto">${name}</span>${day}</div>`;
}

function chartField(v: CombineView, takesDasha: boolean): SafeHtml {
  const { sel, profiles } = v;
  const known = profiles.some((p) => p.id === sel.profileId);
  return html`<div class="field">
    <label for="cb-profile">Chart ${dim(`— places each house in a rashi${takesDasha ? ' and fills the running dasha' : ''}`)}</label>
    <select id="cb-profile">
      <option value=""${selected(!known)}>— no chart —</option>
      ${profiles.map((p) => html`<option value="${p.id}"${selected(p.id === sel.profileId)} dir="auto">${p.name}</option>`)}
    </select>
    ${sel.dashaFrom && takesDasha ? dashaFromLine(sel.dashaFrom) : ''}
  </div>`;
}

function kindField(sel: CombineSelection): SafeHtml {
  return html`<div class="field"><span class="label">Reading</span>
    <div class="seg cb-kind">${Object.entries(CHART_KINDS).map(
      ([k, kind]) => html`<button type="button" class="seg-btn${isOn(sel.kind === k)}" data-kind="${k}">${kind.name}</button>`,
    )}</div></div>`;
}

function grahaField(sel: CombineSelection): SafeHtml {
  return html`<div class="field"><span class="label">Grahas ${dim('— pick as many as you like')}</span>
    <div class="cb-chips">${GRAHAS.map(
      (g) =>
        html`<button type="button" class="cb-chip${isOn(sel.grahas.includes(g.key))}" data-graha="${g.key}" style="--gc: var(--g-${g.key})" aria-pressed="${sel.grahas.includes(g.key)}"><span class="cb-glyph">${g.glyph}</span> ${g.sa}</button>`,
    )}</div></div>`;
}

// Several of these are longer than the select can show, so its title keeps the chosen one whole.
const relationText = (key: string): string => {
  const l = (LINK_KINDS as Record<string, { name: string; short: string }>)[key];
  return l ? `${l.name} · ${l.short}` : '';
};

function relationField(sel: CombineSelection): SafeHtml {
  return html`<div class="field"><label for="cb-rel">Related how</label>
    <select id="cb-rel" title="${relationText(sel.relation)}"${sel.grahas.length < 2 ? html` disabled` : ''}>${Object.entries(
      LINK_KINDS,
    ).map(([k]) => html`<option value="${k}"${selected(sel.relation === k)}>${relationText(k)}</option>`)}</select></div>`;
}

function houseField(sel: CombineSelection, lagnaSign: number | null): SafeHtml {
  const opts = [];
  for (let h = 1; h <= 12; h++) {
    const rashi = lagnaSign !== null ? ` · ${RASHIS[(lagnaSign + h - 1) % 12].sa}` : '';
    opts.push(html`<option value="${h}"${selected(sel.house === h)}>${ordinal(h)} · ${BHAVAS[h]?.name}${rashi}</option>`);
  }
  return html`<div class="field"><label for="cb-house">House</label>
    <select id="cb-house"><option value=""${selected(sel.house === null)}>— any house —</option>${opts}</select></div>`;
}

function nakshatraField(sel: CombineSelection, sign: number | null): SafeHtml {
  const option = (i: number) => html`<option value="${i}"${selected(sel.nakshatra === i)}>${i + 1}. ${NAKSHATRAS[i].name}</option>`;
  let extra: SafeHtml | string = '';
  let options: SafeHtml[];
  if (sign !== null) {
    const inSign = nakshatraPadasInSign(sign);
    const inside = new Set(inSign.map((n) => n.index));
    extra = html`<div class="cb-suggest" role="group" aria-label="Nakshatras in this house">${inSign.map(
      (n) =>
        html`<button type="button" class="cb-sug${isOn(sel.nakshatra === n.index)}" data-nak="${n.index}">${n.name} <span class="dim">${padText(n.padas)}</span></button>`,
    )}</div>`;
    const rest = NAKSHATRAS.map((_, i) => i).filter((i) => !inside.has(i));
    options = [
      html`<optgroup label="${`In ${RASHIS[sign].sa} — the ${ordinal(sel.house ?? 1)}`}">${inSign.map((n) => option(n.index))}</optgroup>`,
      html`<optgroup label="Elsewhere">${rest.map(option)}</optgroup>`,
    ];
  } else {
    if (sel.house !== null) extra = html`<p class="hint">Pick a chart and the nakshatras that fall in this house are offered here.</p>`;
    options = NAKSHATRAS.map((_, i) => option(i));
  }
  return html`<div class="field"><label for="cb-nak">Nakshatra${sign !== null ? html` ${dim(`— in ${RASHIS[sign].sa}`)}` : ''}</label>
    ${extra}
    <select id="cb-nak"><option value=""${selected(sel.nakshatra === null)}>— any nakshatra —</option>${options}</select></div>`;
}

function condField(reading: ComposedCombinationReading): SafeHtml {
  const rows = reading.conds.map((c) => {
    const name = html`<span class="cb-cond-name" style="--gc: var(--g-${c.key})">${sanskrit(c.key)}</span>`;
    if (c.key === 'rahu' || c.key === 'ketu') {
      return html`<div class="cb-cond">${name}<span class="cb-cond-note">always vakri · no dignity table</span></div>`;
    }
    const choice = (d: (typeof DIGNITY_CHOICES)[number]) => {
      const text = d === 'auto' ? `auto · ${c.auto ? shortDignity(c.auto) : 'needs a chart'}` : shortDignity(d);
      const on = d === 'auto' ? !c.manual : c.manual && c.dignity === d;
      return html`<option value="${d}"${selected(on)}>${text}</option>`;
    };
    return html`<div class="cb-cond">${name}
      <div class="seg seg-tiny cb-dir" role="group" aria-label="Direction">
        <button type="button" class="seg-btn${isOn(!c.retro)}" data-retro="${c.key}" data-val="0">Direct</button>
        <button type="button" class="seg-btn${isOn(c.retro)}" data-retro="${c.key}" data-val="1">Vakri</button>
      </div>
      <select class="cb-cond-d" data-dignity="${c.key}" aria-label="${`Dignity of ${c.key}`}">${DIGNITY_CHOICES.map(choice)}</select>
    </div>`;
  });
  return html`<div class="field"><span class="label">How each is placed</span><div class="cb-conds">${rows}</div></div>`;
}

function apartField(sel: CombineSelection): SafeHtml {
  return html`<div class="field cb-apart"><label for="cb-apart">Degrees apart ${dim('— optional, 0 to 30')}</label>
    <input id="cb-apart" type="number" min="0" max="30" step="0.5" inputmode="decimal" placeholder="not set" value="${sel.apart ?? ''}"></div>`;
}

function dashaBlock(v: CombineView): SafeHtml {
  const { sel, profiles } = v;
  const chart = profiles.find((p) => p.id === sel.profileId);
  const fields = DASHA_LEVEL_KEYS.map(
    (level) => html`<div class="field"><label for="${`cb-d-${level}`}">${DASHA_LEVELS[level].name}</label>
      <select id="${`cb-d-${level}`}" data-dasha="${level}"><option value=""${selected(!sel.dasha[level])}>— none —</option>${GRAHAS.map(
        (g) => html`<option value="${g.key}"${selected(sel.dasha[level] === g.key)}>${g.sa}</option>`,
      )}</select></div>`,
  );
  return html`<div class="cb-block">
    <div class="cb-sub"><span class="lbl">Running dasha</span><span class="lbl dim">optional</span></div>
    ${chart && !hasValidBirth(chart) ? html`<p class="hint">That chart has no birth date, time and place, so its dasha cannot be computed. Set the three by hand.</p>` : ''}
    <div class="cb-dasha">${fields}</div></div>`;
}

function presetBlock(): SafeHtml {
  return html`<div class="cb-block">
    <div class="cb-sub"><span class="lbl">Start from</span></div>
    <div class="cb-presets">${COMBINE_PRESETS.map((p, i) => html`<button type="button" class="cb-preset" data-preset="${i}">${p.label}</button>`)}</div>
    <button type="button" class="btn ghost cb-clear" data-clear>Clear</button></div>`;
}

function selectionCard(v: CombineView): SafeHtml {
  const { sel, reading } = v;
  const takesDasha = (CHART_KINDS as Record<string, { dasha: boolean }>)[sel.kind]?.dasha ?? true;
  const sign = reading.empty ? (sel.house !== null && v.lagnaSign !== null ? (v.lagnaSign + sel.house - 1) % 12 : null) : reading.sign;
  return html`<section class="card cb-card">
    <div class="card-h"><span class="lbl">Combination</span><span class="lbl">${v.lagnaName ? `read for ${v.lagnaName} lagna` : 'no lagna set'}</span></div>
    ${chartField(v, takesDasha)}
    ${kindField(sel)}
    ${grahaField(sel)}
    ${relationField(sel)}
    ${houseField(sel, v.lagnaSign)}
    ${nakshatraField(sel, sign)}
    ${reading.empty ? '' : condField(reading)}
    ${sel.grahas.length >= 2 && sel.relation === 'conjunct' ? apartField(sel) : ''}
    ${takesDasha ? dashaBlock(v) : ''}
    ${presetBlock()}
  </section>`;
}

function tags(r: ComposedCombinationReading, sel: CombineSelection): string[] {
  const out: string[] = [];
  const kind = (CHART_KINDS as Record<string, { name: string }>)[sel.kind] ?? CHART_KINDS.transit;
  out.push(kind.name);
  if (sel.house !== null) out.push(`${ordinal(sel.house)}${r.sign !== null ? ` · ${RASHIS[r.sign].sa}` : ''}`);
  if (sel.nakshatra !== null) out.push(NAKSHATRAS[sel.nakshatra].name);
  if (r.apart !== null) out.push(`${r.apart}° apart`);
  for (const c of r.conds) if (c.dignity && c.dignity !== 'neutral') out.push(`${sanskrit(c.key)} · ${shortDignity(c.dignity)}`);
  for (const c of r.conds) if (c.retro && c.key !== 'rahu' && c.key !== 'ketu') out.push(`${sanskrit(c.key)} · vakri`);
  return out;
}

function pairsBlock(r: ComposedCombinationReading): SafeHtml {
  const tag = (k: GrahaKey) =>
    html`<span class="tag cb-gtag" style="--g: var(--g-${k})" data-learn="${`graha:${k}`}" role="button" tabindex="0">${sanskrit(k)} <span class="cb-nature">${r.nature[k]}</span></span>`;
  return html`<div class="cb-sec cb-pairs"><h3 class="cb-h">How they sit together</h3>
    ${r.pairs.map(
      (p) => html`<div class="cb-pair">${tag(p.a)}
        <span class="cb-arrows">
          <span class="cb-arrow is-${p.ab}" title="${`How ${sanskrit(p.a)} regards ${sanskrit(p.b)}`}">${p.ab} →</span>
          <span class="cb-arrow is-${p.ba}" title="${`How ${sanskrit(p.b)} regards ${sanskrit(p.a)}`}">← ${p.ba}</span>
        </span>${tag(p.b)}</div>`,
    )}
    <p class="cb-key"><span class="cb-arrow is-friend">friend</span> <span class="cb-arrow is-neutral">neutral</span> <span class="cb-arrow is-enemy">enemy</span> each arrow is how one graha regards the other — the table is not symmetric</p></div>`;
}

function readingBody(r: ComposedCombinationReading, sel: CombineSelection): SafeHtml {
  const t = tags(r, sel);
  const dasha = r.sections.find((s) => s.id === 'dasha');
  return html`
    ${t.length ? html`<div class="cb-tags">${t.map((x) => html`<span class="tag">${x}</span>`)}</div>` : ''}
    <div class="cb-sec"><h3 class="cb-h">Effects</h3><ul class="cb-fx" role="none">${lineItems(r.effects)}</ul></div>
    ${r.pairs.length ? pairsBlock(r) : ''}
    ${
      dasha
        ? html`<details class="cb-more"><summary>${dasha.title}</summary><ul class="cb-fx" role="none">${lineItems(
            dasha.lines.filter((l) => l.text !== DASHA_NOTE && l.text !== DASHA_LEVELS_NOTE),
          )}</ul></details>`
        : ''
    }
    <div class="cb-sec cb-links"><h3 class="cb-h">Each on its own</h3>
      <div class="cb-link-row">${r.links.map((l) => html`<button type="button" class="cb-link" data-learn="${l.learn}">${l.label} →</button>`)}</div></div>
    <div class="cb-notes">${r.caveats.map((c) => html`<p class="cb-note">${c}</p>`)}</div>`;
}

function readingCard(v: CombineView): SafeHtml {
  const r = v.reading;
  return html`<section class="card cb-card cb-out">
    <div class="card-h"><span class="lbl">Reading</span>
      <span class="cb-acts"><span class="lbl cb-said" id="cb-said" aria-live="polite">${v.status ?? RESTING_STATUS}</span>
      ${r.empty ? '' : html`<button type="button" class="ai-btn" data-copy>Copy</button><button type="button" class="ai-btn" data-download>Download .txt</button>`}</span></div>
    <h2 class="cb-head">${r.headline}</h2>
    ${
      r.empty
        ? html`<p class="hint">Pick a graha to begin. Everything else is optional — a single graha in a single house is a reading, and so is two grahas with no house at all.</p>`
        : readingBody(r, v.sel)
    }
  </section>`;
}

/** The whole tab: the selection card and the reading card in two columns. */
export function combineMarkup(v: CombineView): SafeHtml {
  return html`<div class="cols cb">${selectionCard(v)}${readingCard(v)}</div>`;
}
