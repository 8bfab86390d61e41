/**
 * The second half of every render: the active tab drawn into its pane with
 * the render context and the callbacks through which the tab changes state.
 */
import { parseIsoDate } from '../engine';
import { isBlank } from '../lib/blank';
import { newNoteOp, removeNoteOp, renderJournal } from '../tabs/journal';
import { renderCalendar, renderKaala } from '../tabs/kaala';
import { drawCombine } from './combineWiring';
import { firstOfMonthStep } from './dates';
import { openTopic } from './openTopic';
import { drawSnapshot, type SnapshotHost } from './snapshotWiring';
import { drawPersonal } from './personalWiring';
import type { PaneHost } from './paneHost';
import type { RenderContext } from './renderContext';

const onLearn = (kind: string, id: string): void => openTopic(kind, id);

function drawKaala(host: PaneHost, ctx: RenderContext, pane: HTMLElement): void {
  if (!ctx.panchang || !ctx.month) return;
  // the fields by name: a spread of the context would compute its lazy sky, which this tab never shows
  renderKaala(pane, {
    dayTimes: ctx.dayTimes,
    now: ctx.now,
    tz: ctx.tz,
    live: ctx.live,
    limbs: ctx.panchang,
    onLearn,
    dialMode: host.settings.dialMode,
    onDialMode: (mode) => {
      void host.save({ dialMode: mode }, { render: false });
      host.render();
    },
  });
  const cal = pane.querySelector<HTMLElement>('#cal-host');
  if (!cal) return;
  renderCalendar(cal, {
    month: ctx.month,
    selected: host.selected,
    today: new Date(host.now()),
    tz: ctx.tz,
    open: host.settings.calOpen,
    onPick: (text) => host.selectDate(parseIsoDate(String(text))),
    onMonth: (step) => {
      if (Number.isInteger(step)) host.selectDate(firstOfMonthStep(host.selected, step));
    },
    onToggle: () => {
      const open = !host.settings.calOpen;
      void host.save({ calOpen: open }, { render: false });
      host.render();
    },
  });
}

function drawJournal(host: PaneHost, ctx: RenderContext, pane: HTMLElement): void {
  // Notes belong to the Vedic day laid out: the one holding the reading instant.
  const day = ctx.dayTimes.day;
  renderJournal(pane, {
    d: ctx.dayTimes,
    entries: host.journal.shownNotes(ctx.dayTimes),
    date: host.selected,
    now: ctx.now,
    tz: ctx.tz,
    onLearn,
    onAdd: (note) => {
      if (!Number.isInteger(note.slot) || typeof note.text !== 'string' || isBlank(note.text)) return;
      const nowMs = host.now();
      host.changeJournal(newNoteOp(ctx.dayTimes, note, ctx.live, nowMs));
    },
    onDelete: (id) => host.changeJournal(removeNoteOp(host.journal.current, day, String(id))),
  });
}

/**
 * Draws exactly the stored tab's pane; the other panes keep what they last
 * showed. The Settings tab is drawn only by its own drawer, never here.
 */
export function renderPane(host: SnapshotHost, ctx: RenderContext, doc: Document = document): void {
  const tab = host.settings.tab;
  const pane = doc.getElementById(`pane-${tab}`);
  if (!pane) return;
  if (tab === 'snapshot') drawSnapshot(host, ctx, pane);
  else if (tab === 'kaala') drawKaala(host, ctx, pane);
  else if (tab === 'journal') drawJournal(host, ctx, pane);
  else if (tab === 'combine') drawCombine(host, pane, ctx.tz);
  else if (tab === 'personal') drawPersonal(host, ctx, pane);
}
