/**
 * The stored journal: notes filed against the horas of a Vedic day, kept
 * under the local date of that day's sunrise. Its operations, each on one
 * note by its id (add, remove, edit the text), are applied to the record as
 * stored at that moment, so two windows never discard each other's notes.
 * Stored values this version does not understand are kept as they are and
 * not shown.
 */
import { isoDate, type DayTimes, type VedicDay } from '../../engine';
import { jsonDepth } from '../../lib/records';
import { isObject, StoredRecord, type WriteOutcome } from '../../storage/storage';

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

/**
 * The store of a parsed stored value; anything that is not an object is an
 * empty journal, and a day that is not a list becomes the one item of its
 * list, so it is kept.
 */
export function asJournal(value: unknown): JournalStore {
  if (!isObject(value)) return {};
  if (journalIntact(value)) return value;
  const out: JournalStore = {};
  for (const [key, day] of Object.entries(value)) define(out, key, (Array.isArray(day) ? day : [day]).filter(writable));
  return out;
}

/** The deepest stored item of a day that is read: one deeper could never be written again. */
const ITEM_MAX_DEPTH = 32;
const writable = (item: unknown): boolean => jsonDepth(item, ITEM_MAX_DEPTH) <= ITEM_MAX_DEPTH;

/**
 * Whether a parsed stored journal can be written over without a copy: an
 * object of day lists whose items a write can store again.
 */
export function journalIntact(value: unknown): boolean {
  return isObject(value) && Object.values(value).every((day) => Array.isArray(day) && day.every(writable));
}

