// Large-store benchmark: the built page in headless Chromium with 5,000
// profiles and 20,000 journal notes stored, beside the same page with an
// empty store, in the same run. Figures: load to the first card, the picker
// opened, a rename stored (the edit dialog's name field changed), a note
// filed (Enter in an hora's box), the same with the background fold of the
// logs into the record that follows it, the Journal drawn (its tab opened). Each is
// the page's own work read from a trace (its script and the frames it draws),
// with the main thread's whole time beside it; the load is navigation until
// the first card is in the page (the store seeded before it, in a blank page
// of the origin). Medians over several loads, printed with the
// target; nothing fails.
// usage: node bench/store.bench.mjs [loads] [--where]   (needs dist/: make web)
//   --where   also prints, per action on the large store, the functions that
//             took the most time (self and with what they call), from a CPU
//             profile; read it on a build without minifying to see names.
import { launchBrowser, newContext, startServer } from '../e2e/lib/browser.mjs';
import { JOURNAL, RAVI_HYDERABAD, SETTINGS } from '../e2e/lib/fixtures.mjs';
import { mainThreadMs, median, pageOwnMs, watchDrawn } from './pageTiming.mjs';
import { peerDayTimes } from './peerDay.mjs';

const args = process.argv.slice(2);
const WHERE = args.includes('--where');
const LOADS = Number(args.find((a) => /^\d+$/.test(a)) ?? 5);
/** 14 December 2026, 09:30 in Delhi. */
const CLOCK_AT = Date.parse('2026-12-14T04:00:00Z');
const ZONE = 'Asia/Kolkata';
const PROFILES = 5_000;
const NOTES = 20_000;
/** The first card of any tab: the load is done for a reader when one is drawn. */
const FIRST_CARD = '.pane.is-active .card';
/** The peer day (see peerDay.mjs), timed beside the loads as the yardstick of how loaded the machine is: Delhi, 14 December 2026. */
const PEER_DAY = { dayJd: Date.parse('2026-12-13T18:30:00Z') / 86_400_000 + 2_440_587.5, lat: 28.6139, lon: 77.209 };

/**
 * Seeds the large store: profiles with a birth (every tenth without one),
 * the first active, and notes spread 20 a day over the days up to the
 * clock's, so that the clock's day holds 20 of them. Built in a blank page of
 * the origin before the timed load (see seedPage), as a script of megabytes
 * would cost the start seconds, and the building is no work of the page's.
 */
function seedLarge([settingsKey, journalKey, base, profiles, notes, clockAt]) {
  const first = ['Asha', 'Ravi', 'Meera', 'Kiran', 'Devi', 'Arjun', 'Lata', 'Vikram', 'Uma', 'Sanjay'];
  const last = ['Rao', 'Iyer', 'Sharma', 'Nair', 'Gupta', 'Das', 'Menon', 'Reddy'];
  const list = Array.from({ length: profiles }, (_, i) => ({
    ...base,
    id: `p-${i}`,
    name: `${first[i % first.length]} ${last[(i * 7) % last.length]} ${i}`,
    updatedAt: 1_000 + i,
    birth: i % 10 === 9 ? null : { ...base.birth, date: `19${String(40 + (i % 60)).padStart(2, '0')}-0${1 + (i % 9)}-1${i % 10}` },
  }));
  const ids = list.map((p) => p.id);
  localStorage.setItem(settingsKey, JSON.stringify({ profiles: list, activeProfile: ids[0], recent: ids.slice(0, 8) }));
  const store = {};
  const perDay = 20;
  const dayMs = 86_400_000;
  for (let n = 0; n < notes; n++) {
    const day = Math.floor(n / perDay);
    // 04:30 UTC (10:00 in the zone) on the clock's day, then a day earlier for every 20 notes
    const at = clockAt + 30 * 60_000 - day * dayMs + (n % perDay) * 40 * 60_000;
    const key = new Date(clockAt - day * dayMs).toISOString().slice(0, 10);
    const slot = Math.min(23, Math.floor(((n % perDay) * 40 + 30) / 60) + 0);
    (store[key] ??= []).push({ id: `e${(at + n).toString(36)}`, slot, at, text: `Note ${n}: a line about the hora and the day.` });
  }
  localStorage.setItem(journalKey, JSON.stringify(store));
}

const STORES = {
  empty: null,
  large: (page) => page.evaluate(seedLarge, [SETTINGS, JOURNAL, RAVI_HYDERABAD, PROFILES, NOTES, CLOCK_AT]),
};

/** A blank page of the origin, where the store is seeded before the page is loaded. */
const SEED_PATH = '__bench-seed';

