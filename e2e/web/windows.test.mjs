// Several windows of one origin at once: notes filed in two and three pages a
// few milliseconds apart all reach the stored journal, each page shows what
// the others stored, and profile edits made in two windows are both kept.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { newContext, newPage, plainUrl, storedText } from '../lib/browser.mjs';
import { useBrowser } from '../lib/suite.mjs';
import { fileNow, JOURNAL, onJournal, SETTINGS } from '../lib/journal.mjs';
import { MORNING } from '../lib/fixtures.mjs';

// The regular suite runs a few of each; KORVAN_WINDOWS_RUNS=10 runs the whole matrix.
const RUNS = Number(process.env.KORVAN_WINDOWS_RUNS || 2);
const NOTES = 20;
/** Time between two notes of one page, ms. */
const STEP_MS = 10;

const web = useBrowser({ plainHost: true });

/** Every text of a note in a stored journal text. */
function storedTexts(text) {
  const out = [];
  const journal = JSON.parse(text ?? 'null');
  for (const list of Object.values(journal ?? {})) {
    if (Array.isArray(list)) for (const e of list) if (typeof e?.text === 'string') out.push(e.text);
  }
  return out;
}

/**
 * Files `count` notes in the current hora of the page, the first at `at`
 * (ms since 1970), then one every `step` ms; each through the box and Enter, as typed.
 */
const fileSeries = (page, tag, at, count, step) =>
  page.evaluate(
    ([tag, at, count, step]) =>
      new Promise((done) => {
        let i = 0;
        const next = () => {
          const box = document.querySelector('#pane-journal .jr.is-now textarea.jr-input');
          box.value = `${tag}-${i}`;
          box.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
          i += 1;
          if (i === count) done();
          else setTimeout(next, Math.max(0, at + i * step - Date.now()));
        };
        setTimeout(next, Math.max(0, at - Date.now()));
      }),
    [tag, at, count, step],
  );

/** The wanted texts missing from the stored journal once the writes of it that every page has queued are done. */
async function missingAfter(pages, wanted) {
  for (const page of pages) await storedText(page, JOURNAL);
  const have = new Set(storedTexts(await storedText(pages[0], JOURNAL)));
  return wanted.filter((t) => !have.has(t));
}

describe('notes filed in several windows at once', () => {
  for (const pages of [2, 3]) {
    it(`${pages} windows, ${NOTES} notes each at 0, 2 and 5 ms apart, ${RUNS} runs each: nothing lost`, { timeout: 300_000 }, async () => {
      const context = await newContext(web.browser, { storage: onJournal({}) });
      try {
        const opened = [];
        for (let i = 0; i < pages; i++) opened.push(await newPage(context, web.server.url));
        const all = opened.map((o) => o.page);
        const lost = {};
        const started = Date.now();
        for (const offset of [0, 2, 5]) {
          lost[offset] = [];
          for (let run = 0; run < RUNS; run++) {
            await all[0].evaluate((k) => localStorage.setItem(k, '{}'), JOURNAL);
            const tags = all.map((_, p) => `o${offset}r${run}p${p}`);
            // Every page starts its series `offset` ms after the one before it.
            const at = Date.now() + 400;
            await Promise.all(all.map((page, p) => fileSeries(page, tags[p], at + p * offset, NOTES, STEP_MS)));
            const wanted = tags.flatMap((tag) => Array.from({ length: NOTES }, (_, i) => `${tag}-${i}`));
            lost[offset].push((await missingAfter(all, wanted)).length);
          }
        }
        const took = Date.now() - started;
        console.log(`# ${pages} windows: lost notes per run (of ${pages * NOTES}) ${JSON.stringify(lost)} in ${took} ms`);
        for (const [offset, counts] of Object.entries(lost)) {
          assert.deepEqual(counts, Array(RUNS).fill(0), `${offset} ms apart: notes lost per run`);
        }
        for (const { errors } of opened) assert.deepEqual(errors, []);
      } finally {
        await context.close();
      }
    });
  }
});

describe('a window closed right after it files a note', () => {
  it('has the note in storage already; the other window folds it beside its own', async () => {
    const context = await newContext(web.browser, { storage: onJournal({}) });
    try {
      const b = await newPage(context, web.server.url);
      const a = await newPage(context, web.server.url);
      await fileNow(a.page, 'filed before closing');
      await a.page.waitForSelector('#pane-journal .jr.is-now .jr-entry');
      assert.ok(
        await a.page.evaluate(() =>
          Object.keys(localStorage).some((k) => (localStorage.getItem(k) ?? '').includes('filed before closing')),
        ),
        'in storage the moment it is shown',
      );
      await a.page.close();
      await b.page.waitForFunction((k) => localStorage.getItem(k).includes('filed before closing'), JOURNAL, { timeout: 60_000 });
      await b.page.waitForFunction(() => !Object.keys(localStorage).some((k) => /\.(log|waiting)\.[^.]+$/.test(k)), null, {
        timeout: 60_000,
      });
      assert.deepEqual(a.errors, []);
    } finally {
      await context.close();
    }
  });
});

