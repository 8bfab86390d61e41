/** The main application as the tabs' wirings see it, a type of its own so that no wiring imports the tab row. */
import type { JournalBook, JournalOp } from '../tabs/journal';
import type { WriteOutcome } from '../storage/record';
import type { PageState, SettingsChange } from './settings';

/** What a save does after it has stored the change. */
export interface SaveOptions {
  /** false: nothing more (a small callback that drew itself): no caches dropped, no sync, no render (true unless told) */
  render?: boolean;
  /** with the render, the Settings tab is drawn again when open (false unless told) */
  redrawSettings?: boolean;
  /** false for what a sync itself received: no further sync is scheduled (true unless told) */
  sync?: boolean;
}

/** What each tab's wiring needs of the main application. */
export interface PaneHost {
  readonly settings: PageState;
  readonly selected: Date;
  readonly journal: JournalBook;
  /** the clock, ms since 1970 */
  now(): number;
  /** Saves a change of the settings (see MainApp.save); a tab's small callbacks pass `render: false`. */
  save(change: SettingsChange, options?: SaveOptions): Promise<WriteOutcome>;
  /** A journal change: stored on the journal as stored now, then a render. */
  changeJournal(op: JournalOp): void;
  render(): void;
  selectDate(date: Date | null | undefined): void;
}
