/**
 * Whether the storage behind this page takes writes, as the page is told from
 * outside (the desktop program knows when its data disk cannot take them).
 * While refused, every write through the storage layer fails with that
 * reason and keeps its operations pending; allowed again, every record with
 * pending operations writes them at once. Whoever watches the storage is
 * told of every write tried, so it can look again at what holds it.
 */
import { pageWindow } from './storeWindow';

let refused: 'full' | 'unavailable' | null = null;

/**
 * Sets whether writes are refused and why; null allows them again and retries
 * every pending write at once.
 */
export function refuseWrites(failure: 'full' | 'unavailable' | null): void {
  refused = failure;
  if (failure === null) pageWindow().retryHeld();
}

let unread = false;

/**
 * Marks what storage answers as not what is stored: the desktop program could
 * not open the stored data (it waits aside, unchanged, for the next start).
 * For the page's life nothing is folded into a record, so nothing is written
 * over one it could not read; each window's changes still go to its log,
 * which a later start folds into the records as they are stored.
 */
export function markUnread(): void {
  unread = true;
}

/** Whether the stored records could not be read (see markUnread). */
export function recordsUnread(): boolean {
  return unread;
}

/** How many records of this page hold changes whose write was refused: what is lost if the page goes now. */
export function heldRecords(): number {
  return pageWindow().unsavedRecords();
}

/** The storage keys whose texts hold this page's changes: its logs, and the records they are folded into. */
export function recordKeys(): string[] {
  return pageWindow().keptKeys();
}

/** The storage keys this page writes for its records. */
export function writtenKeys(): string[] {
  return pageWindow().ownKeys();
}

/** Why every write is refused now, or null when writes are allowed. */
export function writesRefused(): 'full' | 'unavailable' | null {
  return refused;
}

const writeListeners = new Set<() => void>();

/**
 * Calls `listener` after every write the storage layer tries, stored or refused.
 * @returns a function that stops the calls
 */
export function afterWrites(listener: () => void): () => void {
  writeListeners.add(listener);
  return () => writeListeners.delete(listener);
}

/** Tells the listeners of afterWrites that a write was tried; the storage layer calls it. */
export function writeTried(): void {
  for (const listener of [...writeListeners]) listener();
}
