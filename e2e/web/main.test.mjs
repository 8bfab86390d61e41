// The main application's frame on the built page: the header clock and chips,
// date navigation, the clock's timers across hiding and past midnight, the
// header buttons, and the daily version check.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { newContext, newPage, openPage, storedText } from '../lib/browser.mjs';
import { useBrowser } from '../lib/suite.mjs';
import { MORNING, SETTINGS, settingsSeed } from '../lib/fixtures.mjs';
import { instrument } from '../lib/instrument.mjs';

const KOLKATA = { timezoneId: 'Asia/Kolkata' };
const MANIFEST = 'https://korvan.example/downloads/version.json';

const web = useBrowser({ dev: true });

const header = (page) =>
  page.evaluate(() => {
    const clock = document.getElementById('hud-clock');
    return {
      clock: clock.textContent,
      past: clock.classList.contains('is-past'),
      date: document.getElementById('hud-date').textContent,
      input: document.getElementById('hud-date-input').value,
      left: document.querySelector('#hud-live [data-hora-end]')?.textContent ?? null,
      chips: [...document.querySelectorAll('#hud-live .hl-chip')].map((c) => c.getAttribute('data-learn')),
    };
  });

async function openInstrumented(at, { storage = {}, url = web.server.url } = {}) {
  const context = await newContext(web.browser, { ...KOLKATA, clockAt: at, storage });
  await context.addInitScript(instrument);
  const { page, errors } = await newPage(context, url);
  return { context, page, errors };
}

