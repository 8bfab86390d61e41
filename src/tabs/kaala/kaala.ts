/**
 * The Kaala tab view: writes the tab into its host and wires the dial's mode
 * buttons and segments. Listeners are delegated and bound once per host; each
 * render only swaps the options they read.
 */
import { dialModeOf, type DaySegment } from '../../drawings/dayDial';
import { timeSpanOn } from '../../format/format';
import { shownDay } from '../../format/shownDay';
import { patchParts } from '../../dom/patch';
import { splitTopicKey } from '../../format/topicKey';
import { dialCaption, kaalaLayout, kaalaParts, type KaalaOptions } from './kaalaMarkup';

interface HostState {
  opts: KaalaOptions;
  /** The caption computed at the last render, shown again when a hover ends. */
  caption: string;
}

const hosts = new WeakMap<HTMLElement, HostState>();

function parseSeg(text: string | null): DaySegment | null {
  if (!text) return null;
  try {
    const v = JSON.parse(text) as Partial<DaySegment> | null;
    if (!v || typeof v !== 'object') return null;
    return {
      name: String(v.name ?? ''),
      sub: String(v.sub ?? ''),
      topic: String(v.topic ?? ''),
      start: Number(v.start),
      end: Number(v.end),
    };
  } catch {
    return null;
  }
}
function segmentOf(target: EventTarget | null): { el: Element; seg: DaySegment } | null {
  const el = target instanceof Element ? target.closest('.dial-seg') : null;
  const seg = el ? parseSeg(el.getAttribute('data-seg')) : null;
  return el && seg ? { el, seg } : null;
}

function showCaption(host: HTMLElement, text: string): void {
  const sub = host.querySelector('.hn-sub');
  if (sub) sub.textContent = text;
}

function openSegment(st: HostState, seg: DaySegment): void {
  const key = splitTopicKey(seg.topic);
  if (key) st.opts.onLearn?.(key[0], key[1]);
}

function enter(host: HTMLElement, target: EventTarget | null): void {
  const st = hosts.get(host);
  const hit = segmentOf(target);
  if (!st || !hit) return;
  hit.el.classList.add('is-hovered');
  const { dayTimes, now, tz } = st.opts;
  showCaption(host, [hit.seg.name, hit.seg.sub, timeSpanOn(hit.seg.start, hit.seg.end, shownDay(dayTimes.day, now, tz), tz)].join(' · '));
}

function leave(host: HTMLElement, target: EventTarget | null, to: EventTarget | null): void {
  const st = hosts.get(host);
  const hit = segmentOf(target);
  if (!st || !hit) return;
  if (to instanceof Node && hit.el.contains(to)) return;
  hit.el.classList.remove('is-hovered');
  showCaption(host, st.caption);
}

function bind(host: HTMLElement): void {
  host.addEventListener('click', (e) => {
    const st = hosts.get(host);
    if (!st) return;
    const target = e.target instanceof Element ? e.target : null;
    const btn = target?.closest<HTMLElement>('[data-dial]');
    if (btn && host.contains(btn)) {
      st.opts.onDialMode?.(dialModeOf(btn.dataset.dial));
      return;
    }
    const hit = segmentOf(target);
    if (hit) openSegment(st, hit.seg);
  });
  host.addEventListener('keydown', (e) => {
    if (e.key !== 'Enter' && e.key !== ' ') return;
    const st = hosts.get(host);
    const hit = segmentOf(e.target);
    if (!st || !hit) return;
    e.preventDefault();
    openSegment(st, hit.seg);
  });
  host.addEventListener('pointerover', (e) => enter(host, e.target));
  host.addEventListener('pointerout', (e) => leave(host, e.target, e.relatedTarget));
  host.addEventListener('focusin', (e) => enter(host, e.target));
  host.addEventListener('focusout', (e) => leave(host, e.target, e.relatedTarget));
}

/**
 * Draws the Kaala tab into host (the frame's `#pane-kaala`) and wires it to the callbacks of the options. The month calendar
 * goes into the `#cal-host` element written here.
 */
export function renderKaala(host: HTMLElement, opts: KaalaOptions): void {
  const caption = dialCaption(opts.dayTimes, opts.dialMode, opts.now, opts.tz);
  const first = !hosts.has(host);
  hosts.set(host, { opts, caption });
  if (first) bind(host);
  patchParts(host, kaalaLayout(), kaalaParts(opts));
}
