// Stored records on the built page: a note written before sunrise, writes that
// fail (storage full, in one window and in two), a note filed just before its
// window crashes, a large unreadable journal,
// damaged settings and notes this version cannot show, and the notice that
// says a change was not saved (screenshot at the panel's width).
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { animationsDone, crashPage, newContext, newPage, openPage, screenshot, storedText } from '../lib/browser.mjs';
import { useBrowser } from '../lib/suite.mjs';
import { MORNING } from '../lib/fixtures.mjs';
import { fillStorage, fillStorageWithOne, freeStorage } from '../lib/fullStorage.mjs';
import { fileNow, JOURNAL, onJournal, SETTINGS } from '../lib/journal.mjs';

const ZONE = { timezoneId: 'Asia/Kolkata' };

const web = useBrowser();

const stored = (page, key = JOURNAL) => storedText(page, key);
const storedJournal = async (page) => JSON.parse((await stored(page)) ?? 'null');
const texts = (page) => page.locator('#pane-journal .jr-text').allTextContents();
const count = (page) => page.textContent('#pane-journal .jr-count');

// Pages of one origin see each other's writes a moment later: wait until page sees the text.
const untilSees = (page, text) =>
  page.waitForFunction(([k, t]) => (localStorage.getItem(k) ?? '').includes(t), [JOURNAL, text], { timeout: 60_000 });

