/** The main application as the tabs' wirings see it, a type of its own so that no wiring imports the tab row. */
import type { JournalBook, JournalOp } from '../readings/journal';
import type { PageState, SettingsChange } from './settings';

/** What each tab's wiring needs of the main application. */
export interface PaneHost {
  readonly settings: PageState;
  readonly selected: Date;
  readonly journal: JournalBook;
  /** the clock, ms since 1970 */
  now(): number;
  /** A small setting change: stored on the record as stored now; no caches dropped. */
  store(change: SettingsChange): void;
  /** A journal change: stored on the journal as stored now, then a render. */
  changeJournal(op: JournalOp): void;
  render(): void;
  selectDate(date: Date | null | undefined): void;
}
