/**
 * The stored journal: notes filed against the horas of a Vedic day, kept
 * under the local date of that day's sunrise. Its operations, each on one
 * note by its day and its id (add, remove), are applied to the record as
 * stored at that moment, so two windows never discard each other's notes.
 * Stored values this version does not understand are kept as they are and
 * not shown; where a write cannot store one as it is (a number past the
 * double range), the stored text is copied aside first. A logged operation
 * it does not know (an earlier version's edit of a text, say) is no
 * operation: the log holding it is copied aside before it goes (see log).
 */
import { isoDate, type DayTimes, type VedicDay } from '../../engine';
import { isObject, jsonDepth, jsonRewritable } from '../../lib/records';
import { storedRecord, type StoredRecord, type WriteOutcome } from '../../storage/record';
import type { RecordShape } from '../../storage/shape';
import type { StoreWindow } from '../../storage/storeWindow';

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
  for (const [key, day] of Object.entries(value)) define(out, key, (Array.isArray(day) ? day : [day]).filter(writable).map(asWritten));
  return out;
}

/** The deepest stored item of a day that is read: one deeper could never be written again. */
const ITEM_MAX_DEPTH = 32;
const writable = (item: unknown): boolean => jsonDepth(item, ITEM_MAX_DEPTH) <= ITEM_MAX_DEPTH;

/**
 * A stored item as a write stores it: one holding a number JSON cannot write
 * (a note's `at` of 1e999, read as Infinity) is held as JSON writes it, with
 * null there, so what is held is what is stored.
 */
const asWritten = (item: unknown): unknown => (jsonRewritable(item, ITEM_MAX_DEPTH) ? item : (JSON.parse(JSON.stringify(item)) as unknown));

/**
 * The day lists found to be stored again as they are: a list is walked
 * once, not at every write of a journal that still holds it (a day's list,
 * like every value of a record, is never changed once made).
 */
const intactDays = new WeakSet<unknown[]>();

/** Whether a stored day is a list whose items a write stores again as they are, asked once per list. */
function intactDay(day: unknown): boolean {
  if (!Array.isArray(day)) return false;
  if (intactDays.has(day)) return true;
  if (!day.every((item) => jsonRewritable(item, ITEM_MAX_DEPTH))) return false;
  intactDays.add(day);
  return true;
}

/**
 * Whether a parsed stored journal can be written over without a copy: an
 * object of day lists whose items a write stores again as they are.
 */