/** Opens the blank page of the origin in page (either store, so both loads follow the same visit) and seeds the store. */
async function seedPage(context, page, url, store) {
  const blank = new URL(SEED_PATH, url).href;
  await context.route(blank, (route) => route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>seed</title>' }));
  await page.goto(blank);
  await STORES[store]?.(page);
}

/** A CPU profile of fn: the functions that took the most time, self and inclusive. */
async function whereTimeGoes(cdp, fn, top = 12) {
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
  await cdp.send('Profiler.start');
  await fn();
  const { profile } = await cdp.send('Profiler.stop');
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children ?? []) parent.set(c, n.id);
  const self = new Map();
  const total = new Map();
  const name = (n) => {
    const f = n.callFrame;
    return `${f.functionName || '(anonymous)'} ${f.url.split('/').pop()}:${f.lineNumber + 1}`;
  };
  profile.samples.forEach((id, i) => {
    const us = profile.timeDeltas[i + 1] ?? 0;
    const leaf = byId.get(id);
    if (['(idle)', '(program)', '(root)'].includes(leaf.callFrame.functionName)) return;
    self.set(name(leaf), (self.get(name(leaf)) ?? 0) + us);
    const seen = new Set();
    for (let n = leaf; n; n = byId.get(parent.get(n.id))) {
      const k = name(n);
      if (seen.has(k) || n.callFrame.functionName === '(root)') continue;
      seen.add(k);
      total.set(k, (total.get(k) ?? 0) + us);
    }
  });
  const rows = (m) =>
    [...m]
      .sort((a, b) => b[1] - a[1])
      .slice(0, top)
      .map(([k, us]) => `      ${(us / 1000).toFixed(1).padStart(7)} ms  ${k}`);
  return [`    self:`, ...rows(self), `    with callees:`, ...rows(total)].join('\n');
}

/** The actions timed after a load; each leaves the page as the next expects it. */
const ACTIONS = [
  {
    name: 'picker opened',
    target: 150,
    ready: async (page) => page.waitForSelector('#pane-personal #who-pick'),
    act: async (page) => {
      await page.click('#who-pick');
      await page.waitForSelector('.profile-drawer.is-open');
    },
    undo: async (page) => {
      await page.keyboard.press('Escape');
      await page.waitForSelector('.profile-drawer:not(.is-open)', { state: 'attached' });
    },
  },
  {
    name: 'a rename stored',
    target: 60,
    ready: async (page) => {
      await page.click('#pane-personal [data-edit-profile]');
      await page.waitForSelector('.pf-dialog #dlg-pname');
    },
    act: async (page, n) => {
      const name = `Renamed ${n}`;
      await page.evaluate((value) => {
        const field = document.getElementById('dlg-pname');
        field.value = value;
        field.dispatchEvent(new Event('input', { bubbles: true }));
        field.dispatchEvent(new Event('change', { bubbles: true }));
      }, name);
      await page.waitForFunction((value) => document.querySelector('#pane-personal .who-name')?.textContent === value, name);
    },
    undo: async (page) => {
      await page.keyboard.press('Escape');
      await page.waitForSelector('.pf-dialog', { state: 'detached' });
    },
  },
  {
    name: 'the Journal drawn',
    target: 100,
    act: async (page) => {
      await page.click('.tab[data-tab="journal"]');
      await page.waitForSelector('#pane-journal.is-active .jr-list');
    },
    undo: async (page) => {
      await page.click('.tab[data-tab="personal"]');
      await page.waitForSelector('#pane-personal.is-active #who-pick');
    },
  },
  {
    name: 'a note filed',
    target: 60,
    ready: async (page) => {
      await page.click('.tab[data-tab="journal"]');
      await page.waitForSelector('#pane-journal.is-active .jr-list');
    },
    act: async (page, n) => {
      const text = `Filed note ${n}`;
      const count = await page.locator('#pane-journal .jr-entry').count();
      await page.evaluate((value) => {
        const box = document.querySelector('#pane-journal .jr.is-now .jr-input') ?? document.querySelector('#pane-journal .jr-input');
        box.value = value;
        box.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
      }, text);
      await page.waitForFunction((c) => document.querySelectorAll('#pane-journal .jr-entry').length === c + 1, count);
    },
    undo: async (page) => {
      await page.click('.tab[data-tab="personal"]');
      await page.waitForSelector('#pane-personal.is-active #who-pick');
    },
  },
  {
    // The change itself is above; this is it with the background fold of the logs into the record that follows it.
    name: 'a note filed and folded',
    target: '—',
    ready: async (page) => {
      await page.click('.tab[data-tab="journal"]');
      await page.waitForSelector('#pane-journal.is-active .jr-list');
    },
    act: async (page, n) => {
      await page.evaluate((value) => {
        const box = document.querySelector('#pane-journal .jr.is-now .jr-input') ?? document.querySelector('#pane-journal .jr-input');
        box.value = value;
        box.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
      }, `Folded note ${n}`);
      await page.waitForFunction(() => !Object.keys(localStorage).some((k) => /\.(log|waiting)\.[^.]+$/.test(k)), null, { polling: 20 });
    },
    undo: async (page) => {
      await page.click('.tab[data-tab="personal"]');
      await page.waitForSelector('#pane-personal.is-active #who-pick');
    },
  },
];

