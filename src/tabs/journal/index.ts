/** The Journal tab: notes filed against the horas of the day. */
export { canDictate, renderJournal } from './journal';
export { entryCount, horaOverlaps, journalHoraRow, journalMarkup, type JournalNote, type JournalOptions } from './journalMarkup';
export { JOURNAL_KEY, JournalBook, newNoteOp, removeNoteOp, type JournalOp, type JournalStore, type ShownNote } from './record';
