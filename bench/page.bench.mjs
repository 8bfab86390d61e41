// Page benchmark: the built page served on 127.0.0.1 and opened in headless
// Chromium with a fixed clock and zone. For each built tab, the time from
// navigation until the open tab is drawn; on the Kaala and Snapshot tabs, the
// main-thread work of one 30-second live render and of the one-second tick;
// on Kaala and Snapshot, of a day step; on the journal, of a day step, on an empty day and on a day of long notes,
// of a note of the most a note may hold shown whole, and of a key typed into a box that full. The work is the page's own, read from a trace (its
// script and the frame it draws); the fake clock's and the evaluates' code
// runs in the same thread, so the thread's whole CPU time, printed beside it,
// includes the harness. Traced and untraced runs alternate. Medians over
// several loads, printed with their targets; nothing fails. Before each tab
// the peer day (peerDay.mjs) is timed again in fresh pages, and every figure
// is printed beside the median of the peer days measured so far in the run:
// on a loaded machine both move together.
// usage: node bench/page.bench.mjs [loads]     (needs dist/: make web)
//        BENCH_TABS=kaala,snapshot picks tabs (by id or name); DIST=folder serves another build
import { launchBrowser, newContext, startServer } from '../e2e/lib/browser.mjs';
import { JOURNAL, RAVI_HYDERABAD, SETTINGS, withProfile } from '../e2e/lib/fixtures.mjs';
import { mainThreadMs, median, pageOwnMs, watchDrawn } from './pageTiming.mjs';
import { peerDayTimes } from './peerDay.mjs';

const LOADS = Number(process.argv[2] ?? 7);
/** 14 December 2026, 09:30 in Delhi: a live morning with the Kaala tab's every part in use. */
const CLOCK_AT = Date.parse('2026-12-14T04:00:00Z');
const ZONE = 'Asia/Kolkata';
/** The peer day: the clock's day at the page's own place (New Delhi), from local midnight. */
const PEER_DAY = { dayJd: Date.parse('2026-12-13T18:30:00Z') / 86_400_000 + 2_440_587.5, lat: 28.6139, lon: 77.209 };
/** Peer days timed before each tab. */
const PEER_LOADS = 3;
/** A tab drawn after navigation: at most this many peer days. */
const DRAWN_PEERS = 30;

/** A profile with a birth chart, so that Snapshot draws its whole reading. */
const PROFILE = { ...RAVI_HYDERABAD, id: 'p-bench', name: 'Bench' };
const WITH_PROFILE = withProfile(PROFILE);

/**
 * Seeds the journal (once per context): the clock's day and the next, each
 * with a note of 20,000 characters of Devanagari words (the costliest text
 * to lay out that was measured) in every hora, one of 25,000 (the most a
 * note may hold) and two without a blank of 100,000 and 300,000 (as an
 * earlier version may have stored), so that a day step to and fro draws one
 * of them. Built in the page, as a script of megabytes would cost the start
 * seconds.
 */
function seedLongNotes([key, limit]) {
  if (localStorage.getItem(key) !== null) return;
  const store = {};
  const words = (length) => 'दिन '.repeat(Math.ceil(length / 4)).slice(0, length);
  for (const day of [14, 15]) {
    const at = Date.UTC(2026, 11, day, 4, 0);
    const note = (n, slot, text) => ({ id: `e${day}x${n}`, slot, at: at + n, text });
    store[`2026-12-${day}`] = [
      ...Array.from({ length: 24 }, (_, slot) => note(slot, slot, words(20_000))),
      note(24, 5, words(limit)),
      note(25, 0, 'ज'.repeat(100_000)),
      note(26, 3, 'ज'.repeat(300_000)),
    ];
  }
  localStorage.setItem(key, JSON.stringify(store));
}
/** The most characters a note may hold (as the Journal's noteLength says). */
const LIMIT_CHARS = 25_000;
/** How the id of each day's note of that length ends: the bench shows it whole and cut again. */
const LIMIT_NOTE = 'x24';

/** What marks each tab as drawn: the last part its render writes; `live` tabs also time the live render and the tick. */
const TABS = [
  // `again`: also a later load of the same browser profile, which reads what the first stored
  { id: 'kaala', drawn: '#pane-kaala #cal-host .cal-card', live: { render: 5, step: 20 }, again: true },
  // an empty day: the floor of the day step on long notes
  { id: 'journal', drawn: '#pane-journal .jr-list', steps: true },
  { id: 'snapshot', drawn: '#pane-snapshot .sn-bar-col', live: { render: 6, step: 30 }, settings: WITH_PROFILE, again: true },
  // without a profile: the generic and empty views
  { id: 'personal', drawn: '#pane-personal > *', again: true },
  { id: 'combine', drawn: '#pane-combine > *' },
  { id: 'settings', drawn: '#pane-settings > *' },
  { id: 'journal', name: 'journal of long notes', drawn: '#pane-journal .jr-list', seed: seedLongNotes, steps: true, whole: LIMIT_NOTE },
];

