/**
 * The stored journal: notes filed against the horas of a Vedic day, kept
 * under the local date of that day's sunrise. Adding and deleting a note, and
 * storing each change on the record as stored at that moment, so two windows
 * never discard each other's notes. Stored values this version does not
 * understand are kept as they are and not shown.
 */
import { isoDate, type DayTimes, type VedicDay } from '../../engine';
import { isObject, StoredRecord, type WriteFailure } from '../../storage/storage';

/** Storage key of the journal record. */
export const JOURNAL_KEY = 'korvan.journal.v1';

/** One note filed against an hora of a Vedic day. */
export interface JournalEntry {
  id: string;
  /** index of the hora, 0–23, within the Vedic day it was written in */
  slot: number;
  /** ms since 1970 */
  at: number;
  text: string;
}

/** A note as the journal shows it, with whether it waits for a failed write. */
export interface ShownNote extends JournalEntry {
  unsaved: boolean;
}

/**
 * Local date of a Vedic day's sunrise (year-month-day) -> that day's list of
 * notes, oldest first. Values and list items this version cannot read stay as stored.
 */
export type JournalStore = Record<string, unknown>;

/** A Vedic day has 24 horas. */
const HORAS_PER_DAY = 24;

/** Whether a stored value is a note this version can show: an id, a time, a text and an hora 0–23. */
export function isJournalEntry(v: unknown): v is JournalEntry {
  return (
    isObject(v) &&
    typeof v.id === 'string' &&
    v.id !== '' &&
    Number.isInteger(v.slot) &&
    (v.slot as number) >= 0 &&
    (v.slot as number) < HORAS_PER_DAY &&
    typeof v.at === 'number' &&
    Number.isFinite(v.at) &&
    typeof v.text === 'string'
  );
}

/** The store of a parsed stored value; anything that is not an object is an empty journal. */
export function asJournal(value: unknown): JournalStore {
  return isObject(value) ? value : {};
}

/** The key of a Vedic day's notes: the local date (computer's zone) of its sunrise. */
export function journalKey(day: VedicDay): string {
  return isoDate(day.sunrise);
}

/** A stored day as a list: a value that is not a list becomes the one item of it, so it is kept. */
function storedList(store: JournalStore, key: string): unknown[] {
  const value = store[key];
  if (value === undefined) return [];
  return Array.isArray(value) ? value : [value];
}

/**
 * The notes written in a Vedic day, oldest first: those of its own key dated
 * from its sunrise on, and those of the next day's key dated before the next
 * sunrise (earlier versions filed a note written after midnight but before
 * sunrise under the calendar date, the next day's key).
 */
export function notesOfDay(store: JournalStore, day: VedicDay): JournalEntry[] {
  const key = journalKey(day);
  const next = journalKey({ ...day, sunrise: day.nextSunrise });
  const sunrise = day.sunrise.getTime();
  const nextSunrise = day.nextSunrise.getTime();
  const own = storedList(store, key)
    .filter(isJournalEntry)
    .filter((e) => e.at >= sunrise);
  const early =
    next === key
      ? []
      : storedList(store, next)
          .filter(isJournalEntry)
          .filter((e) => e.at < nextSunrise);
  return [...early, ...own].sort((a, b) => a.at - b.at);
}

/** A note's id: "e" and the creation time in base 36. */
export function entryId(nowMs: number): string {
  return `e${Math.floor(nowMs).toString(36)}`;
}

/** An id for a note made now that no note of the day holds yet (a later millisecond when taken). */
export function freeEntryId(store: JournalStore, day: VedicDay, nowMs: number): string {
  const taken = new Set(notesOfDay(store, day).map((e) => e.id));
  let ms = Math.floor(nowMs);
  while (taken.has(entryId(ms))) ms += 1;
  return entryId(ms);
}