describe('the header', () => {
  it('ticks each second while live; the previous day reads "viewing" at noon in amber; today restores it', async () => {
    const { context, page, errors } = await openPage(web.browser, web.server.url, { ...KOLKATA, clockAt: MORNING });
    const first = await header(page);
    assert.match(first.clock, /^10:4\d:\d\d$/);
    assert.equal(first.past, false);
    assert.equal(first.date, 'Mon 09 Mar');
    assert.equal(first.input, '2026-03-09');
    assert.deepEqual(first.chips.slice(0, 2), ['time:hora', 'time:choghadiya']);
    assert.match(first.left, / left$/);
    await page.clock.runFor(3_000);
    const later = await header(page);
    assert.notEqual(later.clock, first.clock);
    assert.notEqual(later.left, first.left);

    await page.click('#btn-prev-day');
    const viewing = await header(page);
    assert.deepEqual(
      { clock: viewing.clock, past: viewing.past, date: viewing.date, input: viewing.input, left: viewing.left },
      { clock: '12:00', past: true, date: 'viewing', input: '2026-03-08', left: null },
    );
    await page.clock.runFor(3_000);
    assert.equal((await header(page)).clock, '12:00', 'the tick leaves a viewed day alone');

    await page.click('#btn-today');
    const back = await header(page);
    assert.equal(back.past, false);
    assert.match(back.clock, /^10:4\d:\d\d$/);
    assert.equal(back.input, '2026-03-09');
    assert.match(back.left, / left$/);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('selects a typed date at noon, ignores a cleared one, and steps days from there', async () => {
    const { context, page } = await openPage(web.browser, web.server.url, { ...KOLKATA, clockAt: MORNING });
    const pick = (value) =>
      page.evaluate((v) => {
        const input = document.getElementById('hud-date-input');
        input.value = v;
        input.dispatchEvent(new Event('change', { bubbles: true }));
      }, value);
    await pick('2026-01-31');
    assert.deepEqual(await header(page).then((h) => [h.input, h.clock, h.date]), ['2026-01-31', '12:00', 'viewing']);
    await pick('');
    assert.equal((await header(page)).input, '', 'nothing redraws on a cleared date');
    await page.click('#btn-next-day');
    assert.deepEqual(await header(page).then((h) => [h.input, h.clock]), ['2026-02-01', '12:00']);
    await page.click('#hud-date-input');
    const years = page.locator('.dp[data-dp-for="hud-date-input"] .dp-year option');
    assert.deepEqual([await years.first().textContent(), await years.last().textContent()], ['2200', '1900']);
    await context.close();
  });

  it('switches tabs and toggles Combine and Setup; hides the window buttons in a browser', async () => {
    const { context, page, errors } = await openPage(web.browser, web.server.url, { ...KOLKATA, clockAt: MORNING });
    const state = async () => ({
      tab: JSON.parse(await storedText(page, SETTINGS)).tab,
      ...(await page.evaluate(() => ({
        active: [...document.querySelectorAll('.pane.is-active')].map((p) => p.id),
        buttons: [...document.querySelectorAll('.tab.is-active')].map((b) => b.dataset.tab),
        on: ['btn-combine', 'btn-setup'].filter((id) => document.getElementById(id).classList.contains('is-on')),
      }))),
    });
    assert.deepEqual(await state(), { tab: 'snapshot', active: ['pane-snapshot'], buttons: ['snapshot'], on: [] });
    await page.click('.tab[data-tab="kaala"]');
    assert.deepEqual(await state(), { tab: 'kaala', active: ['pane-kaala'], buttons: ['kaala'], on: [] });
    await page.click('#btn-setup');
    assert.deepEqual(await state(), { tab: 'settings', active: ['pane-settings'], buttons: [], on: ['btn-setup'] });
    await page.click('#btn-combine');
    assert.deepEqual(await state(), { tab: 'combine', active: ['pane-combine'], buttons: [], on: ['btn-combine'] });
    await page.click('#btn-combine');
    assert.deepEqual(await state(), { tab: 'personal', active: ['pane-personal'], buttons: ['personal'], on: [] });
    await page.click('#btn-setup');
    await page.click('#btn-setup');
    assert.equal((await state()).tab, 'personal');
    const hidden = await page.evaluate(() => ['btn-close', 'btn-expand'].map((id) => document.getElementById(id).hidden));
    assert.deepEqual(hidden, [true, true]);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('a click on a live chip opens its topic', async () => {
    const { context, page } = await openPage(web.browser, web.dev.url, { ...KOLKATA, clockAt: new Date('2026-03-09T03:00:00Z') });
    await page.waitForSelector('#hud-live .hl-chip');
    await page.evaluate(async () => {
      const { setTopicOpener } = await import('/src/main/openTopic.ts');
      window.opened = [];
      setTopicOpener((kind, id, ctx) => window.opened.push([kind, id, ctx]));
    });
    await page.click('#hud-live .hl-chip.is-hora .hl-name');
    await page.click('#hud-live .hl-chip.k-bad');
    assert.deepEqual(await page.evaluate(() => window.opened), [
      ['time', 'hora', null],
      ['time', 'rahukaal', null],
    ]);
    await context.close();
  });
});

describe('the clock', () => {
  it('ten hide and show cycles leave one tick and one 30-second timer; hidden, none', async () => {
    const { context, page, errors } = await openInstrumented(MORNING);
    assert.deepEqual(await page.evaluate(() => window.__intervals()), [1_000, 30_000]);
    for (let i = 0; i < 10; i++) {
      await page.evaluate(() => window.__setVisible(false));
      assert.deepEqual(await page.evaluate(() => window.__intervals()), []);
      await page.evaluate(() => window.__setVisible(true));
    }
    // a second "visible" while running starts nothing more
    await page.evaluate(() => window.__setVisible(true));
    assert.deepEqual(await page.evaluate(() => window.__intervals()), [1_000, 30_000]);
    const before = await header(page);
    await page.clock.runFor(2_000);
    assert.notEqual((await header(page)).clock, before.clock);
    // across two live renders, each of which draws the clock in its tick's stead, every second shows anew
    await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1_000));
    const shown = [];
    for (let s = 0; s < 62; s++) {
      await page.clock.runFor(1_000);
      shown.push((await header(page)).clock);
    }
    assert.deepEqual(
      shown.filter((c, i) => c === shown[i - 1]),
      [],
    );
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('a page showing today follows it past midnight; a page viewing another day stays put', async () => {
    // The installed clock runs in real time while the pages load, which can take
    // many seconds on a busy machine: start well before midnight, then pause.
    const { context, page, errors } = await openInstrumented(new Date('2026-03-09T18:28:00Z'));
    const other = await newPage(context, web.server.url);
    await other.page.click('#btn-prev-day');
    assert.equal((await header(other.page)).input, '2026-03-08');
    await page.clock.pauseAt(new Date('2026-03-09T18:29:50Z')); // 23:59:50 in Kolkata
    assert.equal((await header(page)).input, '2026-03-09');
    await page.clock.runFor(15_000);
    await other.page.clock.runFor(15_000);
    const h = await header(page);
    assert.deepEqual({ input: h.input, date: h.date, past: h.past }, { input: '2026-03-10', date: 'Tue 10 Mar', past: false });
    assert.match(h.clock, /^00:0\d:\d\d$/);
    assert.match(h.left, / left$/);
    const o = await header(other.page);
    assert.deepEqual({ input: o.input, date: o.date, clock: o.clock }, { input: '2026-03-08', date: 'viewing', clock: '12:00' });
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('a page hidden across midnight shows the new day when it is shown again', async () => {
    const late = new Date('2026-03-09T18:29:00Z');
    const { context, page } = await openInstrumented(late);
    await page.evaluate(() => window.__setVisible(false));
    await page.clock.runFor(120_000);
    assert.equal((await header(page)).input, '2026-03-09', 'nothing is drawn while hidden');
    await page.evaluate(() => window.__setVisible(true));
    const h = await header(page);
    assert.deepEqual([h.input, h.past], ['2026-03-10', false]);
    await context.close();
  });
});

describe('the version check', () => {
  const HOUR = 3_600_000;
  const seeded = (lastCheck) => settingsSeed({ updateLastCheck: lastCheck });

  async function withManifest(lastCheck, answer) {
    const context = await newContext(web.browser, { ...KOLKATA, clockAt: MORNING, storage: seeded(lastCheck) });
    const asked = [];
    await context.route(MANIFEST, (route) => {
      asked.push(route.request().url());
      return answer ? route.fulfill({ json: answer }) : route.abort('connectionrefused');
    });
    const { page, errors } = await newPage(context, web.server.url);
    await page.clock.runFor(100);
    // A check that ran stores its time once it has its answer.
    if (asked.length > 0) {
      await page.waitForFunction(([k, before]) => JSON.parse(localStorage.getItem(k)).updateLastCheck !== before, [SETTINGS, lastCheck], {
        timeout: 60_000,
      });
    }
    const badge = await page.evaluate(() => {
      const a = document.getElementById('hud-update');
      return { hidden: a.hidden, text: a.textContent, title: a.title, href: a.getAttribute('href') };
    });
    const stored = JSON.parse(await storedText(page, SETTINGS)).updateLastCheck;
    await context.close();
    return { asked, badge, stored, errors };
  }

  it('asks once a day and shows a newer version linked to its page', async () => {
    const fresh = await withManifest(MORNING.getTime() - 23 * HOUR, { version: '1.7.0', url: 'https://korvan.example/get' });
    assert.deepEqual(fresh.asked, []);
    assert.equal(fresh.badge.hidden, true);

    const due = await withManifest(MORNING.getTime() - 24 * HOUR, { version: '1.7.0', url: 'https://korvan.example/get' });
    assert.deepEqual(due.asked, [MANIFEST]);
    assert.deepEqual(due.badge, {
      hidden: false,
      text: '↑ 1.7.0',
      title: 'Version 1.7.0 is available. You have 1.6.0.',
      href: 'https://korvan.example/get',
    });
    assert.ok(due.stored >= MORNING.getTime());
    assert.deepEqual(due.errors, []);
  });

  it('shows notes as the title, no link for a plain-web url, nothing for the same version; stores the time on failure', async () => {
    const noted = await withManifest(0, { version: '2.0.0', url: 'http://korvan.example/get', notes: 'Faster <b>charts</b>' });
    assert.deepEqual(noted.badge, {
      hidden: false,
      text: '↑ 2.0.0',
      title: 'Version 2.0.0 is available — Faster <b>charts</b>',
      href: null,
    });
    const same = await withManifest(0, { version: '1.6.0' });
    assert.equal(same.badge.hidden, true);
    const failed = await withManifest(0, null);
    assert.deepEqual(failed.asked, [MANIFEST]);
    assert.equal(failed.badge.hidden, true);
    assert.ok(failed.stored >= MORNING.getTime());
  });
});
