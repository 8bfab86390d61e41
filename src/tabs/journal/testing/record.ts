/** Journal stores built one operation at a time, for tests that need a store as it stands after a change. */
import type { DayTimes, VedicDay } from '../../../engine';
import { applyJournalOps, journalKey, newNoteOp, removeNoteOp, type JournalEntry, type JournalStore } from '../record';

/** The store with the entry added under the Vedic day's key (see applyJournalOps). */
export function withEntry(store: JournalStore, day: VedicDay, entry: JournalEntry): JournalStore {
  return applyJournalOps(store, [{ op: 'add', day: journalKey(day), note: entry }]);
}

/** The store with a note filed now in an hora of the day laid out (see newNoteOp). */
export function withNewNote(
  store: JournalStore,
  d: DayTimes,
  note: { slot: number; text: string },
  live: boolean,
  nowMs: number,
): JournalStore {
  return applyJournalOps(store, [newNoteOp(d, note, live, nowMs)]);
}

/** The store without the note of that id shown in the Vedic day (see removeNoteOp). */
export function withoutEntry(store: JournalStore, day: VedicDay, id: string): JournalStore {
  return applyJournalOps(store, [removeNoteOp(store, day, id)]);
}