describe('profile edits in two windows', () => {
  const birth = {
    date: '1990-03-05',
    time: '10:30',
    lat: 17.385,
    lon: 78.4867,
    offsetMinutes: 330,
    tz: 'Asia/Kolkata',
    place: 'Hyderabad',
  };
  const seed = {
    [SETTINGS]: JSON.stringify({
      tab: 'settings',
      profiles: [
        { id: 'p-a', name: 'Asha', lagnaSign: 1, moonSign: 2, updatedAt: 1, birth },
        { id: 'p-b', name: 'Ravi', lagnaSign: 3, moonSign: 4, updatedAt: 1, birth },
      ],
      activeProfile: 'p-a',
    }),
  };
  const storedProfiles = (page) => page.evaluate((k) => JSON.parse(localStorage.getItem(k)).profiles, SETTINGS);
  /** Sets a field's value as a picker would and lets the form hear its change. */
  const setField = (page, selector, value) =>
    page.evaluate(
      ([sel, v]) => {
        const el = document.querySelector(sel);
        el.value = v;
        el.dispatchEvent(new Event('input', { bubbles: true }));
        el.dispatchEvent(new Event('change', { bubbles: true }));
      },
      [selector, value],
    );

  it('a rename saved in B and a birth time saved later in A are both kept, and A shows the rename', async () => {
    const context = await newContext(web.browser, { storage: seed, timezoneId: 'Asia/Kolkata' });
    try {
      const a = await newPage(context, web.server.url);
      const b = await newPage(context, web.server.url);
      await b.page.fill('#set-pname', 'Asha Rao');
      await b.page.click('#psave');
      // A redraws its Settings tab from the stored record.
      await a.page.waitForFunction(() => document.querySelector('#set-pname')?.value === 'Asha Rao', null, { timeout: 60_000 });
      await setField(a.page, '#set-btime', '11:45');
      await a.page.click('#psave');
      await a.page.waitForFunction((k) => localStorage.getItem(k).includes('11:45'), SETTINGS, { timeout: 60_000 });
      const asha = (await storedProfiles(a.page)).find((p) => p.id === 'p-a');
      assert.equal(asha.name, 'Asha Rao');
      assert.equal(asha.birth.time, '11:45');
      assert.equal(asha.birth.place, 'Hyderabad');
      assert.deepEqual([...a.errors, ...b.errors], []);
    } finally {
      await context.close();
    }
  });

  it('only the fields changed in a stale window are saved, even when it never saw the other change', async () => {
    const context = await newContext(web.browser, { storage: seed, timezoneId: 'Asia/Kolkata' });
    try {
      const a = await newPage(context, web.server.url);
      const b = await newPage(context, web.server.url);
      // A is typing its birth time (the focus stays in a field), so its form is not redrawn.
      await a.page.focus('#set-btime');
      await b.page.fill('#set-pname', 'Asha Rao');
      await setField(b.page, '#set-bcity', 'Secunderabad');
      await b.page.click('#psave');
      await a.page.waitForFunction((k) => localStorage.getItem(k).includes('Secunderabad'), SETTINGS, { timeout: 60_000 });
      assert.equal(await a.page.inputValue('#set-pname'), 'Asha');
      await a.page.fill('#set-btime', '06:15');
      await a.page.click('#psave');
      await a.page.waitForFunction((k) => localStorage.getItem(k).includes('06:15'), SETTINGS, { timeout: 60_000 });
      const asha = (await storedProfiles(a.page)).find((p) => p.id === 'p-a');
      assert.deepEqual(
        [asha.name, asha.birth.place, asha.birth.time, asha.birth.date],
        ['Asha Rao', 'Secunderabad', '06:15', '1990-03-05'],
      );
    } finally {
      await context.close();
    }
  });

  it('saving a profile that B deleted says so in A and keeps what A typed', async () => {
    const context = await newContext(web.browser, { storage: seed, timezoneId: 'Asia/Kolkata' });
    try {
      const a = await newPage(context, web.server.url);
      const b = await newPage(context, web.server.url);
      await a.page.fill('#set-pname', 'Asha typed in A');
      await b.page.click('#pdel');
      await a.page.waitForFunction((k) => JSON.parse(localStorage.getItem(k)).profiles.length === 1, SETTINGS, { timeout: 60_000 });
      await a.page.click('#psave');
      await a.page.waitForFunction(
        () => /deleted in another window/.test(document.querySelector('#set-save-state')?.textContent ?? ''),
        null,
        {
          timeout: 60_000,
        },
      );
      assert.equal(await a.page.inputValue('#set-pname'), 'Asha typed in A');
      const names = (await storedProfiles(a.page)).map((p) => p.name);
      assert.deepEqual(names, ['Ravi']);
      assert.deepEqual([...a.errors, ...b.errors], []);
    } finally {
      await context.close();
    }
  });
});

