// Storage that is full, for the tests of writes that fail.

/** Fills the origin's storage until not one more character fits, then frees at least `room` characters again. */
export const fillStorage = (page, room = 0) =>
  page.evaluate((room) => {
    let i = 0;
    for (let size = 1 << 20; size >= 1;) {
      try {
        localStorage.setItem(`filler${i}`, 'x'.repeat(size));
        i += 1;
      } catch {
        size >>= 1;
      }
    }
    let freed = 0;
    for (let k = i - 1; k >= 0 && freed < room; k--) {
      freed += localStorage.getItem(`filler${k}`).length;
      localStorage.removeItem(`filler${k}`);
    }
  }, room);

/** Removes what fillStorage stored. */
export const freeStorage = (page) =>
  page.evaluate(() => {
    for (const k of Object.keys(localStorage)) if (k.startsWith('filler')) localStorage.removeItem(k);
  });

/**
 * Fills the origin's storage with one value under `filler`: as large as fits,
 * tried down from the room the stored keys and values leave in a 5 Mi-character
 * quota (a refused try is cheap; a stored one reaches every other page).
 * Answers the value's length.
 */
export const fillStorageWithOne = (page) =>
  page.evaluate(() => {
    let used = 0;
    for (let i = 0; i < localStorage.length; i++) {
      const k = localStorage.key(i);
      used += k.length + (localStorage.getItem(k)?.length ?? 0);
    }
    for (let size = (5 << 20) - used - 'filler'.length, step = 1; size > 0; size -= step, step *= 2) {
      try {
        localStorage.setItem('filler', 'x'.repeat(size));
        return size;
      } catch {
        // smaller, then
      }
    }
    return 0;
  });