/** Runs fn once timed by thread time and once traced (after a run to warm up), in the given order: {plain, traced}. */
async function bothWays(browser, cdp, page, tracedFirst, fn) {
  const out = {};
  for (const traced of tracedFirst ? [true, false] : [false, true]) {
    if (traced) out.traced = await pageOwnMs(browser, cdp, page, fn, fn);
    else out.plain = await mainThreadMs(cdp, page, fn);
  }
  return out;
}

/**
 * One load of a tab: its drawn and painted times, and on the live tabs each
 * action timed both ways; `n` (the load's number) alternates which goes first.
 */
async function loadOnce(browser, url, tab, n = 0) {
  const context = await newContext(browser, { timezoneId: ZONE });
  if (tab.settings) {
    await context.addInitScript(
      ([key, text]) => localStorage.setItem(key, text),
      [SETTINGS, JSON.stringify({ tab: tab.id, ...tab.settings })],
    );
  }
  if (tab.seed) await context.addInitScript(tab.seed, [JOURNAL, LIMIT_CHARS]);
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
  const odd = n % 2 === 1;
  if (tab.live) {
    // let the start settle (the neighbouring months are computed in the first idle
    // moments), then each jump of 30 s fires the live render (and one tick)
    await page.waitForTimeout(1_500);
    // from here on the fake clock moves only when told: a timer that came due on its
    // own during a timed span would count as the action's work
    await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1_000);
    out.live = await bothWays(browser, cdp, page, odd, () => page.clock.fastForward(30_000));
    out.tick = [];
    for (let k = 0; k < 3; k++) out.tick.push(await bothWays(browser, cdp, page, (k + n) % 2 === 1, () => page.clock.fastForward(1_000)));
    // calibration: a jump in which no timer is due, and an evaluate, run none of the page's code
    out.idleJump = await pageOwnMs(browser, cdp, page, () => page.clock.fastForward(5));
    out.noop = await pageOwnMs(browser, cdp, page, () => page.evaluate(() => 0));
  }
  if (tab.live) {
    // day steps: the click handler renders the next day
    out.step = [];
    for (let k = 0; k < 2; k++) out.step.push(await bothWays(browser, cdp, page, (k + n) % 2 === 1, () => page.click('#btn-next-day')));
  }
  if (tab.id === 'kaala') {
    // the last step leaves the month
    const toLastDay = async () => {
      await page.evaluate(() => {
        const input = document.getElementById('hud-date-input');
        input.value = '2026-12-31';
        input.dispatchEvent(new Event('change'));
      });
      // a moment on the last day, as a reader takes, in which the page is idle
      await page.clock.runFor(500);
      await page.waitForTimeout(500);
    };
    // one such step per load: even loads trace it, with the move to the last day as the warm-up
    const monthStep = () => page.click('#btn-next-day');
    if (odd) {
      await toLastDay();
      out.monthStep = { plain: await mainThreadMs(cdp, page, monthStep) };
    } else {
      out.monthStep = { traced: await pageOwnMs(browser, cdp, page, monthStep, toLastDay) };
    }
  }
  if (tab.steps) {
    // each step draws the other day's notes, laid out from nothing
    await page.waitForTimeout(500);
    let back = true;
    const step = () => {
      back = !back;
      return page.click(back ? '#btn-prev-day' : '#btn-next-day');
    };
    out.step = [await bothWays(browser, cdp, page, odd, step)];
  }
  if (tab.whole) {
    // the note shown whole, then cut again, in turn; the first click brings it into view untimed
    const more = `[data-more$="${tab.whole}"]`;
    if (await page.locator(more).count()) {
      await page.click(more);
      await page.click(more);
      out.whole = [await bothWays(browser, cdp, page, odd, () => page.click(more))];
    }
    // a key typed at the end of a box holding the most a note may hold, laid out again at each key
    const box = '#pane-journal textarea[data-write="6"]';
    await page.evaluate(
      ([sel, length]) => {
        const el = document.querySelector(sel);
        el.value = 'दिन '.repeat(Math.ceil(length / 4)).slice(0, length - 2);
        el.dispatchEvent(new Event('input', { bubbles: true }));
      },
      [box, LIMIT_CHARS],
    );
    await page.focus(box);
    await page.keyboard.press('End');
    out.key = [await bothWays(browser, cdp, page, odd, () => page.keyboard.type('क'))];
  }
  if (tab.again) {
    // a later load, the first one's idle writes done (the clock runs again for them)
    await page.clock.resume();
    await page.waitForTimeout(1_000);
    await page.goto(`${url}?tab=${tab.id}`, { waitUntil: 'load' });
    await page.waitForFunction(() => window.__bench.paintedMs !== null, null, { timeout: 20_000 });
    out.againDrawnMs = await page.evaluate(() => window.__bench.drawnMs);
  }
  await context.close();
  return out;
}

