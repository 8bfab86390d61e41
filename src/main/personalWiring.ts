/**
 * The frame's side of the Personal tab: the options it is drawn with, the
 * small setting callbacks, the profile and "Send to AI" actions, and the two
 * values remembered in memory only (the yoga tab and the divisional chart).
 */
import { panchangAt } from '../engine';
import { composeChartContext, openAiModal, renderPersonal, vargaPrompt } from '../tabs/personal';
import { activeProfileOf } from '../profiles/profiles';
import { dayOffset, localNoon, shiftDays } from './dates';
import { openTopic } from './openTopic';
import type { RenderContext } from './renderContext';
import { editProfile, openPicker, profileHost, type ProfileWiringHost } from './profileWiring';
import { addProfile } from '../profiles/actions';
import { DEFAULT_PLACE } from '../places/places';
import type { PaneHost } from './paneHost';

/** Kept for the life of the page, never stored. */
const memory: { yogaTab: string | null; vargaAt: number } = { yogaTab: null, vargaAt: 0 };

/** Draws the Personal tab with the render context and the frame's callbacks. */
export function drawPersonal(host: PaneHost & ProfileWiringHost, ctx: RenderContext, pane: HTMLElement): void {
  const s = host.settings;
  const setAndRender = (change: Parameters<PaneHost['save']>[0]) => {
    void host.save(change, { render: false });
    host.render();
  };
  const reading = ctx.reading ?? null;
  renderPersonal(pane, {
    reading,
    generic: ctx.generic ?? null,
    clock: ctx.clock ?? [],
    changes: ctx.changes ?? [],
    now: ctx.now,
    present: ctx.present,
    tz: ctx.tz,
    live: ctx.live,
    profiles: Array.isArray(s.profiles) ? s.profiles : [],
    activeId: s.activeProfile,
    onLearn: (kind, id, context) => openTopic(kind, id, context ?? null),
    showAspects: s.showAspects,
    onAspects: (on) => setAndRender({ showAspects: on }),
    layer: s.chartLayer,
    onLayer: (layer) => {
      if (layer === 'natal' || layer === 'transit' || layer === 'both') setAndRender({ chartLayer: layer });
    },
    areaMode: s.areaMode,
    balaMode: s.balaMode,
    onScoredMode: (name, mode) => {
      if (mode !== 'natal' && mode !== 'transit') return;
      setAndRender(name === 'bala' ? { balaMode: mode } : { areaMode: mode });
    },
    dashaMode: s.dashaMode,
    dashaOpen: s.dashaOpen,
    onDasha: ({ mode, open }) => {
      const change: Partial<typeof s> = {};
      if (mode) change.dashaMode = mode;
      // Stored as text, as the record has always held them.
      if (open)
        change.dashaOpen = { maha: open.maha === null ? null : String(open.maha), antar: open.antar === null ? null : String(open.antar) };
      setAndRender(change);
    },
    dayOffset: dayOffset(host.selected, new Date(host.now())),
    onScrub: (days) => {
      if (Number.isFinite(days)) host.selectDate(shiftDays(localNoon(new Date(host.now())), Math.round(days)));
    },
    onPickProfile: () => openPicker(host),
    onAddProfile: () => addProfile(profileHost(host)),
    onEditProfile: () => {
      const active = activeProfileOf(s);
      if (active) editProfile(host, active);
    },
    onSendAi: () => {
      if (!reading) return;
      const place = s.place ?? DEFAULT_PLACE;
      const panchang = ctx.panchang ?? panchangAt(ctx.now, ctx.dayTimes.day.sunrise);
      openAiModal(
        composeChartContext({
          ...ctx,
          p: reading,
          d: ctx.dayTimes,
          changes: ctx.changes ?? null,
          place: { ...place, tz: place.tz ?? ctx.tz },
          panchang,
        }),
      );
    },
    yogaTab: memory.yogaTab,
    onYogaTab: (tab) => (memory.yogaTab = tab),
    vargaAt: memory.vargaAt,
    onVargaAt: (i) => (memory.vargaAt = i),
    onVargaAi: () => {
      if (reading?.vargas) openAiModal(vargaPrompt(reading));
    },
  });
}
