/**
 * The records of this page, so that a write refused for the whole page can
 * be tried again for each of them once writes are allowed, and the program
 * can look at what each stores.
 */

/** A record whose write can be tried again. */
export interface Retryable {
  readonly key: string;
  /** Whether operations of this page could not be stored. */
  readonly unsaved: boolean;
  /** Tries the write again now. */
  retry(): void;
  /** The storage keys this page writes for the record. */
  ownKeys(): string[];
  /** The storage keys whose texts hold this page's changes of the record (those it writes among them). */
  keptKeys(): string[];
}

const records = new Set<Retryable>();

/** Counts a record as one of this page's; kept for the page's life. */
export function holdsWrites(record: Retryable): void {
  records.add(record);
}

/** Tries again, at once, the write of every record. */
export function retryPendingWrites(): void {
  for (const record of [...records]) record.retry();
}

/** The storage keys whose texts hold this page's changes: its logs, and the records they are folded into. */
export function recordKeys(): string[] {
  return [...new Set([...records].flatMap((record) => record.keptKeys()))];
}

/** The storage keys this page writes for its records. */
export function writtenKeys(): string[] {
  return [...new Set([...records].flatMap((record) => record.ownKeys()))];
}

/** How many records of this page hold operations that could not be stored. */
export function unsavedRecords(): number {
  let n = 0;
  for (const record of records) if (record.unsaved) n += 1;
  return n;
}
