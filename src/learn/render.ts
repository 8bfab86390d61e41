/** The drawing of a topic, shared by the drawer and the learn window. */
import { patch } from '../dom/patch';
import { html, type SafeHtml } from '../format/html';
import type { TimelineRow, Topic } from './topic';

const EMPTY = html`<div class="lp-empty"><span class="lp-empty-mark">✦</span><p>Click any graha, house, rashi or reading in the app and it will be explained here.</p></div>`;

function rowHtml(r: TimelineRow): SafeHtml {
  return html`<tr class="${r.current ? 'lp-tl-row is-now' : 'lp-tl-row'}"><td class="lp-tl-when"><b>${r.when}</b>${
    r.away ? html` <i>${r.away}</i>` : ''
  }</td><td class="lp-tl-what">${r.what}${r.house ? html` <em>${r.house}</em>` : ''}${
    r.note ? html` <i class="lp-tl-note">${r.note}</i>` : ''
  }</td><td class="lp-tl-held">${r.held || '—'}</td></tr>`;
}

/** The timeline table of a transits topic: a header row, then one row per stay. */
export function timelineHtml(rows: readonly TimelineRow[]): SafeHtml {
  return html`<table class="lp-tl"><thead><tr><th>When</th><th>Rashi</th><th>Holds</th></tr></thead><tbody>${rows.map(rowHtml)}</tbody></table>`;
}

/** A topic's markup, or the empty panel's for none; every text escaped. */
export function topicHtml(topic: Topic | null | undefined): SafeHtml {
  if (!topic) return EMPTY;
  const facts = topic.facts ?? [];
  return html`<article class="lp-topic"><header class="lp-head"><h1>${topic.title}</h1>${
    topic.sub ? html`<p class="lp-sub">${topic.sub}</p>` : ''
  }</header>${
    facts.length ? html`<dl class="lp-facts">${facts.map(([k, v]) => html`<dt>${k}</dt><dd>${v}</dd>`)}</dl>` : ''
  }<div class="lp-body">${topic.body.map((p) => html`<p>${p}</p>`)}</div>${
    topic.timeline?.length ? timelineHtml(topic.timeline) : ''
  }</article>`;
}

/** Draws a topic into `host`, or the empty panel for none. */
export function renderTopic(host: Element, topic: Topic | null | undefined): void {
  patch(host, topicHtml(topic));
}
