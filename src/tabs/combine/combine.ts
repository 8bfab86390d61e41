/**
 * The Combine tab view: draws the selection and its composed reading into the
 * host and turns every control into a patch of the stored selection. The
 * listeners are bound once per host and always read the latest options; the
 * focused control (and a number being typed) survive each redraw.
 */
import { patch } from '../../dom/patch';
import { composeCombination, nakshatraOutsideHouse } from './compose';
import { combineMarkup, RESTING_STATUS, type CombineProfile } from './combineMarkup';
import { copyText, readingDate, saveReading } from './exportActions';
import { combinationText, readingFileName } from './exportText';
import type { CombinationReading } from './reading';
import {
  COMBINE_PRESETS,
  apartFromInput,
  condPatch,
  dashaPatch,
  toggledGrahas,
  type CombineSelection,
  type DashaLevelKey,
} from './selection';
import { isGrahaKey } from './words';

/** What the frame passes to the Combine tab. */
export interface CombineOptions {
  /** The stored selection, as the settings read it. */
  sel: CombineSelection;
  /** The chart profile's stored lagna (rashi 0–11), or null without a profile. */
  lagnaSign: number | null;
  /** That rashi's Sanskrit name, or null. */
  lagnaName: string | null;
  profiles: readonly CombineProfile[];
  /** Lays the patch over the stored selection, stores it and draws again. */
  onChange(patch: Record<string, unknown>): void;
  onLearn(kind: string, id: string): void;
  /** Chooses the chart (null for none) and fills the running dasha from it. */
  onUseProfile(id: string | null): void;
  /** The frame's clock, read when a reading is copied or saved: the export is dated by it. */
  clock(): Date;
}

/** How long a status replaces the resting text. */
export const STATUS_MS = 2600;

interface HostState {
  opts: CombineOptions;
  sel: CombineSelection;
  reading: CombinationReading;
  status: string | null;
  /** True while the content is being replaced: a field removed with the focus reports a change that is not the user's. */
  replacing: boolean;
  statusTimer: ReturnType<typeof setTimeout> | undefined;
}

const hosts = new WeakMap<HTMLElement, HostState>();

function setStatus(host: HTMLElement, st: HostState, text: string): void {
  st.status = text;
  clearTimeout(st.statusTimer);
  const said = host.querySelector('#cb-said');
  if (said) said.textContent = text;
  st.statusTimer = setTimeout(() => {
    st.status = null;
    const el = host.querySelector('#cb-said');
    if (el) el.textContent = RESTING_STATUS;
  }, STATUS_MS);
}

function exportText(st: HostState): string {
  return combinationText(st.reading, { lagnaName: st.opts.lagnaName, when: readingDate(st.opts.clock()) });
}

async function onCopy(host: HTMLElement, st: HostState): Promise<void> {
  const ok = await copyText(exportText(st));
  setStatus(host, st, ok ? 'copied' : 'could not copy — use Download');
}

async function onDownload(host: HTMLElement, st: HostState): Promise<void> {
  const status = await saveReading(readingFileName(st.reading), exportText(st));
  setStatus(host, st, status);
}

function presetPatch(i: number): Record<string, unknown> | null {
  const p = COMBINE_PRESETS[i];
  if (!p) return null;
  return { grahas: [...p.grahas], relation: p.relation, house: p.house, nakshatra: p.nakshatra, cond: {}, apart: null };
}

const CLEARED = () => ({
  grahas: [],
  relation: 'conjunct',
  house: null,
  nakshatra: null,
  profileId: null,
  dashaFrom: null,
  apart: null,
  dasha: {},
  cond: {},
});

function onClick(host: HTMLElement, st: HostState, target: Element): void {
  const hit = (attr: string) => {
    const el = target.closest<HTMLElement>(`[${attr}]`);
    return el && host.contains(el) ? el : null;
  };
  const change = (patch: Record<string, unknown>) => st.opts.onChange(patch);
  let el: HTMLElement | null;
  if (hit('data-copy')) void onCopy(host, st);
  else if (hit('data-download')) void onDownload(host, st);
  else if ((el = hit('data-kind'))) change({ kind: el.dataset.kind });
  else if ((el = hit('data-graha'))) {
    const key = el.dataset.graha;
    if (isGrahaKey(key)) change({ grahas: toggledGrahas(st.sel.grahas, key) });
  } else if ((el = hit('data-nak'))) {
    const i = Number(el.dataset.nak);
    change({ nakshatra: st.sel.nakshatra === i ? null : i });
  } else if ((el = hit('data-retro'))) {
    const key = el.dataset.retro;
    if (isGrahaKey(key)) change({ cond: condPatch(st.sel.cond, key, 'retro', el.dataset.val === '1') });
  } else if ((el = hit('data-preset'))) {
    const patch = presetPatch(Number(el.dataset.preset));
    if (patch) change(patch);
  } else if (hit('data-clear')) change(CLEARED());
  else if ((el = hit('data-learn'))) {
    const key = el.dataset.learn ?? '';
    const at = key.indexOf(':');
    if (at > 0) st.opts.onLearn(key.slice(0, at), key.slice(at + 1));
  }
}