describe('a note written before sunrise', () => {
  // 01:28 on Wednesday 10 March 2027 in Hyderabad: the Vedic day began at Tuesday's sunrise.
  const NIGHT = new Date('2027-03-09T19:58:00Z');
  const NOON = new Date('2027-03-10T06:30:00Z');

  it('is stored under the Vedic day it was written in and shown there, not a day later', async () => {
    // 01:10, far from a hora's turn (01:28 is seconds before one, which a loaded machine's clock can pass)
    const WRITTEN = new Date('2027-03-09T19:40:00Z');
    const { context, page, errors } = await openPage(web.browser, web.server.url, { ...ZONE, clockAt: WRITTEN, storage: onJournal() });
    // the title names the Vedic day whose rows these are and under which the note is stored
    assert.equal(await page.textContent('#pane-journal .jr-title'), 'Journal · Tue 09 Mar · until sunrise Wed 06:28');
    const slot = await fileNow(page, 'could not sleep');
    assert.deepEqual(Object.keys(await storedJournal(page)), ['2027-03-09']);
    await page.clock.setSystemTime(NOON);
    await page.click('#btn-today');
    assert.equal(await count(page), '0 entries', "Wednesday's own day does not show it");
    await page.click('#btn-prev-day');
    assert.equal(await count(page), '1 entry');
    const row = page.locator('#pane-journal .jr', { has: page.locator('.jr-text') });
    assert.equal(Number(await row.getAttribute('data-slot')), slot);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('stored by an earlier version under the calendar date, is shown in the day its time belongs to', async () => {
    const old = { '2027-03-10': [{ id: 'e-old', slot: 19, at: NIGHT.getTime(), text: 'filed the old way' }] };
    const { context, page, errors } = await openPage(web.browser, web.server.url, { ...ZONE, clockAt: NOON, storage: onJournal(old) });
    assert.equal(await count(page), '0 entries');
    await page.click('#btn-prev-day');
    assert.deepEqual(await texts(page), ['filed the old way']);
    // shown against the hora whose span holds 01:28, whatever slot it was stored with
    const [slot, start, next] = await page.evaluate(() => {
      const row = document.querySelector('#pane-journal .jr-text').closest('.jr');
      // a time after midnight carries its weekday ("Wed 01:28"): compare the clock time
      const time = (r) => r.querySelector('.jr-time').textContent.replace(/^\p{L}+ /u, '');
      return [Number(row.dataset.slot), time(row), time(row.nextElementSibling)];
    });
    // (to the minute shown: 01:28:00 falls just before the next hora's start at 01:28:xx)
    assert.ok(slot >= 18 && start <= '01:28' && '01:28' <= next, `hora ${slot} runs ${start}–${next}`);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('a write that fails', () => {
  it('is told in the page, the note shown as not saved, and saved once space is free', async () => {
    const { context, page, errors } = await openPage(web.browser, web.server.url, { ...ZONE, clockAt: MORNING, storage: onJournal() });
    await fileNow(page, 'first');
    // The note's write waits for its turn at the lock: storage fills only once it is stored.
    await untilSees(page, 'first');
    await fillStorage(page);
    await fileNow(page, 'second');
    const notice = page.locator('#save-notice');
    await notice.waitFor({ state: 'visible', timeout: 60_000 });
    assert.match(
      await notice.textContent(),
      // Not even the change's waiting copy fits: it is in this window only.
      /^Journal change not saved: this browser's storage is full\. It is held in this window only until there is room: keep this window open\./,
    );
    assert.equal(await page.locator('#pane-journal .jr-entry.is-unsaved .jr-text').textContent(), 'second');
    assert.equal(await page.locator('#pane-journal .jr-unsaved').textContent(), 'not saved');
    assert.deepEqual(
      (await storedJournal(page))['2026-03-09'].map((e) => e.text),
      ['first'],
    );
    await page.click('#save-notice [data-notice="dismiss"]');
    assert.equal(await notice.isVisible(), false);
    await freeStorage(page);
    await fileNow(page, 'third');
    assert.deepEqual(
      (await storedJournal(page))['2026-03-09'].map((e) => e.text),
      ['first', 'second', 'third'],
    );
    await page.locator('#pane-journal .jr-entry.is-unsaved').first().waitFor({ state: 'detached', timeout: 60_000 });
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('"Try again" stores the waiting change; a reload without it shows only what was saved', async () => {
    const { context, page, errors } = await openPage(web.browser, web.server.url, { ...ZONE, clockAt: MORNING, storage: onJournal() });
    await fillStorage(page);
    await fileNow(page, 'waiting');
    // Room is made only once the write has failed, not before its turn at the lock.
    await page.locator('#save-notice').waitFor({ state: 'visible', timeout: 60_000 });
    await freeStorage(page);
    await page.click('#save-notice [data-notice="retry"]');
    assert.equal(await page.locator('#save-notice').isVisible(), false);
    assert.deepEqual(
      (await storedJournal(page))['2026-03-09'].map((e) => e.text),
      ['waiting'],
    );
    await fillStorage(page);
    await fileNow(page, 'lost on reload');
    await page.reload();
    assert.deepEqual(await texts(page), ['waiting']);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("in two windows keeps B's notes: A's failed note is stored with A's next one", async () => {
    const context = await newContext(web.browser, { ...ZONE, clockAt: MORNING, storage: onJournal() });
    const a = await newPage(context, web.server.url);
    const b = await newPage(context, web.server.url);
    await fileNow(a.page, 'A1');
    // A's write waits for its turn at the lock: A1 is stored before the storage fills.
    await untilSees(a.page, 'A1');
    await fillStorage(a.page);
    await fileNow(a.page, 'A2');
    await a.page.locator('#save-notice').waitFor({ state: 'visible', timeout: 60_000 });
    await freeStorage(a.page);
    await untilSees(b.page, 'A1');
    await b.page.waitForFunction(() => !Object.keys(localStorage).some((k) => k.startsWith('filler')), null, { timeout: 60_000 });
    await b.page.clock.runFor(1_000);
    await fileNow(b.page, 'B1');
    await b.page.clock.runFor(1_000);
    await fileNow(b.page, 'B2');
    await untilSees(a.page, 'B2');
    await a.page.clock.runFor(3_000);
    await fileNow(a.page, 'A3');
    await a.page.locator('#save-notice').waitFor({ state: 'hidden', timeout: 60_000 });
    for (const w of [a, b]) {
      await w.page.reload();
      assert.deepEqual((await texts(w.page)).sort(), ['A1', 'A2', 'A3', 'B1', 'B2']);
      assert.deepEqual(w.errors, []);
    }
    await context.close();
  });

  it('screenshot of the notice at the panel width', async () => {
    const notes = { '2026-03-09': [{ id: 'e1', slot: 3, at: MORNING.getTime() - 600_000, text: 'Call with the printer' }] };
    const { context, page, errors } = await openPage(web.browser, web.server.url, {
      ...ZONE,
      clockAt: MORNING,
      viewport: { width: 400, height: 720 },
      storage: onJournal(notes),
    });
    await page.evaluate(() => document.fonts.ready);
    await fillStorage(page);
    await fileNow(page, 'Idea for the cover, written while storage was full');
    await page.waitForSelector('#save-notice', { state: 'visible' });
    await animationsDone(page);
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    assert.ok(overflow <= 0, 'nothing wider than 400 px');
    const box = await page.locator('#save-notice').boundingBox();
    assert.ok(box && box.y + box.height <= 720 && box.width <= 400, 'the notice is inside the view');
    await screenshot(page, 'save-notice-400');
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('storage filled and freed, in one window or the other', () => {
  // KORVAN_FULL_RUNS=20 repeats each order.
  const RUNS = Number(process.env.KORVAN_FULL_RUNS || 1);
  /** Keeps in the page the text of every save notice it shows. */
  const noticesSeen = () => {
    window.__notices = [];
    new MutationObserver(() => {
      const el = document.getElementById('save-notice');
      if (el && !el.hidden && window.__notices.at(-1) !== el.textContent) window.__notices.push(el.textContent);
    }).observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
  };
  const orders = [
    { fill: 'A', free: 'A', bOpens: 'before', one: true },
    { fill: 'B', free: 'A', bOpens: 'before', one: true },
    { fill: 'A', free: 'B', bOpens: 'before', one: true },
    { fill: 'B', free: 'B', bOpens: 'before', one: true },
    { fill: 'A', free: 'A', bOpens: 'after', one: true },
    { fill: 'A', free: 'A', bOpens: 'before', one: false },
  ];
  for (const { fill, free, bOpens, one } of orders) {
    const what = `${one ? 'one large value' : 'many small values'} stored in ${fill} and removed in ${free}, B opened ${bOpens} the fill`;
    it(`${what}: only A's refused note says so, and once there is room every note is stored`, { timeout: 180_000 * RUNS }, async () => {
      const bad = [];
      for (let run = 0; run < RUNS; run++) {
        const context = await newContext(web.browser, { ...ZONE, storage: onJournal() });
        await context.addInitScript(noticesSeen);
        const a = await newPage(context, web.server.url);
        let b = bOpens === 'before' ? await newPage(context, web.server.url) : null;
        await fileNow(a.page, 'A1');
        await untilSees(a.page, 'A1');
        const filler = fill === 'A' ? a : b;
        await (one ? fillStorageWithOne(filler.page) : fillStorage(filler.page));
        const fillers = await filler.page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('filler')));
        // A's note is refused by A's own copy once the fill has reached it.
        await a.page.waitForFunction((keys) => keys.every((k) => localStorage.getItem(k) !== null), fillers, { timeout: 60_000 });
        b ??= await newPage(context, web.server.url);
        await fileNow(a.page, 'A2');
        await a.page.locator('#save-notice').waitFor({ state: 'visible', timeout: 60_000 });
        await freeStorage((free === 'A' ? a : b).page);
        // B files at once: its copy of storage may not have heard of the room yet.
        await fileNow(b.page, 'B1');
        await fileNow(b.page, 'B2');
        await fileNow(a.page, 'A3');
        const all = ['A1', 'A2', 'A3', 'B1', 'B2'];
        await b.page.waitForFunction(([k, all]) => all.every((t) => (localStorage.getItem(k) ?? '').includes(`"${t}"`)), [JOURNAL, all], {
          timeout: 60_000,
        });
        await a.page.locator('#save-notice').waitFor({ state: 'hidden', timeout: 60_000 });
        const bNotices = await b.page.evaluate(() => window.__notices);
        if (bNotices.length > 0) bad.push(`run ${run}: B was told ${bNotices.join(' | ')}`);
        for (const w of [a, b]) {
          await w.page.reload();
          const shown = (await texts(w.page)).sort();
          if (shown.join() !== all.join()) bad.push(`run ${run}: shown ${shown.join()}`);
          assert.deepEqual(w.errors, []);
        }
        await context.close();
        if (RUNS > 1) console.log(`# run ${run + 1} of ${RUNS}: ${bad.length} faults so far`);
      }
      assert.deepEqual(bad, []);
    });
  }
});

describe('a note filed just before its window crashes', () => {
  const waitingKeys = (page) => page.evaluate(() => Object.keys(localStorage).filter((k) => /\.(log|waiting)\.[^.]+$/.test(k)));

  it('is in storage, and shown by the other window, at once; the writer folds it and removes the log of the crashed window', async () => {
    const context = await newContext(web.browser, { ...ZONE, clockAt: MORNING, storage: onJournal() });
    // B opens first and folds the logs.
    const b = await newPage(context, web.server.url);
    const a = await newPage(context, web.server.url);
    await fileNow(b.page, 'B1');
    await untilSees(a.page, 'B1');
    await fileNow(a.page, 'A1');
    await crashPage(context, a.page);
    await untilSees(b.page, 'A1');
    await b.page.locator('#pane-journal .jr-text', { hasText: 'A1' }).waitFor({ timeout: 60_000 });
    assert.deepEqual((await texts(b.page)).sort(), ['A1', 'B1']);
    await b.page.waitForFunction(() => !Object.keys(localStorage).some((k) => /\.(log|waiting)\.[^.]+$/.test(k)), null, {
      timeout: 60_000,
    });
    await b.page.reload();
    assert.deepEqual((await texts(b.page)).sort(), ['A1', 'B1']);
    assert.deepEqual(b.errors, []);
    await context.close();
  });

  it('left in a log of an earlier version, in the only window, is stored and shown by the next start', async () => {
    const left = { op: 'add', day: '2026-03-09', note: { id: 'e1', slot: 3, at: MORNING.getTime() - 600_000, text: 'left waiting' } };
    const storage = { ...onJournal(), [`${JOURNAL}.waiting.old1`]: JSON.stringify([left]) };
    const context = await newContext(web.browser, { ...ZONE, clockAt: MORNING, storage });
    const next = await newPage(context, web.server.url);
    await untilSees(next.page, 'left waiting');
    await next.page.locator('#pane-journal .jr-text', { hasText: 'left waiting' }).waitFor({ timeout: 60_000 });
    assert.deepEqual(await texts(next.page), ['left waiting']);
    await next.page.waitForFunction(() => !Object.keys(localStorage).some((k) => /\.(log|waiting)\.[^.]+$/.test(k)), null, {
      timeout: 60_000,
    });
    assert.deepEqual(await waitingKeys(next.page), []);
    assert.deepEqual(next.errors, []);
    await context.close();
  });
});

describe('damaged stored records', () => {
  it('a large unreadable journal with no room for its copy is kept, said so, and the rest of the page works', async () => {
    const big = `{${'x'.repeat(3_000_000)}`;
    const { context, page, errors } = await openPage(web.browser, web.server.url, { ...ZONE, clockAt: MORNING, storage: onJournal(big) });
    assert.equal(await page.locator('#pane-journal .jr').count(), 24);
    await fileNow(page, 'note');
    assert.match(await page.textContent('#save-notice'), /the stored journal cannot be read and there is no room to keep a copy of it/);
    const kept = await page.evaluate((k) => {
      const t = localStorage.getItem(k);
      return [t.length, t.slice(0, 3)];
    }, JOURNAL);
    assert.deepEqual(kept, [big.length, '{xx']);
    await page.click('.tab[data-tab="kaala"]');
    assert.ok((await page.locator('#pane-kaala svg').count()) > 0, 'the Kaala tab draws');
    assert.equal(JSON.parse(await stored(page, SETTINGS)).tab, 'kaala');
    assert.deepEqual(errors, []);
    await context.close();
  });

  const PLACE = { name: 'Off the map', tz: 'Asia/Kolkata' };
  const damaged = [
    ['tombstones [null]', JSON.stringify({ tab: 'journal', tombstones: [null] })],
    ['a place without lon', JSON.stringify({ tab: 'journal', place: { ...PLACE, lat: 17 } })],
    ['a place with lon as text', JSON.stringify({ tab: 'journal', place: { ...PLACE, lat: 17, lon: '78' } })],
    ['a place at lat 95', JSON.stringify({ tab: 'journal', place: { ...PLACE, lat: 95, lon: 78 } })],
    ['a place at lat 1e308', JSON.stringify({ tab: 'journal', place: { ...PLACE, lat: 1e308, lon: 78 } })],
    ['a place at lon 500', JSON.stringify({ tab: 'journal', place: { ...PLACE, lat: 17, lon: 500 } })],
    ['a number', '5'],
    ['a list', '[1,2]'],
    ['a string', '"journal"'],
    ['true', 'true'],
  ];
  for (const [what, text] of damaged) {
    it(`settings holding ${what}: the page starts, files notes, and the stored text is kept aside`, async () => {
      const { context, page, errors } = await openPage(web.browser, `${web.server.url}?tab=journal`, {
        ...ZONE,
        clockAt: MORNING,
        storage: { [SETTINGS]: text },
      });
      assert.match(await page.textContent('#hud-clock'), /^\d\d:\d\d:\d\d$/);
      assert.equal(await page.locator('#pane-journal .jr').count(), 24);
      assert.match(await page.textContent('#st-place'), /^Hyderabad/);
      await fileNow(page, 'still works');
      assert.deepEqual(
        (await storedJournal(page))['2026-03-09'].map((e) => e.text),
        ['still works'],
      );
      assert.equal(await stored(page, `${SETTINGS}.corrupt`), text);
      assert.equal(await page.locator('#save-notice').count(), 0, 'nothing failed');
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  it('notes this version cannot show are hidden, not counted, and kept by a write of their day', async () => {
    const s0 = Date.parse('2026-03-09T01:30:00Z');
    const strange = [
      { slot: 2, at: s0, text: 'no id' },
      { id: 'x1', slot: 2, text: 'no at' },
      { id: 'x2', slot: 2, at: '2026-03-09', text: 'at as text' },
      { id: 7, slot: 2, at: s0, text: 'number id' },
      { id: 'x3', slot: '2', at: s0, text: 'string slot' },
      { id: 'x4', slot: 2, at: s0, text: 42 },
      { id: 'x5', slot: 30, at: s0, text: 'slot 30' },
    ];
    const shown = { id: 'e1', slot: 3, at: MORNING.getTime() - 600_000, text: 'shown' };
    const { context, page, errors } = await openPage(web.browser, web.server.url, {
      ...ZONE,
      clockAt: MORNING,
      storage: onJournal({ '2026-03-09': [...strange, shown] }),
    });
    assert.equal(await count(page), '1 entry');
    assert.deepEqual(await texts(page), ['shown']);
    await fileNow(page, 'new');
    assert.equal(await count(page), '2 entries');
    const day = (await storedJournal(page))['2026-03-09'];
    assert.deepEqual(
      day.slice(0, 2).map((e) => e.text),
      ['shown', 'new'],
    );
    assert.deepEqual(day.slice(2), strange);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('a write never drops what its reader refuses', () => {
  const ASHA = { id: 'p-asha', name: 'Asha Rao', lagnaSign: 4, moonSign: 2, updatedAt: 1 };
  const RAVI = { ...ASHA, id: 'p-ravi', name: 'Ravi' };
  const LONG = 'x'.repeat(70_000);
  const openSettings = () =>
    openPage(web.browser, web.server.url, {
      ...ZONE,
      clockAt: MORNING,
      storage: { [SETTINGS]: JSON.stringify({ tab: 'settings', profiles: [ASHA, RAVI], activeProfile: ASHA.id }) },
    });
  const storedProfiles = async (page) => JSON.parse(await stored(page, SETTINGS)).profiles.map((p) => `${p.id} ${p.name}`);

  it('a name past its bound, pasted in Settings or in the Add profile dialog, is refused at the field and keeps every profile', async () => {
    const { context, page, errors } = await openSettings();
    assert.equal(await page.textContent('#set-pname-note'), 'At most 200 characters.');
    await page.fill('#set-pname', LONG);
    await page.click('#psave');
    const refused = 'A name holds at most 200 characters; this one has 70000. The name is unchanged.';
    await page.waitForFunction((t) => document.getElementById('set-pname-note')?.textContent === t, refused);
    // 200 characters exactly is a name like any other
    await page.fill('#set-pname', 'y'.repeat(200));
    await page.click('#psave');
    await page.waitForFunction((k) => (localStorage.getItem(k) ?? '').includes('y'.repeat(200)), SETTINGS);
    await page.click('#padd');
    await page.waitForSelector('.pf-dialog');
    await page.fill('#dlg-pname', LONG);
    await page.click('.pf-dialog [data-dlg-save]');
    assert.equal(await page.locator('.pf-dialog').count(), 1, 'the dialog stays open with its word');
    assert.equal(await page.textContent('#dlg-pname-note'), refused);
    await page.keyboard.press('Escape');
    await page.reload();
    assert.deepEqual(await storedProfiles(page), [`p-asha ${'y'.repeat(200)}`, 'p-ravi Ravi']);
    assert.equal(JSON.parse(await stored(page, SETTINGS)).activeProfile, 'p-asha');
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('a stored number past the double range', () => {
  // Each: where the number stands in the stored settings; a write would store null there.
  const FIELDS = [
    ['a field of another version', (s) => ({ ...s, laterField: 'N' })],
    ["a profile's natal value", (s) => ({ ...s, profiles: [{ ...s.profiles[0], natalDeg: 'N' }] })],
    ["a profile's updatedAt", (s) => ({ ...s, profiles: [{ ...s.profiles[0], updatedAt: 'N' }] })],
    ['a birth latitude', (s) => ({ ...s, profiles: [{ ...s.profiles[0], birth: { date: '1990-03-05', lat: 'N', lon: 80 } }] })],
    ['widgetPos', (s) => ({ ...s, widgetPos: { x: 'N', y: 4 } })],
    ['an extra field of place', (s) => ({ ...s, place: { ...s.place, elevation: 'N' } })],
    ['a changedAt stamp', (s) => ({ ...s, changedAt: { horaMode: 'N' } })],
    ['updateLastCheck', (s) => ({ ...s, updateLastCheck: 'N' })],
  ];
  const base = {
    tab: 'settings',
    profiles: [{ id: 'p-a', name: 'Asha', lagnaSign: 1, moonSign: 2, updatedAt: 1 }],
    place: { name: 'Kolkata', lat: 22.57, lon: 88.36, tz: 'Asia/Kolkata' },
  };

  it('anywhere in the settings is kept aside whole before the first write', async () => {
    const unkept = [];
    for (const [where, make] of FIELDS) {
      const text = JSON.stringify(make(base)).replace('"N"', '1e999');
      const { context, page } = await openPage(web.browser, web.server.url, { ...ZONE, clockAt: MORNING, storage: { [SETTINGS]: text } });
      await page.selectOption('#hora-mode', 'unequal');
      await page.waitForFunction((k) => (localStorage.getItem(k) ?? '').includes('"unequal"'), SETTINGS);
      if ((await stored(page, `${SETTINGS}.corrupt`)) !== text) unkept.push(where);
      await context.close();
    }
    assert.deepEqual(unkept, []);
  });
});

describe('a note shown as filed', () => {
  it('is in storage the moment it shows, so nothing that ends the page after can lose it', async () => {
    const { context, page, errors } = await openPage(web.browser, web.server.url, { ...ZONE, clockAt: MORNING, storage: onJournal() });
    // Looks at storage in the same task that first shows each note, before anything else can run.
    await page.evaluate(() => {
      window.shownNotes = [];
      const inStorage = (text) =>
        Array.from({ length: localStorage.length }, (_, i) => localStorage.getItem(localStorage.key(i)) ?? '').some((v) =>
          v.includes(text),
        );
      new MutationObserver(() => {
        for (const el of document.querySelectorAll('#pane-journal .jr-text')) {
          if (!window.shownNotes.some((n) => n.text === el.textContent))
            window.shownNotes.push({ text: el.textContent, stored: inStorage(el.textContent) });
        }
      }).observe(document.body, { subtree: true, childList: true, characterData: true });
    });
    const filed = ['first', 'second, at once', 'third, at once'];
    for (const text of filed) await fileNow(page, text);
    await page.waitForFunction((n) => window.shownNotes.length >= n, filed.length);
    assert.deepEqual(
      await page.evaluate(() => window.shownNotes),
      filed.map((text) => ({ text, stored: true })),
    );
    assert.deepEqual(errors, []);
    await context.close();
  });
});
