// Waiting in the end-to-end tests: for a condition, polled from the test's own
// process (so a fake page clock does not hold it), with a ceiling generous
// enough for a loaded machine. A test never waits a fixed time and then asserts.

export const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

/** What `promise` resolves to, or `fallback` once `ms` have passed; leaves no timer behind to hold the process. */
export function within(promise, ms, fallback) {
  let timer;
  const late = new Promise((ok) => (timer = setTimeout(() => ok(fallback), ms)));
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

/** Polls `check` (sync or async) until it answers truthy; throws after `timeoutMs`. */
export async function waitFor(check, { timeoutMs = 60000, stepMs = 100, what = 'condition' } = {}) {
  const end = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      last = await check();
      if (last) return last;
    } catch (e) {
      last = e;
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}${last instanceof Error ? `: ${last.message}` : ''}`);
    await sleep(stepMs);
  }
}
