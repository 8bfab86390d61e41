// The Journal tab as the frame wires it on the built page: a note typed across
// the 30-second redraws, markup in notes, notes on a past day, deleting, a
// damaged stored day, a stored number past the double range, two windows
// filing notes (in one millisecond, on two days), and screenshots at both widths.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { animationsDone, newContext, newPage, openPage, screenshot, storedText } from '../lib/browser.mjs';
import { useBrowser } from '../lib/suite.mjs';
import { MORNING } from '../lib/fixtures.mjs';
import { fileNow, JOURNAL, onJournal } from '../lib/journal.mjs';

const ZONE = { timezoneId: 'Asia/Kolkata' };

const web = useBrowser();

const stored = async (page) => JSON.parse((await storedText(page, JOURNAL)) ?? 'null');

describe('the Journal tab', () => {
  it('a note typed over 90 seconds survives three redraws and is filed once', async () => {
    const { context, page, errors } = await openPage(web.browser, web.server.url, { ...ZONE, clockAt: MORNING, storage: onJournal() });
    // A render patches the pane and may change nothing in it: the clock's text shows time ran on.
    await page.evaluate(() => {
      window.redraws = 0;
      new MutationObserver(() => window.redraws++).observe(document.getElementById('hud-clock'), {
        childList: true,
        characterData: true,
        subtree: true,
      });
    });
    const box = page.locator('#pane-journal .jr.is-now textarea.jr-input');
    await box.click();
    await box.pressSequentially('first thought');
    await page.clock.runFor(90_000);
    assert.ok((await page.evaluate(() => window.redraws)) >= 3, 'the clock ran on for 90 seconds');
    const after = page.locator('#pane-journal .jr.is-now textarea.jr-input');
    assert.equal(await after.inputValue(), 'first thought');
    assert.equal(await after.evaluate((el) => el === document.activeElement), true);
    assert.equal(await stored(page), null, 'nothing is filed by a redraw');
    await after.press('End');
    await after.pressSequentially(', then more');
    await after.press('Enter');
    const slot = Number(await page.getAttribute('#pane-journal .jr.is-now', 'data-slot'));
    const day = (await stored(page))['2026-03-09'];
    assert.equal(day.length, 1);
    assert.deepEqual({ slot: day[0].slot, text: day[0].text }, { slot, text: 'first thought, then more' });
    assert.match(day[0].id, /^e[0-9a-z]{22}$/);
    assert.ok(day[0].at >= MORNING.getTime() + 90_000, 'dated now on today');
    // leaving the emptied box files nothing more
    await page.click('#pane-journal .jr-head-card');
    await page.clock.runFor(1_000);
    assert.equal((await stored(page))['2026-03-09'].length, 1);
    assert.equal(await page.textContent('#pane-journal .jr-count'), '1 entry');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('before sunrise names the Vedic day shown, and a note filed then is found under that day later', async () => {
    // Friday 18 December 2026, 03:00 at Hyderabad: still Thursday's Vedic day, until sunrise at 06:39
    const { context, page, errors } = await openPage(web.browser, web.server.url, {
      ...ZONE,
      clockAt: new Date('2026-12-17T21:30:00Z'),
      storage: onJournal(),
    });
    try {
      const title = page.locator('#pane-journal .jr-title');
      const count = page.locator('#pane-journal .jr-count');
      assert.equal(await title.textContent(), 'Journal · Thu 17 Dec · until sunrise Fri 06:39');
      assert.equal(await page.inputValue('#hud-date-input'), '2026-12-18');
      const slot = await fileNow(page, 'before dawn');
      await page.waitForFunction((key) => localStorage.getItem(key)?.includes('before dawn'), JOURNAL);
      assert.deepEqual(Object.keys(await stored(page)), ['2026-12-17'], 'stored under the day the title names');
      assert.equal(await page.locator(`#pane-journal .jr[data-slot="${slot}"] .jr-at`).textContent(), 'Fri 03:00');
      const toTop = () => page.locator('#pane-journal').evaluate((el) => el.scrollTo(0, 0));
      await toTop();
      await screenshot(page, 'journal-before-sunrise-1080');
      await page.setViewportSize({ width: 320, height: 640 });
      await toTop();
      await screenshot(page, 'journal-before-sunrise-320');
      const width = await page.locator('#pane-journal .jr-head-card').evaluate((el) => el.scrollWidth - el.clientWidth);
      assert.ok(width <= 0, `the head card holds its title at 320 px (${width} px over)`);
      await page.setViewportSize({ width: 1080, height: 780 });

      // later that Friday the day shown is Friday's: no note, and no "until"
      await page.clock.setSystemTime(new Date('2026-12-18T04:30:00Z'));
      await page.clock.runFor(31_000);
      await page.waitForFunction(() => document.querySelector('#pane-journal .jr-title')?.textContent === 'Journal · Fri 18 Dec');
      assert.equal(await count.textContent(), '0 entries');
      // a day back, and Thursday picked in the date picker, both show the note where the title said
      await page.click('#btn-prev-day');
      await page.waitForFunction(() => document.querySelector('#pane-journal .jr-title')?.textContent === 'Journal · Thu 17 Dec');
      assert.equal(await count.textContent(), '1 entry');
      assert.equal(await page.locator('#pane-journal .jr-text').textContent(), 'before dawn');
      await page.click('#btn-next-day');
      await page.waitForFunction(() => document.querySelector('#pane-journal .jr-title')?.textContent === 'Journal · Fri 18 Dec');
      await page.click('#hud-date-input');
      await page.click('.dp[data-dp-for="hud-date-input"] [data-pick="2026-12-17"]');
      await page.waitForFunction(() => document.querySelector('#pane-journal .jr-title')?.textContent === 'Journal · Thu 17 Dec');
      assert.equal(await page.locator('#pane-journal .jr-text').textContent(), 'before dawn');
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  it('shows markup in a note as its characters', async () => {
    const { context, page } = await openPage(web.browser, web.server.url, { ...ZONE, clockAt: MORNING, storage: onJournal() });
    await fileNow(page, '<b>bold</b> & <img src=x onerror=alert(1)>');
    const entry = page.locator('#pane-journal .jr-entry .jr-text');
    assert.equal(await entry.textContent(), '<b>bold</b> & <img src=x onerror=alert(1)>');
    assert.equal(await entry.locator('b, img').count(), 0);
    await context.close();
  });

  it('on a past day dates a note at the start of its hora and sorts by it; the last deletion drops the day', async () => {
    const { context, page, errors } = await openPage(web.browser, web.server.url, { ...ZONE, clockAt: MORNING, storage: onJournal() });
    await page.click('#btn-prev-day');
    const fileIn = async (slot, text) => {
      const box = page.locator(`#pane-journal textarea[data-write="${slot}"]`);
      await box.click();
      await box.fill(text);
      await box.press('Enter');
    };
    await fileIn(5, 'later hora');
    await fileIn(2, 'earlier hora');
    const starts = await page.evaluate(() =>
      [2, 5].map((i) => document.querySelector(`#pane-journal .jr[data-slot="${i}"] .jr-time`).textContent),
    );
    const day = (await stored(page))['2026-03-08'];
    assert.deepEqual(
      day.map((e) => [e.slot, e.text]),
      [
        [2, 'earlier hora'],
        [5, 'later hora'],
      ],
    );
    const hhmm = (ms) =>
      new Date(ms).toLocaleTimeString('en-GB', { timeZone: 'Asia/Kolkata', hour: '2-digit', minute: '2-digit', hourCycle: 'h23' });
    assert.deepEqual(
      day.map((e) => hhmm(e.at)),
      starts,
    );
    await page.click('#pane-journal .jr-del >> nth=0');
    await page.click('#pane-journal .jr-del');
    assert.deepEqual(await stored(page), {});
    assert.equal(await page.textContent('#pane-journal .jr-count'), '0 entries');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('a damaged stored day draws as empty and takes new notes, keeping what it held; other days stay as stored', async () => {
    const damaged = { '2026-03-09': 'not a list', '2026-03-01': [{ id: 'e1', slot: 0, at: 1, text: 'kept' }] };
    const { context, page, errors } = await openPage(web.browser, web.server.url, {
      ...ZONE,
      clockAt: MORNING,
      storage: onJournal(damaged),
    });
    assert.equal(await page.locator('#pane-journal .jr').count(), 24);
    assert.equal(await page.textContent('#pane-journal .jr-count'), '0 entries');
    await fileNow(page, 'fresh');
    const s = await stored(page);
    // the damaged value is kept, as an item of its day after the notes
    assert.deepEqual(
      s['2026-03-09'].map((e) => e.text ?? e),
      ['fresh', 'not a list'],
    );
    assert.deepEqual(s['2026-03-01'], damaged['2026-03-01']);
    assert.deepEqual(errors, []);
    await context.close();

    const notJson = await openPage(web.browser, web.server.url, { ...ZONE, clockAt: MORNING, storage: onJournal('{"2026-03-09": [') });
    assert.equal(await notJson.page.locator('#pane-journal .jr').count(), 24);
    assert.deepEqual(notJson.errors, []);
    await notJson.context.close();
  });

  it('a stored note whose time or hora is past the double range: the stored text is kept aside before the first write', async () => {
    // JSON reads 1e999 as Infinity and writes that as null.
    const text = `{"2026-03-09":[{"id":"x1","slot":3,"at":1e999,"text":"far"},{"id":"x2","slot":-1e999,"at":${MORNING.getTime() - 600_000},"text":"low"}]}`;
    const { context, page, errors } = await openPage(web.browser, web.server.url, { ...ZONE, clockAt: MORNING, storage: onJournal(text) });
    await fileNow(page, 'new');
    // The copy is made before the fold's first write of the journal.
    await stored(page);
    assert.equal(await storedText(page, `${JOURNAL}.corrupt`), text);
    await fileNow(page, 'again');
    assert.deepEqual(
      (await stored(page))['2026-03-09'].map((e) => e.text),
      ['new', 'again', 'far', 'low'],
    );
    const asides = await page.evaluate((k) => Object.keys(localStorage).filter((n) => n.startsWith(`${k}.corrupt`)), JOURNAL);
    assert.deepEqual(asides, [`${JOURNAL}.corrupt`], 'one copy, not one a write');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('files each note in the row of the box it was typed in, today and on another day, across a redraw and a reload', async () => {
    const { context, page, errors } = await openPage(web.browser, web.server.url, { ...ZONE, clockAt: MORNING, storage: onJournal() });
    const rows = () =>
      page.evaluate(() =>
        [...document.querySelectorAll('#pane-journal .jr-entry')].map((e) => [
          Number(e.closest('.jr').dataset.slot),
          e.querySelector('.jr-text').textContent,
        ]),
      );
    const fileIn = async (slot, text) => {
      const box = page.locator(`#pane-journal textarea[data-write="${slot}"]`);
      await box.click();
      await box.fill(text);
      await box.press('Enter');
    };
    const current = Number(await page.getAttribute('#pane-journal .jr.is-now', 'data-slot'));
    assert.ok(current > 0 && current < 23);
    const slots = [current - 1, current, 23];
    for (const slot of slots) await fileIn(slot, `note ${slot}`);
    const expected = slots.map((s) => [s, `note ${s}`]);
    assert.deepEqual(await rows(), expected, 'today, each in its own row');
    await page.clock.runFor(31_000);
    assert.deepEqual(await rows(), expected, 'after the 30-second render');
    await page.reload();
    assert.deepEqual(await rows(), expected, 'after a reload');
    assert.deepEqual(
      (await stored(page))['2026-03-09'].map((e) => e.slot),
      slots,
    );

    await page.click('#btn-next-day');
    for (const slot of [2, 12, 20]) await fileIn(slot, `next ${slot}`);
    const next = [2, 12, 20].map((s) => [s, `next ${s}`]);
    assert.deepEqual(await rows(), next, 'another day, each in its own row');
    await page.clock.runFor(31_000);
    assert.deepEqual(await rows(), next);
    await page.reload();
    await page.click('#btn-next-day');
    assert.deepEqual(await rows(), next, 'another day after a reload');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('two windows on one origin each file a note and both survive a reload', async () => {
    const context = await newContext(web.browser, { ...ZONE, clockAt: MORNING, storage: onJournal() });
    const a = await newPage(context, web.server.url);
    const b = await newPage(context, web.server.url);
    await fileNow(a.page, 'from the panel');
    // the second note a second later, so the two differ in time and id
    await b.page.clock.runFor(1_000);
    await fileNow(b.page, 'from the main window');
    for (const w of [a, b]) {
      await w.page.reload();
      const texts = await w.page.locator('#pane-journal .jr-text').allTextContents();
      assert.deepEqual(texts.sort(), ['from the main window', 'from the panel']);
      assert.deepEqual(w.errors, []);
    }
    await context.close();
  });

  it('two windows filing in one millisecond, one today and one tomorrow: deleting one leaves the other', async () => {
    const context = await newContext(web.browser, { ...ZONE, clockAt: MORNING, storage: onJournal() });
    const a = await newPage(context, web.server.url);
    const b = await newPage(context, web.server.url);
    await b.page.click('#btn-next-day');
    // Both page clocks stand at one instant.
    await context.clock.setFixedTime(MORNING.getTime() + 60_000);
    await fileNow(a.page, 'today');
    const box = b.page.locator('#pane-journal textarea[data-write="5"]');
    await box.fill('tomorrow');
    await box.press('Enter');
    const holds = (page, texts) =>
      page.waitForFunction(([k, t]) => ((s) => t.every((x) => s.includes(`"${x}"`)))(localStorage.getItem(k) ?? ''), [JOURNAL, texts], {
        timeout: 60_000,
      });
    await holds(a.page, ['today', 'tomorrow']);
    const ids = Object.values(await stored(a.page)).flatMap((day) => day.map((e) => e.id));
    assert.equal(new Set(ids).size, 2, `two ids: ${ids}`);
    await a.page.click('#pane-journal .jr-del');
    await a.page.waitForFunction((k) => !(localStorage.getItem(k) ?? '').includes('"today"'), JOURNAL, { timeout: 60_000 });
    assert.deepEqual(
      Object.entries(await stored(a.page)).map(([day, notes]) => [day, notes.map((e) => e.text)]),
      [['2026-03-10', ['tomorrow']]],
    );
    await b.page.reload();
    await b.page.click('#btn-next-day');
    assert.deepEqual(await b.page.locator('#pane-journal .jr-text').allTextContents(), ['tomorrow']);
    for (const w of [a, b]) assert.deepEqual(w.errors, []);
    await context.close();
  });

  it('screenshots at the panel and full-window widths', async () => {
    for (const width of [400, 1080]) {
      const notes = {
        '2026-03-09': [
          { id: 'e1', slot: 3, at: MORNING.getTime() - 600_000, text: 'Call with the printer — <went well>' },
          { id: 'e2', slot: 4, at: MORNING.getTime() - 60_000, text: 'Started the long draft.\nSecond line.' },
          // typed now into a later hora's box: it stands in that row
          { id: 'e3', slot: 6, at: MORNING.getTime() - 30_000, text: 'For the afternoon: call back.' },
        ],
      };
      const { context, page, errors } = await openPage(web.browser, web.server.url, {
        ...ZONE,
        clockAt: MORNING,
        viewport: { width, height: width === 400 ? 720 : 780 },
        storage: onJournal(notes),
      });
      await page.evaluate(() => document.fonts.ready);
      await page.clock.runFor(500);
      await animationsDone(page);
      assert.deepEqual(
        await page.$$eval('#pane-journal .jr-entry', (els) => els.map((e) => Number(e.closest('.jr').dataset.slot))),
        [3, 4, 6],
      );
      const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
      assert.ok(overflow <= 0, `nothing wider than ${width} px`);
      await screenshot(page, `journal-${width}`);
      await page.locator('#pane-journal .jr.is-now').screenshot({ path: await screenshot(page, `journal-row-${width}`) });
      assert.deepEqual(errors, []);
      await context.close();
    }
  });
});
