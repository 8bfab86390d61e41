// Every stored record is changed by operations on one item or field, kept as
// data until written: the cases below file notes and profiles in two and
// three windows, with a page holding a record's lock, a renderer crash,
// storage filled and freed, and values put in storage by hand, and each
// counts what is kept against what was filed: nothing lost, nothing twice,
// no later choice reverted, nothing a reader could not take dropped unseen.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { crashPage, newContext, newPage, storedText } from '../lib/browser.mjs';
import { useBrowser } from '../lib/suite.mjs';
import { MORNING } from '../lib/fixtures.mjs';
import { fillStorage, freeStorage } from '../lib/fullStorage.mjs';
import { fileNow, JOURNAL, onJournal, SETTINGS } from '../lib/journal.mjs';

const ZONE = { timezoneId: 'Asia/Kolkata' };
const DAY = '2026-03-09';
const WAIT = { timeout: 60_000 };

const web = useBrowser();

/** Every note text in the stored journal, repeats included. */
const storedNotes = async (page) =>
  Object.values(JSON.parse((await storedText(page, JOURNAL)) ?? '{}'))
    .flat()
    .map((e) => e?.text)
    .filter((t) => typeof t === 'string');
const storedSettings = async (page) => JSON.parse(await storedText(page, SETTINGS));
const notice = (page) =>
  page.evaluate(() =>
    document.getElementById('save-notice')?.hidden === false ? document.getElementById('save-notice').textContent : null,
  );

/** Waits until the stored text of `key` holds every text of `has` and none of `lacks`. */
const until = (page, key, has, lacks = []) =>
  page.waitForFunction(
    ([k, has, lacks]) => {
      const t = localStorage.getItem(k) ?? '';
      return has.every((h) => t.includes(h)) && !lacks.some((l) => t.includes(l));
    },
    [key, has, lacks],
    WAIT,
  );
/** Waits until no window's operations wait in storage (copies set aside aside). */
const nothingWaits = (page) =>
  page.waitForFunction(() => !Object.keys(localStorage).some((k) => /\.(log|waiting)\.[^.]+$/.test(k)), null, WAIT);
/** Waits until some window's operations on the record wait in storage. */
const somethingWaits = (page, key) =>
  page.waitForFunction((k) => Object.keys(localStorage).some((n) => n.startsWith(`${k}.log.`) || n.startsWith(`${k}.waiting.`)), key, WAIT);

/**
 * A page of the origin (a plain file of it, not the app), opened before the
 * app's, that takes the writer's lock and keeps it until let go: the app's
 * windows log their changes, and none folds them into the records meanwhile.
 */
async function lockHolder(context) {
  const page = await context.newPage();
  await page.goto(`${web.server.url.replace(/\/$/, '')}/manifest.webmanifest`, { waitUntil: 'load' });
  await page.evaluate(
    () =>
      new Promise((held) => void navigator.locks.request('korvan.writer', () => (held(), new Promise((done) => (window.__letGo = done))))),
  );
  return { letGo: () => page.evaluate(() => window.__letGo()) };
}

const PROFILE = { id: 'p-a', name: 'Asha', lagnaSign: 1, moonSign: 2, updatedAt: 1 };
const onSettings = (extra = {}) => ({
  [SETTINGS]: JSON.stringify({
    tab: 'settings',
    profiles: [PROFILE, { ...PROFILE, id: 'p-b', name: 'Ravi' }],
    activeProfile: 'p-a',
    horaMode: 'equal',
    ...extra,
  }),
});