/** Sets a key as an own key (a day key "__proto__" is a key like any other). */
function define(store: JournalStore, key: string, value: unknown): void {
  Object.defineProperty(store, key, { value, enumerable: true, writable: true, configurable: true });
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

/** One change of the journal, on one note by its id. */
export type JournalOp =
  /** the note filed under the day's key (by its sunrise's local date) */
  | { op: 'add'; day: string; note: JournalEntry }
  /** the notes of that id removed from the days named */
  | { op: 'remove'; id: string; days: string[] }
  /** the text of the notes of that id, in the days named, replaced */
  | { op: 'edit'; id: string; days: string[]; text: string };

const DAY_KEY = /^\d{4}-\d{2}-\d{2}$/;
const dayKeys = (v: unknown): v is string[] =>
  Array.isArray(v) && v.length <= 2 && v.every((d) => typeof d === 'string' && DAY_KEY.test(d));
const noteText = (v: unknown): v is string => typeof v === 'string' && v.trim() !== '';

/** Whether a parsed value is one journal operation of the right shape. */
export function isJournalOp(v: unknown): v is JournalOp {
  if (!isObject(v)) return false;
  if (v.op === 'add') return typeof v.day === 'string' && DAY_KEY.test(v.day) && isJournalEntry(v.note) && noteText(v.note.text);
  if (v.op === 'remove') return typeof v.id === 'string' && v.id !== '' && dayKeys(v.days);
  if (v.op === 'edit') return typeof v.id === 'string' && v.id !== '' && dayKeys(v.days) && noteText(v.text);
  return false;
}

const sameNote = (a: JournalEntry, b: JournalEntry): boolean => a.slot === b.slot && a.at === b.at && a.text === b.text;

/**
 * The id a note is stored under in a day's list: its own, unless another
 * note holds it (two windows filing in one millisecond): then the next free
 * millisecond's; null when the note is there already.
 */
function storedId(list: readonly unknown[], note: JournalEntry): string | null {
  const notes = list.filter(isJournalEntry);
  const holder = (id: string) => notes.find((e) => e.id === id);
  const ms = /^e[0-9a-z]+$/.test(note.id) ? parseInt(note.id.slice(1), 36) : NaN;
  let id = note.id;
  for (let step = 1; ; step++) {
    const held = holder(id);
    if (!held) return id;
    if (sameNote(held, note)) return null;
    id = Number.isSafeInteger(ms) ? entryId(ms + step) : `${note.id}${step.toString(36)}`;
  }
}

/** A day's list with the note in it, notes sorted by `at`; stored items that are not notes follow them, unchanged. */
function dayWith(list: readonly unknown[], note: JournalEntry): unknown[] {
  const notes = [...list.filter(isJournalEntry), note].sort((a, b) => a.at - b.at);
  return [...notes, ...list.filter((v) => !isJournalEntry(v))];
}

/**
 * The journal with the operations applied in order: an add of a note that
 * is there changes nothing, a removal of one that is gone neither; a list
 * left empty loses its key.
 * @returns a new store (the input is not changed)
 */
export function applyJournalOps(store: JournalStore, ops: readonly JournalOp[]): JournalStore {
  const next: JournalStore = { ...asJournal(store) };
  const listOf = (day: string): unknown[] => (Object.hasOwn(next, day) && Array.isArray(next[day]) ? (next[day] as unknown[]) : []);
  for (const op of ops) {
    if (op.op === 'add') {
      const list = listOf(op.day);
      const id = storedId(list, op.note);
      if (id !== null) define(next, op.day, dayWith(list, { ...op.note, id }));
      continue;
    }
    for (const day of op.days) {
      if (!Object.hasOwn(next, day)) continue;
      const list = listOf(day);
      const mine = (v: unknown): v is JournalEntry => isJournalEntry(v) && v.id === op.id;
      if (!list.some(mine)) continue;
      if (op.op === 'edit') {
        define(
          next,
          day,
          list.map((v) => (mine(v) ? { ...v, text: op.text.trim() } : v)),
        );
        continue;
      }
      const kept = list.filter((v) => !mine(v));
      if (kept.length > 0) define(next, day, kept);
      else delete next[day];
    }
  }
  return next;
}

/**
 * The operation that files a note now in an hora of the day laid out: a
 * free id, dated as `entryTime` says, its text trimmed.
 * @param store the journal as the page holds it (for a free id)
 * @param d the day's divisions the note is filed in
 * @param note the hora index and the text (not blank)
 * @param live whether the day laid out is today
 * @param nowMs the clock, ms since 1970
 */
export function newNoteOp(store: JournalStore, d: DayTimes, note: { slot: number; text: string }, live: boolean, nowMs: number): JournalOp {
  const entry = { id: freeEntryId(store, d.day, nowMs), slot: note.slot, at: entryTime(d, note.slot, live, nowMs), text: note.text.trim() };
  return { op: 'add', day: journalKey(d.day), note: entry };
}

/** The days whose keys hold the notes of a Vedic day: its own and the next day's (see notesOfDay). */
function keysOfDay(day: VedicDay): string[] {
  return [...new Set([journalKey(day), journalKey({ ...day, sunrise: day.nextSunrise })])];
}

/** The operation that removes the notes of that id written in the Vedic day (under its own key or the next day's). */
export function removeNoteOp(day: VedicDay, id: string): JournalOp {
  return { op: 'remove', id, days: keysOfDay(day) };
}

/** The operation that replaces the text of the note of that id written in the Vedic day. */
export function editNoteOp(day: VedicDay, id: string, text: string): JournalOp {
  return { op: 'edit', id, days: keysOfDay(day), text: text.trim() };
}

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
  return applyJournalOps(store, [newNoteOp(store, d, note, live, nowMs)]);
}

/** The store without the notes of that id written in the Vedic day (see removeNoteOp). */
export function withoutEntry(store: JournalStore, day: VedicDay, id: string): JournalStore {
  return applyJournalOps(store, [removeNoteOp(day, id)]);
}

/**
 * The page's journal: read at start and again whenever another window stores
 * it; every operation shows at once and is written on the record as stored at
 * its turn. Notes whose write was refused are shown as unsaved and written
 * with the next write.
 */
export class JournalBook {
  readonly record = new StoredRecord<JournalStore, JournalOp>(JOURNAL_KEY, {
    read: asJournal,
    accepts: journalIntact,
    apply: applyJournalOps,
    isOp: isJournalOp,
  });

  /** The journal with this page's operations. */
  get current(): JournalStore {
    return this.record.current;
  }

  /** Whether operations wait for a refused write. */
  get unsaved(): boolean {
    return this.record.unsaved;
  }

  /**
   * Applies operations at once and writes them on the journal as stored then.
   * @returns a promise of null when stored, else of why not
   */
  apply(ops: JournalOp | readonly JournalOp[]): Promise<WriteOutcome> {
    return this.record.update(ops);
  }

  /** Writes the operations that wait for a refused write, on the journal as stored then. */
  retry(): Promise<WriteOutcome> {
    return this.record.update();
  }

  /** Reads the journal again as another window stored it, this page's pending operations applied. */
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
