/**
 * The frame's side of the Combine tab: the chart profile that gives the
 * lagna, the patches laid over the stored selection, and the dasha filled
 * from a profile's birth chart at the reading instant.
 */
import { profileDashaLords, storedSign } from '../analysis';
import { RASHIS } from '../engine';
import { dayMonYear } from '../format/format';
import { nakshatraOutsideHouse, readSelection, renderCombine } from '../tabs/combine';
import { readingInstant } from './dates';
import { openTopic } from './openTopic';
import type { PaneHost } from './paneHost';

/** Lays a patch over the selection, stores it as one setting and draws again. */
function patchCombine(host: PaneHost, patch: Record<string, unknown>): void {
  void host.save({ combine: readSelection({ ...host.settings.combine, ...patch }) }, { render: false });
  host.render();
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
  if (nakshatraOutsideHouse(host.settings.combine, storedSign(p.lagnaSign))) patch.nakshatra = null;
  patchCombine(host, patch);
}

/** Draws the Combine tab with the chart profile (the chosen one, else the active one) for its lagna. */
export function drawCombine(host: PaneHost, pane: HTMLElement, tz: string): void {
  const { combine, profiles, activeProfile } = host.settings;
  const list = profiles ?? [];
  const p = list.find((x) => x.id === combine.profileId) ?? list.find((x) => x.id === activeProfile) ?? null;
  const lagnaSign = p ? storedSign(p.lagnaSign) : null;
  renderCombine(pane, {
    sel: combine,
    lagnaSign,
    lagnaName: lagnaSign !== null ? RASHIS[lagnaSign].sa : null,
    profiles: list,
    onChange: (patch) => patchCombine(host, patch),
    onLearn: (kind, id) => openTopic(kind, id),
    onUseProfile: (id) => fillCombineDasha(host, id, tz),
    clock: () => new Date(host.now()),
  });
}