describe('two windows of a plain-http page, where there are no locks', () => {
  for (const closing of ['writer', 'other']) {
    it(`50 notes each in bursts are all stored once, the ${closing} window closed first`, { timeout: 300_000 }, async () => {
      const context = await newContext(web.browser, { storage: onJournal({}) });
      try {
        const url = plainUrl(web.server.url);
        const a = await newPage(context, url);
        assert.equal(await a.page.evaluate(() => Boolean(navigator.locks) || window.isSecureContext), false, 'a page without locks');
        // A takes the lease first and folds; B, opened after, logs its changes as A does.
        await a.page.waitForFunction(() => localStorage.getItem('korvan.writer') !== null, null, { timeout: 10_000 }).catch(() => {});
        const b = await newPage(context, url);
        const at = Date.now() + 400;
        // Bursts: five notes 2 ms apart, then a pause.
        for (let burst = 0; burst < 10; burst++) {
          await Promise.all([a.page, b.page].map((page, p) => fileSeries(page, `p${p}b${burst}`, at + burst * 100 + p, 5, 2)));
        }
        const wanted = ['p0', 'p1'].flatMap((p) => Array.from({ length: 50 }, (_, i) => `${p}b${Math.floor(i / 5)}-${i % 5}`));
        const [first, last] = closing === 'writer' ? [a, b] : [b, a];
        await first.page.close();
        await last.page
          .waitForFunction(
            ([k, n]) => {
              const journal = JSON.parse(localStorage.getItem(k) ?? '{}');
              return (
                Object.values(journal).flat().length >= n && !Object.keys(localStorage).some((key) => /\.(log|waiting)\.[^.]+$/.test(key))
              );
            },
            [JOURNAL, wanted.length],
            { timeout: 60_000 },
          )
          .catch(() => {});
        const kept = storedTexts(await storedText(last.page, JOURNAL));
        const missing = wanted.filter((t) => !kept.includes(t));
        console.log(`# no locks, ${closing} closed first: ${missing.length} of ${wanted.length} notes missing, ${kept.length} stored`);
        assert.deepEqual([...kept].sort(), [...wanted].sort(), 'every note once');
        assert.deepEqual([...a.errors, ...b.errors], []);
      } finally {
        await context.close();
      }
    });
  }
});

describe('a window that starts beside a writer that never runs', () => {
  // A note another window logged and no writer folded: the start shows it from what is stored.
  const logged = {
    op: 'add',
    day: '2026-03-09',
    note: { id: 'e-logged', slot: 3, at: MORNING.getTime() - 600_000, text: 'logged elsewhere' },
  };
  const storage = { ...onJournal({}), [`${JOURNAL}.log.hung`]: JSON.stringify({ from: 0, ops: [logged], stamps: [1] }) };
  /** Makes a writer of the origin that never folds: the lock held by a page of no script, or a live lease of a window gone quiet. */
  const hangs = {
    'the writer lock': async (context, url) => {
      const holder = await context.newPage();
      await holder.route(`${url}hold`, (route) => route.fulfill({ body: '<!doctype html><title>hold</title>', contentType: 'text/html' }));
      await holder.goto(`${url}hold`);
      await holder.evaluate(() => new Promise((held) => navigator.locks.request('korvan.writer', () => (held(), new Promise(() => {})))));
      return url;
    },
    'the lease, without locks': async (context, url) => {
      const plain = plainUrl(url);
      const holder = await context.newPage();
      await holder.route(`${plain}hold`, (route) =>
        route.fulfill({ body: '<!doctype html><title>hold</title>', contentType: 'text/html' }),
      );
      await holder.goto(`${plain}hold`);
      await holder.evaluate((until) => {
        localStorage.setItem('korvan.writer', JSON.stringify({ id: 'hung', until }));
        localStorage.setItem('korvan.present.hung', String(Date.now()));
      }, Date.now() + 3_600_000);
      return plain;
    },
  };
  for (const [held, hang] of Object.entries(hangs)) {
    it(`draws what is stored and keeps its own changes at once, ${held} held by it`, async () => {
      const context = await newContext(web.browser, { storage, clockAt: MORNING, timezoneId: 'Asia/Kolkata' });
      try {
        const url = await hang(context, web.server.url);
        const { page, errors } = await newPage(context, url);
        await page.locator('#pane-journal .jr-text', { hasText: 'logged elsewhere' }).waitFor();
        await fileNow(page, 'filed here');
        await page.locator('#pane-journal .jr-text', { hasText: 'filed here' }).waitFor();
        // Not folded by anyone: in this window's own log, in storage.
        const logs = await page.evaluate(
          (k) => Object.keys(localStorage).filter((key) => key.startsWith(`${k}.log.`) && localStorage.getItem(key).includes('filed here')),
          JOURNAL,
        );
        assert.equal(logs.length, 1);
        assert.deepEqual(errors, []);
      } finally {
        await context.close();
      }
    });
  }
});
