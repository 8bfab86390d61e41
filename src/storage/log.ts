/**
 * A window's log of one record: the operations it made, stored at once
 * under a key that only it writes, `<key>.log.<id>`, as
 * {"from": n, "ops": [...], "stamps": [...]}: the operations numbered from
 * n, each with the stamp of its change (see clock). The writer folds the
 * logs into the record and stores under `<key>.folded` how far it folded
 * each; a window trims its own log once it reads its operations folded, and
 * the writer removes a gone window's.
 *
 * A window of an earlier version keeps its changes under
 * `<key>.waiting.<id>` (a plain list: a log from 0 whose operations bear no
 * stamp) and writes them into the record itself; such a list is named here
 * by its id after EARLIER, read into every view, and folded only once its
 * window is gone (see fold). The earlier page never reads or removes a
 * `.log.` key.
 */

import { count } from '../lib/records';
import { stampOrder } from './clock';

const LOG = '.log.';
const WAITING = '.waiting.';
const FOLDED = '.folded';
/** Marks the name of an earlier version's list among the logs (no window id holds it). */
const EARLIER = '~';

/** Where the log `name` of the record under `key` is stored: a window's own, or an earlier version's list. */
export function logKey(key: string, name: string): string {
  return name.startsWith(EARLIER) ? `${key}${WAITING}${name.slice(EARLIER.length)}` : `${key}${LOG}${name}`;
}

/** Where a list of operations in the earlier version's form is kept for the window `id`. */
export function waitingKey(key: string, id: string): string {
  return logKey(key, `${EARLIER}${id}`);
}

/** Whether a log is an earlier version's list, and the id of the window that keeps it. */
export function earlierWindow(name: string): string | null {
  return name.startsWith(EARLIER) ? name.slice(EARLIER.length) : null;
}

/** Where the writer marks how far it folded each window's log of the record. */
export function marksKey(key: string): string {
  return `${key}${FOLDED}`;
}

/**
 * The log of the record a storage key holds.
 * @returns its name (see logKey), or null when the key is not a log of the record
 */
export function logOwner(key: string, storageKey: string): string | null {
  for (const [infix, mark] of [
    [LOG, ''],
    [WAITING, EARLIER],
  ]) {
    const prefix = `${key}${infix}`;
    if (!storageKey.startsWith(prefix) || storageKey.length <= prefix.length) continue;
    const id = storageKey.slice(prefix.length);
    // A copy kept aside under the log's name is not a window's.
    return id.includes('.') ? null : `${mark}${id}`;
  }
  return null;
}

/** The record a storage key belongs to: the key itself, or the record whose log or marks it holds. */
export function recordOfKey(storageKey: string): string {
  for (const infix of [LOG, WAITING]) {
    const at = storageKey.lastIndexOf(infix);
    if (at > 0 && !storageKey.slice(at + infix.length).includes('.')) return storageKey.slice(0, at);
  }
  return storageKey.endsWith(FOLDED) ? storageKey.slice(0, -FOLDED.length) : storageKey;
}

/** The logs of the record in storage, by name (see logKey). */
export function logOwners(store: Storage, key: string): string[] {
  const ids: string[] = [];
  for (let i = 0; i < store.length; i++) {
    const id = logOwner(key, store.key(i) ?? '');
    if (id) ids.push(id);
  }
  return ids;
}

/** One logged operation: its window, its number in that window's log, its change's stamp (0: none). */
export interface Entry<Op> {
  op: Op;
  id: string;
  n: number;
  stamp: number;
}

/** A log as read back. */
export interface Log<Op> {
  text: string;
  /** the number of the first operation, and of the first after the last */
  from: number;
  to: number;
  /** the record's operations in it (an item that is none keeps its number and is left out) */
  entries: Entry<Op>[];
  /** whether the text is exactly a log of the record's operations; else it is kept aside before it goes */
  whole: boolean;
}

const stampOf = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) && v > 0 ? v : 0);

/**
 * The log of a window as stored; undefined when there is none.
 * @param isOp whether a parsed value is one operation of the record
 */
export function readLog<Op>(store: Storage, key: string, id: string, isOp: (v: unknown) => v is Op): Log<Op> | undefined {
  const text = store.getItem(logKey(key, id));
  if (text === null) return undefined;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return { text, from: 0, to: 0, entries: [], whole: false };
  }
  const shaped = typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
  const list = Array.isArray(value) ? (value as unknown[]) : Array.isArray(shaped?.ops) ? (shaped.ops as unknown[]) : null;
  const stamps = Array.isArray(shaped?.stamps) ? (shaped.stamps as unknown[]) : [];
  const from = shaped ? shaped.from : 0;
  if (!list || !count(from)) return { text, from: 0, to: 0, entries: [], whole: false };
  const entries: Entry<Op>[] = [];
  list.forEach((op, i) => {
    if (isOp(op)) entries.push({ op, id, n: from + i, stamp: stampOf(stamps[i]) });
  });
  return { text, from, to: from + list.length, entries, whole: entries.length === list.length };
}

/**
 * Stores a window's log, or removes its key when it holds nothing.
 * @throws what storage throws (full, denied)
 */
export function writeLog<Op>(store: Storage, key: string, id: string, from: number, entries: readonly Entry<Op>[]): void {
  if (entries.length === 0) store.removeItem(logKey(key, id));
  else store.setItem(logKey(key, id), JSON.stringify({ from, ops: entries.map((e) => e.op), stamps: entries.map((e) => e.stamp) }));
}

/**
 * Entries in the one order every window folds them in: by stamp, then by
 * window and number. A log folded again after a crash between the record's
 * write and its marks' is applied in the same order as the first time, so
 * an operation made after another never lands before it.
 */
export function inFoldOrder<Op>(entries: Entry<Op>[]): Entry<Op>[] {
  return entries.sort((a, b) => stampOrder(a.stamp) - stampOrder(b.stamp) || (a.id < b.id ? -1 : a.id > b.id ? 1 : a.n - b.n));
}

/** How far the writer folded each window's log: id -> the number of the first operation not folded. */
export type Marks = Record<string, number>;

/** The marks as stored; none where there are none or they cannot be read. */
export function readMarks(store: Storage, key: string): Marks {
  const out: Marks = Object.create(null) as Marks;
  try {
    const value = JSON.parse(store.getItem(marksKey(key)) ?? 'null') as unknown;
    if (typeof value !== 'object' || value === null) return out;
    for (const [id, n] of Object.entries(value)) if (count(n)) out[id] = n;
  } catch {
    // unreadable marks fold every log again: in fold order, that changes nothing
  }
  return out;
}
