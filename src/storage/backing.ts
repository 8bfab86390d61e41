/**
 * What holds the page's storage says it cannot keep writes: while a failure
 * is set, every write is treated as refused with it (the changes stay
 * pending and the page shows its notice, as when a browser refuses them).
 * The desktop program sets it from what its disk check finds.
 */

let refused: 'full' | 'unavailable' | null = null;

/**
 * Treats every write as refused with `failure` from now on; null lets writes
 * through again (a record's pending changes are written with its next write).
 */
export function refuseWrites(failure: 'full' | 'unavailable' | null): void {
  refused = failure;
}

/** The failure every write is refused with now, or null. */
export function writesRefused(): 'full' | 'unavailable' | null {
  return refused;
}
