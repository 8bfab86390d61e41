/**
 * The records of this page that hold operations not yet written, so that a
 * write refused for the whole page can be tried again for each of them once
 * writes are allowed.
 */

/** A record whose write can be tried again. */
export interface Retryable {
  /** The storage key of the record, also the name of the lock its writes take. */
  readonly key: string;
  /** Whether operations of this page wait for a write. */
  readonly unsaved: boolean;
  /** Tries the write again now. */
  retry(): void;
}

const records = new Set<Retryable>();

/** Counts a record as one of this page's; kept for the page's life. */
export function holdsWrites(record: Retryable): void {
  records.add(record);
}

/** Tries again, at once, the write of every record that holds pending operations. */
export function retryPendingWrites(): void {
  for (const record of [...records]) if (record.unsaved) record.retry();
}

/** The storage keys of this page's records. */
export function recordKeys(): string[] {
  return [...new Set([...records].map((record) => record.key))];
}

/** How many records of this page hold operations whose write was refused. */
export function unsavedRecords(): number {
  let n = 0;
  for (const record of records) if (record.unsaved) n += 1;
  return n;
}