/** The peer days timed so far in this run. */
const peerTimes = [];
const peerMs = () => median(peerTimes);
const line = (name, ms, target, note = '') => {
  const verdict =
    target === undefined ? '' : `target ${target}   ${ms <= Number(/[\d.]+/.exec(target)?.[0]) ? 'within target' : 'OVER TARGET'}`;
  const peers = `${(ms / peerMs()).toFixed(1).padStart(6)}× peer`;
  console.log(`  ${name.padEnd(56)} ${ms.toFixed(1).padStart(8)} ms ${peers}   ${verdict}${note}`);
};
/** The lines of one action: the page's own work with the target, then the thread time with the harness. */
const actionLines = (name, timings, target, pick = median) => {
  const traced = timings.map((t) => t.traced).filter(Boolean);
  const own = pick(traced.map((t) => t.ownMs));
  // the split of that very run when there is one (the slowest), else the medians of the parts
  const at = traced.find((t) => t.ownMs === own);
  const part = (key) => (at ? at[key] : median(traced.map((t) => t[key]))).toFixed(1);
  const split = `   (script ${part('scriptMs')} + frame ${part('renderMs')}; harness script ${part('harnessScriptMs')})`;
  line(`${name}, page's own`, own, target, split);
  const plain = timings.map((t) => t.plain).filter((x) => x !== undefined);
  line(
    `${name}, main thread incl. harness`,
    pick(plain),
    undefined,
    `   (under tracing ${pick(traced.map((t) => t.threadMs)).toFixed(1)})`,
  );
};

const server = await startServer(process.env.DIST ?? undefined);
const browser = await launchBrowser();
try {
  console.log(`KORVAN page benchmark (Chromium ${browser.version()}, ${ZONE}, medians of ${LOADS} loads)`);
  // one to warm the browser's caches of the library, not counted
  await peerDayTimes(browser, { ...PEER_DAY, loads: 1 });
  const only = process.env.BENCH_TABS?.split(',');
  for (const tab of TABS.filter((t) => !only || only.includes(t.id) || only.includes(t.name))) {
    const name = tab.name ?? tab.id;
    peerTimes.push(...(await peerDayTimes(browser, { ...PEER_DAY, loads: PEER_LOADS })));
    console.log(
      `  peer day (the independent library's panchang of one day, median of ${peerTimes.length} so far)`.padEnd(67),
      `${peerMs().toFixed(1).padStart(8)} ms`,
    );
    // one load to warm the browser's caches of the code, not timed
    await loadOnce(browser, server.url, tab);
    const runs = [];
    for (let i = 0; i < LOADS; i++) runs.push(await loadOnce(browser, server.url, tab, i));
    line(`${name}: first contentful paint`, median(runs.map((r) => r.fcpMs)));
    const drawnTarget = tab.seed ? undefined : `≤ ${(DRAWN_PEERS * peerMs()).toFixed(0)} ms (${DRAWN_PEERS}× peer)`;
    line(`${name}: navigation → tab drawn`, median(runs.map((r) => r.drawnMs)), drawnTarget);
    if (tab.again) line(`${name}: navigation → tab drawn, a later load`, median(runs.map((r) => r.againDrawnMs)), drawnTarget);
    line(`${name}: navigation → tab painted`, median(runs.map((r) => r.paintedMs)));
    if (tab.steps) {
      actionLines(
        `${name}: day step`,
        runs.flatMap((r) => r.step),
        '< 100 ms',
      );
    }
    if (tab.whole) {
      const shown = runs.flatMap((r) => r.whole ?? []);
      if (shown.length) actionLines(`${name}: a note of the most a note holds shown whole or cut`, shown, '< 100 ms');
      actionLines(
        `${name}: a key typed into a box of the most a note holds`,
        runs.flatMap((r) => r.key),
        '< 50 ms',
      );
    }
    if (tab.live) {
      actionLines(
        `${tab.id}: 30-second live render`,
        runs.map((r) => r.live),
        `≤ ${tab.live.render} ms`,
      );
      actionLines(
        `${tab.id}: one-second tick`,
        runs.flatMap((r) => r.tick),
        '≤ 2 ms',
      );
      const calibration = runs.flatMap((r) => [r.idleJump, r.noop]);
      line(`${tab.id}: calibration, no page code run, page's own (max)`, Math.max(...calibration.map((t) => t.ownMs)));
    }
    if (tab.live) {
      const steps = runs.flatMap((r) => r.step);
      actionLines(`${tab.id}: day step (median)`, steps, `≤ ${tab.live.step} ms`);
      actionLines(`${tab.id}: day step (slowest)`, steps, '< 100 ms', (xs) => Math.max(...xs));
    }
    if (tab.id === 'kaala') {
      actionLines(
        'kaala: day step into the next month (after 0.5 s)',
        runs.map((r) => r.monthStep),
        '< 100 ms',
      );
    }
  }
} finally {
  await browser.close();
  await server.close();
}