/** One load of a store: navigation to the first card, then each action timed, traced and plain. */
async function loadOnce(browser, url, store, n, where) {
  const context = await newContext(browser, { timezoneId: ZONE });
  await context.addInitScript(watchDrawn, FIRST_CARD);
  await context.clock.install({ time: CLOCK_AT });
  const page = await context.newPage();
  await seedPage(context, page, url, store);
  const cdp = await context.newCDPSession(page);
  const navigate = async () => {
    await page.goto(`${url}?tab=personal`, { waitUntil: 'load' });
    await page.waitForFunction(() => window.__bench.drawnMs !== null, null, { timeout: 60_000 });
  };
  const out = where ? { load: await whereTimeGoes(cdp, navigate) } : {};
  if (!where) await navigate();
  await page.waitForFunction(() => window.__bench.paintedMs !== null, null, { timeout: 60_000 });
  out.loadMs = await page.evaluate(() => window.__bench.drawnMs);
  await cdp.send('Performance.enable');
  // let the start settle, then hold the fake clock still so that no timer runs in a timed span
  await page.waitForTimeout(1_000);
  await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1_000);
  for (const [i, action] of ACTIONS.entries()) {
    if (action.ready && !(store === 'empty' && action.name === 'a rename stored')) await action.ready(page);
    if (store === 'empty' && action.name === 'a rename stored') {
      out[action.name] = null; // no profile to rename
      continue;
    }
    const fn = () => action.act(page, `${n}-${i}`);
    if (where) {
      out[action.name] = await whereTimeGoes(cdp, fn);
    } else if ((n + i) % 2) {
      out[action.name] = { traced: await pageOwnMs(browser, cdp, page, fn), plain: NaN };
      await action.undo(page);
      await action.ready?.(page);
      out[action.name].plain = await mainThreadMs(cdp, page, () => action.act(page, `${n}-${i}b`));
    } else {
      const plain = await mainThreadMs(cdp, page, fn);
      await action.undo(page);
      await action.ready?.(page);
      out[action.name] = { plain, traced: await pageOwnMs(browser, cdp, page, () => action.act(page, `${n}-${i}b`)) };
    }
    await action.undo(page);
  }
  await context.close();
  return out;
}

const fmt = (ms) => `${ms.toFixed(1).padStart(8)} ms`;
const line = (name, large, empty, target, note = '') => {
  const ratio = empty > 0 ? `${(large / empty).toFixed(1)}× empty` : '';
  const verdict = typeof target === 'number' ? (large <= target ? 'within target' : 'OVER TARGET') : '';
  const want = typeof target === 'number' ? `≤ ${target} ms` : target;
  console.log(`  ${name.padEnd(40)} ${fmt(large)}   empty ${fmt(empty)}  ${ratio.padEnd(11)}  target ${want.padEnd(14)} ${verdict}${note}`);
};

const server = await startServer(process.env.DIST ?? undefined);
const browser = await launchBrowser();
try {
  console.log(
    `KORVAN large-store benchmark (Chromium ${browser.version()}, ${ZONE}, ${PROFILES} profiles and ${NOTES} notes, medians of ${LOADS} loads)`,
  );
  if (WHERE) {
    const out = await loadOnce(browser, server.url, 'large', 0, true);
    console.log(`  load to the first card, large store:\n${out.load}`);
    for (const action of ACTIONS) console.log(`  ${action.name}, large store:\n${out[action.name]}`);
  } else {
    const runs = { empty: [], large: [] };
    const peerTimes = [];
    await peerDayTimes(browser, { ...PEER_DAY, loads: 1 }); // warms the peer's code
    for (const store of ['empty', 'large']) await loadOnce(browser, server.url, store, 0); // warms the code caches
    for (let i = 0; i < LOADS; i++) {
      peerTimes.push(...(await peerDayTimes(browser, { ...PEER_DAY, loads: 1 })));
      for (const store of ['empty', 'large']) runs[store].push(await loadOnce(browser, server.url, store, i));
    }
    console.log(
      `  peer day, the machine's yardstick: ${median(peerTimes).toFixed(1)} ms (median of ${peerTimes.length}, one before each load)`,
    );
    const loads = Object.fromEntries(Object.entries(runs).map(([k, rs]) => [k, median(rs.map((r) => r.loadMs))]));
    line('navigation → first card', loads.large, loads.empty, `≤ ${(1.5 * loads.empty).toFixed(0)} ms (1.5×)`, '');
    for (const action of ACTIONS) {
      const of = (store, pick) => median(runs[store].map((r) => r[action.name] && pick(r[action.name])).filter((x) => x != null));
      const own = (t) => t.traced.ownMs;
      line(`${action.name}, page's own`, of('large', own), of('empty', own), action.target);
      line(
        `${action.name}, main thread incl. harness`,
        of('large', (t) => t.plain),
        of('empty', (t) => t.plain),
        '—',
      );
    }
  }
} finally {
  await browser.close();
  await server.close();
}
