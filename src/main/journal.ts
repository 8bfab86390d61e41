/**
 * The stored journal as the frame keeps it: the day lists, adding and
 * deleting a note, and storing each change on the record as stored at that
 * moment, so two windows never discard each other's notes.
 */
import { isoDate, type DayTimes } from '../engine';
import { readStored, writeStored } from '../storage/storage';
import { JOURNAL_KEY } from './settings';

/** One note filed against an hora of a day. */
export interface JournalEntry {
  id: string;
  /** index of the hora, 0–23 */
  slot: number;
  /** ms since 1970 */
  at: number;
  text: string;
}

/** Local date (year-month-day) -> that day's notes, oldest first. */
export type JournalStore = Record<string, JournalEntry[]>;

const isObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

/** Whether a stored value is a note this page can show and sort. */
export function isJournalEntry(v: unknown): v is JournalEntry {
  return (
    isObject(v) &&
    typeof v.id === 'string' &&
    Number.isInteger(v.slot) &&
    typeof v.at === 'number' &&
    Number.isFinite(v.at) &&
    typeof v.text === 'string'
  );
}

/** The store of a parsed stored value; anything that is not an object is an empty journal. */
export function asJournal(value: unknown): JournalStore {
  return isObject(value) ? (value as JournalStore) : {};
}

/**
 * The notes stored for the local day of a date; a day whose stored value is
 * not a list, and entries that are not notes, are left out.
 */
export function entriesOfDay(store: JournalStore, date: Date): JournalEntry[] {
  const list: unknown = store[isoDate(date)];
  return Array.isArray(list) ? list.filter(isJournalEntry) : [];
}

/** A note's id: "e" and the creation time in base 36. */
export function entryId(nowMs: number): string {
  return `e${Math.floor(nowMs).toString(36)}`;
}

/**
 * When a new note is dated: now on today, else the start of the hora it is
 * filed under (now when the day has no such hora).
 */
export function entryTime(d: DayTimes | null | undefined, slot: number, live: boolean, nowMs: number): number {
  if (live) return nowMs;
  const hora = d?.horas.find((h) => h.index === slot);
  return hora ? hora.start.getTime() : nowMs;
}

/** The store with the entry added to the day's list, that list sorted by `at`. */
export function withEntry(store: JournalStore, date: Date, entry: JournalEntry): JournalStore {
  const list = [...entriesOfDay(store, date), entry].sort((a, b) => a.at - b.at);
  return { ...store, [isoDate(date)]: list };
}

/** The store without the entries of that id on the day; an emptied day loses its key. */
export function withoutEntry(store: JournalStore, date: Date, id: string): JournalStore {
  const key = isoDate(date);
  const list = entriesOfDay(store, date).filter((e) => e.id !== id);
  const next = { ...store };
  if (list.length) next[key] = list;
  else delete next[key];
  return next;
}

/**
 * The page's journal: read once at start; every change is applied to the
 * record as stored now and written whole. While a write has failed (storage
 * full or off), changes build on the page's own copy, so nothing filed in
 * this page is lost before it closes.
 */
export class JournalBook {
  private store: JournalStore;
  private unsaved = false;

  constructor() {
    this.store = asJournal(readStored<unknown>(JOURNAL_KEY, {}));
  }

  get current(): JournalStore {
    return this.store;
  }

  /** Applies one change and stores the result; answers the journal now held. */
  apply(change: (store: JournalStore) => JournalStore): JournalStore {
    const base = this.unsaved ? this.store : asJournal(readStored<unknown>(JOURNAL_KEY, {}));
    this.store = change(base);
    this.unsaved = !writeStored(JOURNAL_KEY, this.store);
    return this.store;
  }
}