export function journalIntact(value: unknown): boolean {
  return isObject(value) && Object.values(value).every(intactDay);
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
function dayItems(store: JournalStore, key: string): unknown[] {
  const value = store[key];
  if (value === undefined) return [];
  return Array.isArray(value) ? value : [value];
}

/**
 * Where the notes written in a Vedic day are stored: under its own key those
 * dated from its sunrise on, and under the next day's key those dated before
 * the next sunrise (earlier versions filed a note written after midnight but
 * before sunrise under the calendar date, the next day's key).
 * @returns each key with its notes of the day, in stored order
 */
function notesByKey(store: JournalStore, day: VedicDay): [string, JournalEntry[]][] {
  const key = journalKey(day);
  const next = journalKey({ ...day, sunrise: day.nextSunrise });
  const sunrise = day.sunrise.getTime();
  const nextSunrise = day.nextSunrise.getTime();
  const notes = (k: string, keep: (atMs: number) => boolean) =>
    dayItems(store, k)
      .filter(isJournalEntry)
      .filter((e) => keep(e.at));
  const own: [string, JournalEntry[]] = [key, notes(key, (atMs) => atMs >= sunrise)];
  return next === key ? [own] : [own, [next, notes(next, (atMs) => atMs < nextSunrise)]];
}

/** The notes written in a Vedic day, oldest first (see notesByKey). */
export function notesOfDay(store: JournalStore, day: VedicDay): JournalEntry[] {
  return notesByKey(store, day)
    .flatMap(([, notes]) => notes)
    .sort((a, b) => a.at - b.at);
}

/** The random bytes (64 bits) of a note id: two windows filing in one millisecond never share one. */
const ID_RANDOM_BYTES = 8;
/** Base-36 digits that hold any 32 random bits (36^7 > 2^32), so every id's random part has one width. */
const WORD_DIGITS = 7;

/** Fills a byte array with random values (the page's crypto). */
export type RandomFill = (bytes: Uint8Array) => void;
const cryptoFill: RandomFill = (bytes) => void globalThis.crypto.getRandomValues(bytes);

/**
 * A new note's id: "e", the creation time in base 36, then 64 random bits as
 * 14 base-36 digits, so the whole id is "e" and base-36 text. Ids of earlier
 * versions ("e" and the time alone, "e…-" and hex digits, or any other text)
 * stay valid: an id is only ever compared whole, and none of those has this
 * length without a hyphen.
 * @param nowMs the creation time, ms since 1970
 * @param fill the randomness source (default the page's crypto)
 */
export function entryId(nowMs: number, fill: RandomFill = cryptoFill): string {
  const bytes = new Uint8Array(ID_RANDOM_BYTES);
  fill(bytes);
  const words = new DataView(bytes.buffer);
  const random = [0, 4].map((at) => words.getUint32(at).toString(36).padStart(WORD_DIGITS, '0')).join('');
  return `e${Math.floor(nowMs).toString(36)}${random}`;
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

/** One change of the journal, on one note by its day and its id. */
export type JournalOp =
  /** the note filed under the day's key (by its sunrise's local date) */
  | { op: 'add'; day: string; note: JournalEntry }
  /** the note of that id removed from that day's key */
  | { op: 'remove'; id: string; day: string }
  /** as earlier versions stored it (in a waiting key, say): from each day named */
  | { op: 'remove'; id: string; days: string[] };

const DAY_KEY = /^\d{4}-\d{2}-\d{2}$/;
const dayKey = (v: unknown): v is string => typeof v === 'string' && DAY_KEY.test(v);
const dayKeys = (v: unknown): v is string[] => Array.isArray(v) && v.length <= 2 && v.every(dayKey);
// What an earlier version filed is read as it stored it: an invisible note it
// let through stays readable, though no note is filed blank now (isBlank).
const noteText = (v: unknown): v is string => typeof v === 'string' && v.trim() !== '';
const noteId = (v: unknown): v is string => typeof v === 'string' && v !== '';

/** Whether a parsed value is one journal operation of the right shape (that of an earlier version included). */
export function isJournalOp(v: unknown): v is JournalOp {
  if (!isObject(v)) return false;
  if (v.op === 'add') return dayKey(v.day) && isJournalEntry(v.note) && noteText(v.note.text);
  if (v.op !== 'remove') return false;
  return noteId(v.id) && (v.day === undefined ? dayKeys(v.days) : dayKey(v.day));
}

/** The days a removal is applied on: its own, or those an earlier version named. */
const daysOf = (op: Exclude<JournalOp, { op: 'add' }>): readonly string[] => ('day' in op ? [op.day] : op.days);

/** Whether an id is of the form `entryId` makes now: unique by its 64 random bits, so it alone names the note. */
const uniqueId = (id: string): boolean => /^e[0-9a-z]{15,}$/.test(id);

/**
 * Whether a stored note is the one an add files: by its id alone when that
 * is unique, else by its hora, time and text.
 */
const sameNote = (a: JournalEntry, b: JournalEntry): boolean => uniqueId(b.id) || (a.slot === b.slot && a.at === b.at && a.text === b.text);

/**
 * The id a note is stored under in a day's list: its own, unless another
 * note holds it (two windows of an earlier version filing in one
 * millisecond): then the first free one of a fixed sequence (the next
 * millisecond's id of the old form), so the same add applied again finds its
 * note; null when the note is there already.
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
    id = Number.isSafeInteger(ms) ? `e${(ms + step).toString(36)}` : `${note.id}${step.toString(36)}`;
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
    for (const day of daysOf(op)) {
      if (!Object.hasOwn(next, day)) continue;
      const list = listOf(day);
      const mine = (v: unknown): v is JournalEntry => isJournalEntry(v) && v.id === op.id;
      if (!list.some(mine)) continue;
      const kept = list.filter((v) => !mine(v));
      if (kept.length > 0) define(next, day, kept);
      else delete next[day];
    }
  }
  return next;
}

/**
 * The operation that files a note now in an hora of the day laid out: a new
 * id, dated as `entryTime` says, its text trimmed.
 * @param d the day's divisions the note is filed in
 * @param note the hora index and the text (not blank)
 * @param live whether the day laid out is today
 * @param nowMs the clock, ms since 1970
 */
export function newNoteOp(d: DayTimes, note: { slot: number; text: string }, live: boolean, nowMs: number): JournalOp {
  const entry = { id: entryId(nowMs), slot: note.slot, at: entryTime(d, note.slot, live, nowMs), text: note.text.trim() };
  return { op: 'add', day: journalKey(d.day), note: entry };
}

/** The key under which the note of that id shown in the Vedic day is stored (see notesByKey); the day's own when none is. */
function keyOfNote(store: JournalStore, day: VedicDay, id: string): string {
  const held = notesByKey(store, day).find(([, notes]) => notes.some((e) => e.id === id));
  return held ? held[0] : journalKey(day);
}

/** The operation that removes the note of that id shown in the Vedic day, from the key it is stored under only. */
export function removeNoteOp(store: JournalStore, day: VedicDay, id: string): JournalOp {
  return { op: 'remove', id, day: keyOfNote(store, day, id) };
}

const JOURNAL_SHAPE: RecordShape<JournalStore, JournalOp> = {
  read: asJournal,
  accepts: journalIntact,
  apply: applyJournalOps,
  isOp: isJournalOp,
};

/**
 * The page's journal: read at start and again whenever another window stores
 * it; every operation shows at once and is stored at once in this window's
 * log, which the writer folds into the record. Notes whose write was refused
 * are shown as unsaved and written with the next write.
 */
export class JournalBook {
  readonly record: StoredRecord<JournalStore, JournalOp>;

  /** @param window the window whose journal it is (default this page's) */
  constructor(window?: StoreWindow) {
    this.record = storedRecord(JOURNAL_KEY, JOURNAL_SHAPE, undefined, window);
  }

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