function onSelect(st: HostState, el: HTMLSelectElement | HTMLInputElement): void {
  const change = (patch: Record<string, unknown>) => st.opts.onChange(patch);
  const v = el.value;
  if (el.id === 'cb-profile') st.opts.onUseProfile(v === '' ? null : v);
  else if (el.id === 'cb-rel') change({ relation: v });
  else if (el.id === 'cb-house') change(housePatch(st, v === '' ? null : Number(v)));
  else if (el.id === 'cb-nak') change({ nakshatra: v === '' ? null : Number(v) });
  else if (el.id === 'cb-apart') commitApart(st, v);
  else if (el.dataset.dignity && isGrahaKey(el.dataset.dignity)) {
    change({ cond: condPatch(st.sel.cond, el.dataset.dignity, 'dignity', v) });
  } else if (el.dataset.dasha) {
    const lord = isGrahaKey(v) ? v : null;
    change({ dasha: dashaPatch(st.sel.dasha, el.dataset.dasha as DashaLevelKey, lord), dashaFrom: null });
  }
}

/** Stores the degrees apart as typed, when they differ from the stored ones. */
function commitApart(st: HostState, text: string): void {
  const apart = apartFromInput(text);
  if (apart !== st.sel.apart) st.opts.onChange({ apart });
}

/** A new house; the nakshatra is cleared when that house's sign holds none of its padas. */
function housePatch(st: HostState, house: number | null): Record<string, unknown> {
  const patch: Record<string, unknown> = { house };
  if (nakshatraOutsideHouse({ house, nakshatra: st.sel.nakshatra }, st.opts.lagnaSign)) patch.nakshatra = null;
  return patch;
}

function bind(host: HTMLElement, st: HostState): void {
  host.setAttribute('data-cb-learn-bound', '1');
  host.addEventListener('click', (e) => {
    if (e.target instanceof Element) onClick(host, st, e.target);
  });
  host.addEventListener('change', (e) => {
    const el = e.target;
    if (st.replacing) return;
    if ((el instanceof HTMLSelectElement || el instanceof HTMLInputElement) && host.contains(el)) onSelect(st, el);
  });
  // A value carried over a redraw no longer counts as changed for the
  // browser, so Enter and leaving the field commit it here as well.
  host.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' && e.target instanceof HTMLInputElement && e.target.id === 'cb-apart') commitApart(st, e.target.value);
  });
  host.addEventListener('focusout', (e) => {
    const el = e.target;
    if (st.replacing || !(el instanceof HTMLInputElement) || el.id !== 'cb-apart') return;
    const text = el.value;
    // After the focus has moved on, so the redraw keeps the control the user went to.
    setTimeout(() => commitApart(st, text), 0);
  });
}

/**
 * Draws the Combine tab into host (`#pane-combine`):
 * the selection's controls and the reading composed from the selection with
 * the chart's lagna.
 */
export function renderCombine(host: HTMLElement, opts: CombineOptions): void {
  const { sel } = opts;
  const reading = composeCombination({ ...sel, lagnaSign: opts.lagnaSign });
  let st = hosts.get(host);
  if (!st) {
    st = { opts, sel, reading, status: null, replacing: false, statusTimer: undefined };
    hosts.set(host, st);
    bind(host, st);
  }
  Object.assign(st, { opts, sel, reading });
  st.replacing = true;
  try {
    patch(
      host,
      combineMarkup({
        sel,
        reading,
        lagnaSign: opts.lagnaSign,
        lagnaName: opts.lagnaName,
        profiles: opts.profiles,
        status: st.status,
      }),
    );
  } finally {
    st.replacing = false;
  }
}
