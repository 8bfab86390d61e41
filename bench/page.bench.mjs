// Page benchmark: the built page served on 127.0.0.1 and opened in headless
// Chromium with a fixed clock and zone. For each built tab, the time from
// navigation until the open tab is drawn; on the Kaala and Snapshot tabs, the
// main-thread time of one 30-second live render and of the one-second tick;
// on Kaala, of a day step. Medians over several loads, printed with their
// targets; nothing fails.
// usage: node bench/page.bench.mjs [loads]     (needs dist/: make web)
import { launchBrowser, newContext, startServer } from '../e2e/lib/browser.mjs';
import { RAVI_HYDERABAD, SETTINGS, withProfile } from '../e2e/lib/fixtures.mjs';

const LOADS = Number(process.argv[2] ?? 7);
/** 14 December 2026, 09:30 in Delhi: a live morning with the Kaala tab's every part in use. */
const CLOCK_AT = Date.parse('2026-12-14T04:00:00Z');
const ZONE = 'Asia/Kolkata';

/** A profile with a birth chart, so that Snapshot draws its whole reading. */
const PROFILE = { ...RAVI_HYDERABAD, id: 'p-bench', name: 'Bench' };
const WITH_PROFILE = withProfile(PROFILE);

/** What marks each tab as drawn: the last part its render writes; `live` tabs also time the live render and the tick. */
const TABS = [
  { id: 'kaala', drawn: '#pane-kaala #cal-host .cal-card', targetMs: 250, live: true },
  { id: 'journal', drawn: '#pane-journal .jr-list', targetMs: 250 },
  { id: 'snapshot', drawn: '#pane-snapshot .sn-bar-col', targetMs: 250, live: true, settings: WITH_PROFILE },
  // without a profile: the generic and empty views
  { id: 'personal', drawn: '#pane-personal > *', targetMs: 250 },
  { id: 'combine', drawn: '#pane-combine > *', targetMs: 250 },
  { id: 'settings', drawn: '#pane-settings > *', targetMs: 250 },
];

// Runs before the page's scripts and before the fake clock replaces the timers:
// keeps the real high-resolution clock and animation frames, and notes when
// the tab's marker first appears (ms since navigation) and the frame after it.
function watchDrawn(selector) {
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
 * on a busy machine does not count).
 */
async function mainThreadMs(cdp, page, fn) {
  const busy = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ThreadTime').value * 1000;
  const before = await busy();
  await fn();
  // two real frames: the work and its layout and paint are done
  await page.evaluate(() => new Promise((ok) => window.__bench.realRaf(() => window.__bench.realRaf(ok))));
  return (await busy()) - before;
}

/** One load of a tab: its drawn and painted times, and on Kaala the live render and day steps. */
async function loadOnce(browser, url, tab) {
  const context = await newContext(browser, { timezoneId: ZONE });
  if (tab.settings) {
    await context.addInitScript(
      ([key, text]) => localStorage.setItem(key, text),
      [SETTINGS, JSON.stringify({ tab: tab.id, ...tab.settings })],
    );
  }
  await context.addInitScript(watchDrawn, tab.drawn);
  await context.clock.install({ time: CLOCK_AT });
  const page = await context.newPage();
  await page.goto(`${url}?tab=${tab.id}`, { waitUntil: 'load' });
  await page.waitForFunction(() => window.__bench.paintedMs !== null, null, { timeout: 20_000 });
  const out = await page.evaluate(() => ({
    drawnMs: window.__bench.drawnMs,
    paintedMs: window.__bench.paintedMs,
    fcpMs: window.__bench.perf.getEntriesByName('first-contentful-paint')[0]?.startTime ?? NaN,
  }));
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  if (tab.live) {
    // let the start settle (the neighbouring months are computed in the first idle
    // moments), then one jump of 30 s fires the live render (and one tick)
    await page.waitForTimeout(1_500);
    out.liveMs = await mainThreadMs(cdp, page, () => page.clock.fastForward(30_000));
    out.tickMs = [];
    for (let k = 0; k < 5; k++) out.tickMs.push(await mainThreadMs(cdp, page, () => page.clock.fastForward(1_000)));
  }
  if (tab.id === 'kaala') {
    // day steps: the click handler renders the next day; the last step leaves the month
    out.stepMs = [];
    for (let k = 0; k < 4; k++) out.stepMs.push(await mainThreadMs(cdp, page, () => page.click('#btn-next-day')));
    await page.evaluate(() => {
      const input = document.getElementById('hud-date-input');
      input.value = '2026-12-31';
      input.dispatchEvent(new Event('change'));
    });
    // a moment on the last day, as a reader takes, in which the page is idle
    await page.waitForTimeout(500);
    out.monthStepMs = await mainThreadMs(cdp, page, () => page.click('#btn-next-day'));
  }
  await context.close();
  return out;
}

const median = (xs) => {
  const s = xs.filter(Number.isFinite).sort((a, b) => a - b);
  const mid = s.length >> 1;
  return s.length % 2 ? s[mid] : (s[mid - 1] + s[mid]) / 2;
};
const line = (name, ms, target) => {
  const verdict =
    target === undefined ? '' : `target ${target}   ${ms <= Number(target.replace(/[^\d.]/g, '')) ? 'within target' : 'OVER TARGET'}`;
  console.log(`  ${name.padEnd(50)} ${ms.toFixed(1).padStart(8)} ms   ${verdict}`);
};

const server = await startServer();
const browser = await launchBrowser();
try {
  console.log(`KORVAN page benchmark (Chromium ${browser.version()}, ${ZONE}, medians of ${LOADS} loads)`);
  for (const tab of TABS) {
    // one load to warm the browser's caches of the code, not timed
    await loadOnce(browser, server.url, tab);
    const runs = [];
    for (let i = 0; i < LOADS; i++) runs.push(await loadOnce(browser, server.url, tab));
    line(`${tab.id}: first contentful paint`, median(runs.map((r) => r.fcpMs)));
    line(`${tab.id}: navigation → tab drawn`, median(runs.map((r) => r.drawnMs)), tab.targetMs ? `≤ ${tab.targetMs} ms` : undefined);
    line(`${tab.id}: navigation → tab painted`, median(runs.map((r) => r.paintedMs)));
    if (tab.live) {
      line(`${tab.id}: 30-second live render, main thread`, median(runs.map((r) => r.liveMs)), '≤ 8 ms');
      line(`${tab.id}: one-second tick, main thread`, median(runs.flatMap((r) => r.tickMs)), '≤ 2 ms');
    }
    if (tab.id === 'kaala') {
      line('kaala: day step, main thread (median)', median(runs.flatMap((r) => r.stepMs)), '≤ 30 ms');
      line('kaala: day step, main thread (slowest)', Math.max(...runs.flatMap((r) => r.stepMs)), '< 100 ms');
      line('kaala: day step into the next month (after 0.5 s)', median(runs.map((r) => r.monthStepMs)), '< 100 ms');
    }
  }
} finally {
  await browser.close();
  await server.close();
}
