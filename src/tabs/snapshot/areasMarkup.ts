/** The "Area by area" card: the six areas read for the day, the month or the life. */
import type { AreaChange, AreaNarrative, AreaReading, LifeAreaRecord } from '../../analysis';
import { dayMon, formatterFor } from '../../format/format';
import { html, type SafeHtml } from '../../format/html';
import { grahaStyle } from './small';

export type ReadingSpan = 'day' | 'month' | 'life';

/** What the card reads of an area: the narrative fields, and the month's sign changes or the life sections. */
export type ShownArea = AreaNarrative & { changes?: AreaChange[] };
export type AnyAreaReading = AreaReading<ShownArea> | AreaReading<LifeAreaRecord>;

const SPANS: readonly { id: ReadingSpan; label: string }[] = [
  { id: 'day', label: 'Today' },
  { id: 'month', label: 'This month' },
  { id: 'life', label: 'Life' },
];

const SPAN_HINTS: Readonly<Record<ReadingSpan, string>> = Object.freeze({
  life: "The birth chart, area by area: every graha standing in, aspecting or ruling each area's houses, the area's karaka, the divisional chart cut for it, the yogas that involve it and whether a running dasha lord is one of them. Each strength is read across all sixteen divisional charts. Scores are the birth chart's own.",
  month:
    'Read at the middle of the month, without the Moon — it passes through every house in four weeks, so where it stands on one day says little about the month. Sign changes inside the month are named with their dates.',
  day: "What stands in each area's houses today, and which grahas lift it or hold it back for this chart. Scores are the day's average, the same as the first bar below.",
});

function head(area: Pick<ShownArea, 'id' | 'label' | 'of' | 'score' | 'band'>, learnOnLabel: boolean): SafeHtml {
  const topic = `area:${area.id}`;
  return html`<div class="ar-head"><span class="ar-area"${learnOnLabel ? html` data-learn="${topic}" role="button" tabindex="0"` : ''}>${area.label}</span><span class="ar-of">${area.of ?? ''}</span><span class="ar-score">${area.score}</span><span class="ar-band is-${area.band}">${area.band}</span></div>`;
}

/** One area of the day or month reading. */
export function areaRow(area: ShownArea, tz: string): SafeHtml {
  const changes = area.changes?.length
    ? html`<ul class="ar-changes">${area.changes.map((c) => html`<li class="ar-change"><b class="g-col" style="${grahaStyle(c.key)}">${dayMon(c.date, tz)}</b> ${c.text}</li>`)}</ul>`
    : null;
  return html`<div class="ar-row" data-learn="area:${area.id}" role="button" tabindex="0">${head(area, false)}<p class="ar-seen">${area.seen}</p><p class="ar-lean">${area.lean}</p>${changes}</div>`;
}

/** One area of the life reading with its sections. */
export function lifeAreaBlock(area: LifeAreaRecord): SafeHtml {
  const secs = area.sections.map((s) => {
    const body = s.groups?.length
      ? s.groups.map((g) => html`<div class="lf-group"><b>${g.head}</b><ul>${g.lines.map((l) => html`<li>${l}</li>`)}</ul></div>`)
      : html`<ul>${(s.lines ?? []).map((l) => html`<li>${l}</li>`)}</ul>`;
    return html`<div class="lf-sec lf-${s.id}"><h4>${s.title}</h4>${body}</div>`;
  });
  return html`<div class="lf-area">${head(area, true)}<p class="ar-seen">${area.seen}</p><p class="ar-lean">${area.lean}</p><div class="lf-grid">${secs}</div></div>`;
}

function whenText(reading: AnyAreaReading | null, span: ReadingSpan, tz: string): string {
  if (span === 'life') return 'the birth chart, in full';
  if (!reading?.at) return '';
  const fields: Intl.DateTimeFormatOptions =
    span === 'month' ? { month: 'long', year: 'numeric' } : { weekday: 'long', day: 'numeric', month: 'long' };
  return formatterFor(tz, fields).format(reading.at);
}

/** The card with its span buttons, the areas and the span's hint. */
export function areaByAreaCard(reading: AnyAreaReading | null, { tz }: { tz: string }): SafeHtml {
  const span: ReadingSpan = reading?.span ?? 'day';
  const tabs = SPANS.map(
    (s) =>
      html`<button type="button" class="seg-btn${s.id === span ? ' is-on' : ''}" role="tab" aria-selected="${s.id === span ? 'true' : 'false'}" data-reading="${s.id}">${s.label}</button>`,
  );
  const areas = reading?.areas ?? [];
  const list = areas.length
    ? span === 'life'
      ? (areas as LifeAreaRecord[]).map(lifeAreaBlock)
      : (areas as ShownArea[]).map((a) => areaRow(a, tz))
    : html`<p class="hint">${span === 'life' ? 'Life reads the birth chart itself, so it needs a birth date, time and place.' : 'Nothing to read for this profile yet.'}</p>`;
  return html`<section class="card ar-card"><div class="card-h"><span class="lbl">Area by area</span><div class="seg sm" role="tablist" aria-label="Which span">${tabs}</div></div><div class="ar-when">${whenText(reading, span, tz)}</div><div class="ar-list${span === 'life' ? ' is-life' : ''}">${list}</div><p class="hint">${SPAN_HINTS[span]} It tells where the grahas are and how they sit with this chart, not what will happen, which no chart can say.</p></section>`;
}