/**
 * When a new note is dated: now on today, else the start of the hora it is
 * filed under (now when the day has no such hora). Near the polar circles the
 * day laid out on today can begin after now; a note is then dated like one
 * of another day, so that its time stays inside the day it is filed in.
 */
export function entryTime(d: DayTimes, slot: number, live: boolean, nowMs: number): number {
  if (live && d.day.sunrise.getTime() <= nowMs && nowMs < d.day.nextSunrise.getTime()) return nowMs;
  const hora = d.horas.find((h) => h.index === slot);
  return hora ? hora.start.getTime() : nowMs;
}

/**
 * The store with the entry added under the Vedic day's key, that day's notes
 * sorted by `at`; stored items that are not notes follow them, unchanged.
 */
export function withEntry(store: JournalStore, day: VedicDay, entry: JournalEntry): JournalStore {
  const key = journalKey(day);
  const list = storedList(store, key);
  const notes = [...list.filter(isJournalEntry), entry].sort((a, b) => a.at - b.at);
  return { ...store, [key]: [...notes, ...list.filter((v) => !isJournalEntry(v))] };
}

/**
 * The store with a note filed now in an hora of the day laid out: a free id,
 * dated as `entryTime` says, its text trimmed.
 * @param d the day's divisions the note is filed in
 * @param note the hora index and the text (not blank)
 * @param live whether the day laid out is today
 * @param nowMs the clock, ms since 1970
 */
export function withNewNote(
  store: JournalStore,
  d: DayTimes,
  note: { slot: number; text: string },
  live: boolean,
  nowMs: number,
): JournalStore {
  const entry = { id: freeEntryId(store, d.day, nowMs), slot: note.slot, at: entryTime(d, note.slot, live, nowMs), text: note.text.trim() };
  return withEntry(store, d.day, entry);
}

/**
 * The store without the notes of that id written in the Vedic day (under its
 * own key or the next day's); a list left empty loses its key.
 */
export function withoutEntry(store: JournalStore, day: VedicDay, id: string): JournalStore {
  const next = { ...store };
  for (const key of new Set([journalKey(day), journalKey({ ...day, sunrise: day.nextSunrise })])) {
    if (!(key in store)) continue;
    const list = storedList(store, key).filter((v) => !(isJournalEntry(v) && v.id === id));
    if (list.length) next[key] = list;
    else delete next[key];
  }
  return next;
}

/**
 * The page's journal: read at start and again whenever another window stores
 * it; every change shows at once and is written on the record as stored at
 * its turn. A change whose write failed is shown as unsaved and applied again
 * with the next write.
 */
export class JournalBook {
  private readonly record = new StoredRecord<JournalStore>(JOURNAL_KEY, { read: asJournal, accepts: isObject });

  /** The journal with this page's changes. */
  get current(): JournalStore {
    return this.record.current;
  }

  /** Whether changes wait for a failed write. */
  get unsaved(): boolean {
    return this.record.unsaved;
  }

  /**
   * Applies one change at once and writes it on the journal as stored then.
   * @returns a promise of null when stored, else of why not
   */
  apply(change: (store: JournalStore) => JournalStore): Promise<WriteFailure | null> {
    return this.record.update(change);
  }

  /** Writes the changes that wait for a failed write, on the journal as stored then. */
  retry(): Promise<WriteFailure | null> {
    return this.record.update();
  }

  /** Reads the journal again as another window stored it, this page's unsaved changes laid over it. */
  refresh(): void {
    this.record.refresh();
  }

  /**
   * The notes of the day's Vedic day as shown, each with whether it is saved.
   * A note stands in the row of the hora it was filed under (its slot), even
   * when it is dated now in another hora of today.
   */
  shownNotes(d: DayTimes): ShownNote[] {
    const saved = new Set(notesOfDay(this.record.saved, d.day).map((e) => e.id));
    return notesOfDay(this.record.current, d.day).map((e) => ({ ...e, unsaved: !saved.has(e.id) }));
  }
}
