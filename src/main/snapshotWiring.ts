/** The frame's side of the Snapshot tab: the caches refreshed for the active profile, the options and callbacks. */
import { isoDate } from '../engine';
import { addProfile } from '../profiles/actions';
import { renderSnapshot, type OutlookRange, type ReadingSpan, type SnapshotCaches } from '../tabs/snapshot';
import { shiftDays } from './dates';
import { openTopic } from './openTopic';
import type { RenderContext } from './renderContext';
import { openPicker, profileHost, type ProfileWiringHost } from './profileWiring';
import type { PaneHost } from './paneHost';

/** Days from today to the end of a first custom stretch. */
const CUSTOM_DAYS = 30;

export type SnapshotHost = PaneHost & ProfileWiringHost & { readonly snapshot: SnapshotCaches };

/** Refreshes the outlook and the area reading, then draws the tab into its pane. */
export function drawSnapshot(host: SnapshotHost, ctx: RenderContext, pane: HTMLElement): void {
  const caches = host.snapshot;
  const reading = ctx.reading ?? null;
  const profile = reading?.profile ?? null;
  const redraw = () => {
    if (host.settings.tab === 'snapshot') host.render();
  };
  const reader = ctx.reader ?? null;
  const outlook = (change?: { range?: OutlookRange; from?: string; to?: string }) =>
    caches.refreshOutlook(profile, new Date(host.now()), redraw, change, reader);
  outlook();
  caches.refreshAreaReading(profile, ctx.now, undefined, reader);
  const s = host.settings;
  const area = caches.area;
  renderSnapshot(pane, {
    reading,
    clock: ctx.clock ?? [],
    dayTimes: ctx.dayTimes,
    now: ctx.now,
    present: ctx.present,
    tz: ctx.tz,
    place: s.place,
    profiles: s.profiles ?? [],
    // The profile read is the stored active one, or the first when none is stored.
    activeId: profile?.id ?? s.activeProfile,
    outlook: caches.outlook,
    // A span that reads nothing still shows as chosen, with its own hint.
    areaReading: area.data ?? (profile ? { span: area.span, areas: [] } : null),
    contactPrefs: { kinds: s.contactKinds, moon: s.contactMoon, lines: s.contactLines },
    contactsAll: caches.contactsAll,
    onContactPrefs: (change) => {
      const next: Partial<typeof s> = {};
      if (change.kinds) next.contactKinds = [...change.kinds];
      if (change.moon !== undefined) next.contactMoon = change.moon;
      if (change.lines !== undefined) next.contactLines = change.lines;
      void host.save(next, { render: false });
      host.render();
    },
    onContactsAll: (all) => {
      caches.contactsAll = Boolean(all);
      host.render();
    },
    onReadingSpan: (span: ReadingSpan) => {
      if (span !== 'day' && span !== 'month' && span !== 'life') return;
      caches.refreshAreaReading(profile, host.readingInstant(), span, reader);
      host.render();
    },
    onRange: (range) => {
      if (range !== '7d' && range !== '7m' && range !== 'custom') return;
      if (range === 'custom' && !caches.outlook.from) {
        const today = new Date(host.now());
        outlook({ range, from: isoDate(today), to: isoDate(shiftDays(today, CUSTOM_DAYS)) });
      } else outlook({ range });
      host.render();
    },
    onCustom: (from, to) => {
      if (!from || !to || !(to > from)) return;
      outlook({ range: 'custom', from, to });
      host.render();
    },
    onPickProfile: () => openPicker(host),
    onAddProfile: () => addProfile(profileHost(host)),
    onLearn: (kind, id) => openTopic(kind, id),
  });
}