/** Each case answers {notes: [filed, kept]} and/or {profiles: [filed, kept]}, and may check more itself. */
const cases = [
  [
    'two windows, storage filled and freed: only the window refused says so, and every note is kept once',
    async () => {
      const context = await newContext(web.browser, { ...ZONE, clockAt: MORNING, storage: onJournal() });
      const a = await newPage(context, web.server.url);
      const b = await newPage(context, web.server.url);
      await fileNow(a.page, 'A1');
      await until(a.page, JOURNAL, ['A1']);
      await fillStorage(a.page);
      await fileNow(a.page, 'A2');
      await a.page.locator('#save-notice').waitFor({ state: 'visible', ...WAIT });
      await freeStorage(a.page);
      await b.page.waitForFunction(() => !Object.keys(localStorage).some((k) => k.startsWith('filler')), null, WAIT);
      await fileNow(b.page, 'B1');
      await until(b.page, JOURNAL, ['B1']);
      await fileNow(b.page, 'B2');
      await until(b.page, JOURNAL, ['B2']);
      assert.equal(await notice(b.page), null, 'B was never refused');
      await fileNow(a.page, 'A3');
      await a.page.locator('#save-notice').waitFor({ state: 'hidden', ...WAIT });
      await b.page.reload();
      assert.equal(await notice(b.page), null);
      const kept = await storedNotes(b.page);
      await context.close();
      return { notes: [['A1', 'A2', 'A3', 'B1', 'B2'], kept] };
    },
  ],
  [
    "the first notes of a day filed in two windows while a third page holds the lock, one crashes: none replaces the other's",
    async () => {
      const context = await newContext(web.browser, { ...ZONE, clockAt: MORNING, storage: onJournal() });
      const c = await lockHolder(context);
      const a = await newPage(context, web.server.url);
      const b = await newPage(context, web.server.url);
      await fileNow(a.page, 'A1');
      await fileNow(b.page, 'B1');
      await fileNow(b.page, 'B2');
      await somethingWaits(a.page, JOURNAL);
      await crashPage(context, a.page);
      await c.letGo();
      await until(b.page, JOURNAL, ['A1', 'B1', 'B2']);
      await nothingWaits(b.page);
      const kept = await storedNotes(b.page);
      await context.close();
      return { notes: [['A1', 'B1', 'B2'], kept] };
    },
  ],
  [
    'the last note of a day deleted in a window that crashes while another files: only that note goes',
    async () => {
      const x = { id: 'e1', slot: 3, at: MORNING.getTime() - 600_000, text: 'X' };
      const context = await newContext(web.browser, { ...ZONE, clockAt: MORNING, storage: onJournal({ [DAY]: [x] }) });
      const c = await lockHolder(context);
      const a = await newPage(context, web.server.url);
      const b = await newPage(context, web.server.url);
      await a.page.click('#pane-journal [data-del="e1"]');
      await fileNow(b.page, 'B1');
      await somethingWaits(a.page, JOURNAL);
      await crashPage(context, a.page);
      await c.letGo();
      await until(b.page, JOURNAL, ['B1'], ['"X"']);
      await nothingWaits(b.page);
      const kept = await storedNotes(b.page);
      await context.close();
      return { notes: [['B1'], kept] };
    },
  ],
  [
    'one profile renamed and one setting changed in two windows while a third page holds the lock, the first crashes: one copy, the later choices',
    async () => {
      const context = await newContext(web.browser, { ...ZONE, storage: onSettings() });
      const c = await lockHolder(context);
      const a = await newPage(context, web.server.url);
      const b = await newPage(context, web.server.url);
      await a.page.fill('#set-pname', 'From A');
      await a.page.click('#psave');
      await a.page.selectOption('#hora-mode', 'unequal');
      await somethingWaits(a.page, SETTINGS);
      await b.page.fill('#set-pname', 'From B');
      await b.page.click('#psave');
      await b.page.selectOption('#hora-mode', 'unequal');
      await b.page.selectOption('#hora-mode', 'equal');
      await crashPage(context, a.page);
      await c.letGo();
      await nothingWaits(b.page);
      const s = await storedSettings(b.page);
      assert.equal(s.horaMode, 'equal', "B's later choice stands");
      assert.equal(s.profiles.find((p) => p.id === 'p-a').name, 'From B');
      await context.close();
      return { profiles: [['p-a', 'p-b'], s.profiles.map((p) => p.id)] };
    },
  ],
  [
    'values put in storage by hand: waiting keys that are no list of operations and lists stored as objects are copied aside, the rest kept',
    async () => {
      const x = { id: 'e1', slot: 3, at: MORNING.getTime() - 600_000, text: 'X' };
      const settings = JSON.stringify({ tab: 'journal', profiles: { 'p-a': PROFILE }, tombstones: { 'p-z': 1 } });
      const storage = {
        ...onJournal({ [DAY]: [x] }),
        [SETTINGS]: settings,
        [`${JOURNAL}.waiting.gone1`]: '{"set":null}',
        [`${JOURNAL}.waiting.gone2`]: '{"add":[[0,1]],"drop":[]}',
        [`${JOURNAL}.waiting.gone3`]: `[{"op":"add","day":"${DAY}","note":{"id":"e2","slot":3,"at":${x.at + 1},"text":"left"}},{"op":"add"}]`,
      };
      const context = await newContext(web.browser, { ...ZONE, clockAt: MORNING, storage });
      const { page, errors } = await newPage(context, web.server.url);
      await nothingWaits(page);
      for (const n of [1, 2])
        assert.equal(await storedText(page, `${JOURNAL}.waiting.gone${n}.corrupt`), storage[`${JOURNAL}.waiting.gone${n}`]);
      assert.ok(await storedText(page, `${JOURNAL}.waiting.gone3.corrupt`));
      await fileNow(page, 'N');
      await until(page, JOURNAL, ['"N"']);
      assert.equal(await storedText(page, `${SETTINGS}.corrupt`), settings, 'the profiles stored as an object are kept aside');
      assert.deepEqual(errors, []);
      const kept = await storedNotes(page);
      await context.close();
      return { notes: [['X', 'left', 'N'], kept] };
    },
  ],
  [
    'the write on close, right after a write: never puts back a choice another window made since',
    async () => {
      const context = await newContext(web.browser, { ...ZONE, storage: onSettings() });
      const b = await newPage(context, web.server.url);
      for (let run = 0; run < 6; run++) {
        const a = await newPage(context, web.server.url);
        const [mine, theirs] = run % 2 ? ['equal', 'unequal'] : ['unequal', 'equal'];
        await a.page.selectOption('#hora-mode', mine);
        await until(a.page, SETTINGS, [`"horaMode":"${mine}"`]);
        await b.page.waitForFunction((m) => document.querySelector('#hora-mode')?.value === m, mine, WAIT);
        await b.page.selectOption('#hora-mode', theirs);
        await until(b.page, SETTINGS, [`"horaMode":"${theirs}"`]);
        await a.page.close({ runBeforeUnload: false });
        assert.equal((await storedSettings(b.page)).horaMode, theirs, `run ${run}`);
      }
      const s = await storedSettings(b.page);
      await context.close();
      return { profiles: [['p-a', 'p-b'], s.profiles.map((p) => p.id)] };
    },
  ],
  [
    "a window closed right after its rename: its close writes nothing, and its rename and the other window's setting are both kept",
    async () => {
      const context = await newContext(web.browser, { ...ZONE, storage: onSettings() });
      const b = await newPage(context, web.server.url);
      const wrong = [];
      let s;
      for (let run = 0; run < 8; run++) {
        const a = await newPage(context, web.server.url);
        const mode = run % 2 ? 'equal' : 'unequal';
        await b.page.selectOption('#hora-mode', mode);
        await a.page.fill('#set-pname', `A${run}`);
        await a.page.click('#psave');
        await a.page.close();
        await nothingWaits(b.page);
        s = await storedSettings(b.page);
        const name = s.profiles.find((p) => p.id === 'p-a').name;
        if (s.horaMode !== mode || name !== `A${run}`) wrong.push(`run ${run}: ${s.horaMode} ${name}`);
      }
      assert.deepEqual(wrong, [], "B's setting and A's rename in every run");
      await context.close();
      return { profiles: [['p-a', 'p-b'], s.profiles.map((p) => p.id)] };
    },
  ],
  [
    'two windows filing in one millisecond: both notes kept, under two ids',
    async () => {
      const context = await newContext(web.browser, { ...ZONE, clockAt: MORNING, storage: onJournal() });
      const c = await lockHolder(context);
      const a = await newPage(context, web.server.url);
      const b = await newPage(context, web.server.url);
      // The page clocks stand still: both notes get the same first id.
      await fileNow(a.page, 'same ms A');
      await fileNow(b.page, 'same ms B');
      await c.letGo();
      await until(b.page, JOURNAL, ['same ms A', 'same ms B']);
      const ids = JSON.parse(await storedText(b.page, JOURNAL))[DAY].map((e) => e.id);
      assert.equal(new Set(ids).size, 2);
      const kept = await storedNotes(b.page);
      await context.close();
      return { notes: [['same ms A', 'same ms B'], kept] };
    },
  ],
];

describe('one write protocol for every stored record', () => {
  for (const [name, run] of cases) {
    it(name, async () => {
      const { notes, profiles } = await run();
      for (const [what, pair] of [
        ['notes', notes],
        ['profiles', profiles],
      ]) {
        if (!pair) continue;
        const [filed, kept] = pair;
        assert.deepEqual([...kept].sort(), [...filed].sort(), `${what}: every one filed is kept, none twice`);
      }
    });
  }
});
