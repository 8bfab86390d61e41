// Timing helpers shared by the page benchmarks: the main thread's CPU time
// of an action, and the page's own share of it read from a trace.
import { pageWork, TRACE_CATEGORIES } from './pageWork.mjs';

/**
 * Runs before the page's scripts and before a fake clock replaces the timers:
 * keeps the real high-resolution clock and animation frames, and notes when
 * the selector first matches (ms since navigation) and the frame after it.
 */
export function watchDrawn(selector) {
  const realNow = performance.now.bind(performance);
  const realRaf = requestAnimationFrame.bind(window);
  window.__bench = { realNow, realRaf, perf: performance, drawnMs: null, paintedMs: null };
  const seen = () => {
    if (window.__bench.drawnMs !== null || !document.querySelector(selector)) return false;
    window.__bench.drawnMs = realNow();
    realRaf(() => realRaf(() => (window.__bench.paintedMs = realNow())));
    return true;
  };
  new MutationObserver((_, obs) => {
    if (seen()) obs.disconnect();
  }).observe(document, { childList: true, subtree: true });
}

/**
 * Main-thread time in ms spent while fn runs and the page settles, as the
 * browser counts the CPU time of the page's main thread (so that other work
 * on a busy machine does not count). Needs watchDrawn's real frames.
 */
export async function mainThreadMs(cdp, page, fn) {
  const busy = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ThreadTime').value * 1000;
  const before = await busy();
  await fn();
  // two real frames: the work and its layout and paint are done (the mark ends a traced span)
  await page.evaluate(
    () =>
      new Promise((ok) =>
        window.__bench.realRaf(() =>
          window.__bench.realRaf(() => {
            console.timeStamp('bench:to');
            ok();
          }),
        ),
      ),
  );
  return (await busy()) - before;
}

/**
 * The page's own work while fn runs and the page settles, read from a trace
 * (pageWork.mjs), with the thread time under tracing: {ownMs, scriptMs,
 * renderMs, threadMs}. warm, if given, runs first in the trace, untimed: the
 * page's code runs slower under the sampler, most of all just after it starts,
 * so the page's own figure is an upper bound. onTrace, if given, gets the raw
 * trace (to read where the time went).
 */
export async function pageOwnMs(browser, cdp, page, fn, warm, onTrace) {
  // on a loaded machine the sampler may start late or its last chunk come late: such a trace is taken again
  for (let attempt = 1; ; attempt++) {
    await browser.startTracing(page, { categories: TRACE_CATEGORIES });
    // the sampler starts in the page's thread a moment after the trace does, at some cost
    await page.waitForTimeout(150 * attempt);
    if (warm) await warm();
    await page.evaluate(() => console.timeStamp('bench:from'));
    const threadMs = await mainThreadMs(cdp, page, fn);
    // the samples reach the trace in chunks; an idle moment after the span brings its last ones
    await page.waitForTimeout(250 * attempt);
    const trace = await browser.stopTracing();
    try {
      const work = pageWork(trace, { origin: new URL(page.url()).origin, from: 'bench:from', to: 'bench:to' });
      onTrace?.(trace);
      return { ownMs: work.scriptMs + work.renderMs, ...work, threadMs };
    } catch (err) {
      if (attempt >= 3 || !/^trace: the sampler|^trace: the samples/.test(err.message)) throw err;
    }
  }
}

/** The median of the finite numbers of a list. */
export const median = (xs) => {
  const s = xs.filter(Number.isFinite).sort((a, b) => a - b);
  const mid = s.length >> 1;
  return s.length % 2 ? s[mid] : (s[mid - 1] + s[mid]) / 2;
};
