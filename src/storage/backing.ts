/**
 * Whether the storage behind this page takes writes, as the page is told from
 * outside (the desktop program knows when its data disk cannot take them).
 * While refused, every write through the storage layer fails with that
 * reason and keeps its operations pending; allowed again, every record with
 * pending operations writes them at once.
 */
import { retryPendingWrites } from './pendingWrites';

let refused: 'full' | 'unavailable' | null = null;

/**
 * Sets whether writes are refused and why; null allows them again and retries
 * every pending write at once.
 */
export function refuseWrites(failure: 'full' | 'unavailable' | null): void {
  refused = failure;
  if (failure === null) retryPendingWrites();
}

/** Why every write is refused now, or null when writes are allowed. */
export function writesRefused(): 'full' | 'unavailable' | null {
  return refused;
}
