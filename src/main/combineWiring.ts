/**
 * The frame's side of the Combine tab: the chart profile that gives the
 * lagna, the patches laid over the stored selection, and the dasha filled
 * from a profile's birth chart at the reading instant.
 */
import { birthInstant, natalChart, RASHIS, runningDasha } from '../engine';
import { dayMonYear } from '../format/format';
import type { Profile } from '../profiles/profiles';
import { nakshatraInSign, readSelection, renderCombine } from '../readings/combine';
import { readingInstant } from './dates';
import { openTopic } from './openTopic';
import type { PaneHost } from './tabs';

/** Lays a patch over the selection as stored now, stores it as read again and draws again. */
function patchCombine(host: PaneHost, patch: Record<string, unknown>): void {
  host.store((s) => ({ ...s, combine: readSelection({ ...s.combine, ...patch }) }));
  host.render();
}

const validSign = (v: unknown): v is number => typeof v === 'number' && Number.isInteger(v) && v >= 0 && v < 12;

/**
 * The running dasha lords of a profile at an instant, from its birth chart.
 * @returns the three lords, or null without a valid birth or outside its dasha cycle (or on any failure)
 */
export function profileDashaLords(p: Profile, at: Date): { maha: string; antar: string; pratyantar: string } | null {
  try {
    const birth = birthInstant(p);
    if (!birth || !p.birth || typeof p.birth.lat !== 'number' || typeof p.birth.lon !== 'number') return null;
    const moon = natalChart(birth, p.birth.lat, p.birth.lon).grahas.moon.lon;
    const d = runningDasha(birth, moon, at);
    return d ? { maha: d.maha.lord, antar: d.antar.lord, pratyantar: d.pratyantar.lord } : null;
  } catch {
    return null;
  }
}

/**
 * Chooses the chart of the Combine tab and fills its dasha lords at the
 * reading instant; an unknown id (or null) clears the chart and keeps the lords.
 */
export function fillCombineDasha(host: PaneHost, id: string | null, tz: string): void {
  const profiles = host.settings.profiles ?? [];
  const p = id === null ? undefined : profiles.find((x) => x.id === id);
  if (!p) {
    patchCombine(host, { profileId: null, dashaFrom: null });
    return;
  }
  const at = readingInstant(host.selected, new Date(host.now()));
  const lords = profileDashaLords(p, at);
  const patch: Record<string, unknown> = {
    profileId: p.id,
    dasha: lords ? { ...lords } : {},
    dashaFrom: lords ? `${p.name} · ${dayMonYear(at, tz)}` : null,
  };
  const { house, nakshatra } = host.settings.combine;
  if (typeof house === 'number' && typeof nakshatra === 'number' && Number.isInteger(p.lagnaSign) && house >= 1 && house <= 12) {
    if (!nakshatraInSign(nakshatra, (p.lagnaSign + house - 1) % 12)) patch.nakshatra = null;
  }
  patchCombine(host, patch);
}

/** Draws the Combine tab with the chart profile (the chosen one, else the active one) for its lagna. */
export function drawCombine(host: PaneHost, pane: HTMLElement, tz: string): void {
  const { combine, profiles, activeProfile } = host.settings;
  const list = profiles ?? [];
  const p = list.find((x) => x.id === combine.profileId) ?? list.find((x) => x.id === activeProfile) ?? null;
  const lagnaSign = p && validSign(p.lagnaSign) ? p.lagnaSign : null;
  renderCombine(pane, {
    sel: combine,
    lagnaSign,
    lagnaName: lagnaSign !== null ? RASHIS[lagnaSign].sa : null,
    profiles: list,
    onChange: (patch) => patchCombine(host, patch),
    onLearn: (kind, id) => openTopic(kind, id),
    onUseProfile: (id) => fillCombineDasha(host, id, tz),
  });
}
