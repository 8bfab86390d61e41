// The Snapshot tab in the real frame on the dev server with a fixed clock: the
// empty state, a lagna-only profile, the contact filters and the hot link, the
// area-reading cache across renders, the custom stretch, the bar sheet's keys
// and focus, the timeline's hour ticks, and screenshots at 400 and 1080 px.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { animationsDone, openPage, screenshot, storedText } from '../lib/browser.mjs';
import { useBrowser } from '../lib/suite.mjs';
import { MORNING, RAVI_HYDERABAD as RAVI, SETTINGS, settingsSeed, withProfile } from '../lib/fixtures.mjs';

const TZ = { timezoneId: 'Asia/Kolkata' };
const ASHA = { id: 'p-asha', name: 'Asha', lagnaSign: 4, moonSign: 3, updatedAt: 1, birth: null };
const seed = (extra = {}) => settingsSeed({ tab: 'snapshot', ...extra });
const withRavi = (extra = {}) => seed({ ...withProfile(RAVI), ...extra });

const web = useBrowser({ server: false, dev: true });

async function open(storage, { width = 1080, height = 900, clockAt = MORNING } = {}) {
  const opened = await openPage(web.browser, web.dev.url, { ...TZ, clockAt, storage, viewport: { width, height } });
  return opened;
}

const bars = (page) => page.waitForSelector('#pane-snapshot .sn-bar-col', { timeout: 30_000 });
const stored = async (page) => JSON.parse(await storedText(page, SETTINGS));

describe('the Snapshot tab', () => {
  it('without a profile shows only the empty card, whose button opens the profile editor; the focus goes on with the profile added', async () => {
    const { context, page, errors } = await open(seed());
    const pane = await page.evaluate(() => {
      const el = document.getElementById('pane-snapshot');
      return { cards: [...el.children].map((c) => c.className), button: el.querySelector('[data-add-profile]')?.textContent };
    });
    assert.deepEqual(pane, { cards: ['sn-empty card'], button: 'Add profile' });
    await page.focus('[data-add-profile]');
    await page.keyboard.press('Enter');
    assert.equal(await page.locator('.pf-dialog, [role="dialog"]').first().isVisible(), true);
    // added by the keyboard: the button it was opened from is gone, the profile's own control takes the focus
    await page.keyboard.type('Meera');
    await page.focus('.pf-dialog [data-dlg-save]');
    await page.keyboard.press('Enter');
    await page.waitForSelector('.pf-dialog', { state: 'detached' });
    await page.waitForSelector('#sn-pick');
    assert.deepEqual(await page.evaluate(() => [document.activeElement?.id, document.activeElement?.textContent]), ['sn-pick', 'Meera ▾']);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('a lagna-only profile: transit ring only, the hints, no contacts card, and the forecast still draws', async () => {
    const { context, page, errors } = await open(seed({ profiles: [ASHA], activeProfile: ASHA.id }));
    await bars(page);
    const v = await page.evaluate(() => {
      const el = document.getElementById('pane-snapshot');
      const txt = (s) => el.querySelector(s)?.textContent ?? null;
      return {
        pick: txt('#sn-pick'),
        note: txt('.sn-who-note'),
        links: el.querySelectorAll('#sn-orbit .ob-link').length,
        key: el.querySelectorAll('.ob-key').length,
        natal: el.querySelectorAll('#sn-orbit .ob-lagna').length,
        birthHint: txt('.ct-side .hint'),
        dashaHint: [...el.querySelectorAll('.sn-card .hint')].some((h) =>
          h.textContent.startsWith('Add a birth date, time and place and the whole cycle'),
        ),
        contacts: el.querySelectorAll('.ct-card').length,
        bars: el.querySelectorAll('.sn-bar-col').length,
      };
    });
    assert.deepEqual(v, {
      pick: 'Asha ▾',
      note: 'lagna only',
      links: 0,
      key: 0,
      natal: 0,
      birthHint: "Add a birth date, time and place, and today's grahas are read against the birth chart degree by degree.",
      dashaHint: true,
      contacts: 0,
      bars: 7,
    });
    await page.click('[data-reading="life"]');
    assert.equal(
      await page.textContent('#pane-snapshot .ar-list'),
      'Life reads the birth chart itself, so it needs a birth date, time and place.',
    );
    assert.equal(await page.getAttribute('[data-reading="life"]', 'aria-selected'), 'true');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('switching every aspect off keeps the count line, empties the list and stores the kinds', async () => {
    const { context, page, errors } = await open(withRavi());
    await bars(page);
    const counts = () =>
      page.evaluate(() => ({
        head: document.querySelector('.ct-card .ar-when')?.textContent,
        counts: document.querySelector('.ct-counts')?.textContent,
        rows: document.querySelectorAll('.ct-list .ct-row').length,
        lines: document.querySelectorAll('#sn-orbit .ob-link').length,
        hint: document.querySelector('.ct-card > .hint')?.textContent,
      }));
    const before = await counts();
    const total = Number(/^(\d+) in orb/.exec(before.counts)[1]);
    assert.ok(total > 8, `a chart with many contacts (${total})`);
    assert.equal(before.head, `8 of ${total} shown`);
    assert.equal(before.rows, 8);
    assert.equal(before.lines, total);
    for (const id of ['conjunction', 'sextile', 'square', 'trine', 'opposition']) await page.click(`[data-ct-kind="${id}"]`);
    const after = await counts();
    assert.equal(after.counts, before.counts);
    assert.equal(after.head, `0 of ${total} shown · ${total} switched off`);
    assert.equal(after.rows, 0);
    assert.equal(after.lines, 0);
    assert.equal(after.hint, 'Nothing in orb for the kinds switched on.');
    assert.deepEqual((await stored(page)).contactKinds, []);
    await page.click('[data-ct-kind="trine"]');
    assert.deepEqual((await stored(page)).contactKinds, ['trine']);
    await page.click('[data-ct-lines]');
    assert.equal((await stored(page)).contactLines, false);
    assert.equal(await page.locator('#sn-orbit .ob-link').count(), 0);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('hovering a contact row lights its link on the wheel, and leaving puts it out', async () => {
    const { context, page } = await open(withRavi());
    await bars(page);
    const row = page.locator('.ct-row').nth(2);
    const id = await row.getAttribute('data-contact');
    await row.hover();
    const hot = () =>
      page.evaluate(
        (cid) => ({
          wheel: document.querySelector('#sn-orbit svg').classList.contains('has-hot'),
          link: document.querySelector(`#sn-orbit .ob-link[data-contact="${cid}"]`).classList.contains('is-hot'),
          others: document.querySelectorAll('#sn-orbit .ob-link.is-hot').length,
          row: document.querySelector(`.ct-row[data-contact="${cid}"]`).classList.contains('is-hot'),
        }),
        id,
      );
    assert.deepEqual(await hot(), { wheel: true, link: true, others: 1, row: true });
    await page.mouse.move(2, 2);
    assert.deepEqual(await hot(), { wheel: false, link: false, others: 0, row: false });
    await context.close();
  });

  it('a marked term opens its topic; a contact toggle and a bar do not', async () => {
    const { context, page, errors } = await open(withRavi());
    await bars(page);
    const drawers = () => page.locator('.learn-drawer.is-open').count();
    await page.click('[data-ct-kind="trine"]');
    await page.click('[data-bar="0"]');
    await page.keyboard.press('Escape');
    assert.equal(await drawers(), 0);
    await page.locator('.sn-next-row').first().click();
    await page.waitForSelector('.learn-drawer.is-open .lp-topic h1');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('the day area reading is worked out again only when the local hour changes', async () => {
    // 10:58 in Hyderabad: the 30-second renders at 10:58:30 and 10:59 stay within the hour, 11:00 does not.
    const { context, page, errors } = await open(withRavi(), { clockAt: new Date('2026-03-09T05:28:00Z') });
    await bars(page);
    await page.evaluate(async () => {
      const { SnapshotCaches } = await import('/src/tabs/snapshot/caches.ts');
      const calls = [];
      const proto = SnapshotCaches.prototype;
      const original = proto.refreshAreaReading;
      window.__areaKeys = calls;
      proto.refreshAreaReading = function (...args) {
        const before = this.area.key;
        original.apply(this, args);
        calls.push({ key: this.area.key, computed: this.area.key !== before });
      };
    });
    await page.clock.runFor(30_000);
    await page.clock.runFor(30_000);
    await page.clock.runFor(30_000);
    await page.clock.runFor(30_000);
    const keys = await page.evaluate(() => window.__areaKeys);
    assert.ok(keys.length >= 4, `a render every 30 seconds (${keys.length})`);
    const computed = keys.filter((k) => k.computed).map((k) => k.key.split('|').pop());
    assert.deepEqual(computed, ['2026-03-09T11']);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('a later load draws the tables the first one kept, until the place changes; a damaged one is dropped', async () => {
    const { context, page, errors } = await open(withRavi());
    await bars(page);
    // the coming changes are the Personal tab's
    const KINDS = ['outlook', 'areas', 'ingresses'].map((k) => `korvan.cache.${k}`);
    await page.waitForFunction((keys) => keys.every((k) => localStorage.getItem(k)), KINDS);
    // The area reading's entry with a line of its own: what the next load shows says where it drew from.
    const mark = (line, { damaged = false } = {}) =>
      page.evaluate(
        async ([line, damaged]) => {
          const { checksum } = await import('/src/lib/checksum.ts');
          const [entry] = JSON.parse(localStorage.getItem('korvan.cache.areas'));
          const data = JSON.parse(entry.data);
          data.areas[0].seen = line;
          entry.data = JSON.stringify(data);
          if (!damaged) entry.sum = checksum(entry.data);
          localStorage.setItem('korvan.cache.areas', JSON.stringify([entry]));
        },
        [line, damaged],
      );
    const seen = async () => {
      await page.reload();
      await bars(page);
      return page.locator('#pane-snapshot .ar-seen').first().textContent();
    };
    await mark('Kept from the last load.');
    assert.equal(await seen(), 'Kept from the last load.');
    // drawn from the store at once, no "Working it out…" before the bars
    assert.equal(await page.locator('#pane-snapshot .sn-busy').count(), 0);
    await mark('Damaged on the way.', { damaged: true });
    const fresh = await seen();
    assert.ok(!['Kept from the last load.', 'Damaged on the way.'].includes(fresh), fresh);
    assert.ok(!(await storedText(page, 'korvan.cache.areas')).includes('Damaged on the way.'), 'the damaged entry is gone');
    await mark('Kept for Hyderabad.');
    await page.evaluate((key) => {
      const s = JSON.parse(localStorage.getItem(key));
      localStorage.setItem(key, JSON.stringify({ ...s, place: { name: 'Pune', lat: 18.5204, lon: 73.8567, tz: 'Asia/Kolkata' } }));
    }, SETTINGS);
    assert.equal(await seen(), fresh);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('custom range: first choice fills today and today + 30, To not after From changes nothing, local dates draw', async () => {
    const { context, page, errors } = await open(withRavi());
    await bars(page);
    await page.click('[data-range="custom"]');
    assert.equal(await page.inputValue('#sn-from'), '2026-03-09');
    assert.equal(await page.inputValue('#sn-to'), '2026-04-08');
    await page.waitForSelector('#pane-snapshot .sn-bar-col');
    // 30 days: one bar per day, the first labelled with the From date
    assert.equal(await page.locator('.sn-bar-col').count(), 30);
    assert.match(await page.getAttribute('[data-bar="0"]', 'aria-label'), /^09 Mar: /);
    await page.fill('#sn-to', '2026-03-09');
    await page.click('#sn-go');
    assert.equal(await page.locator('.sn-bar-col').count(), 30);
    await page.fill('#sn-from', '2026-03-20');
    await page.fill('#sn-to', '2026-03-25');
    await page.click('#sn-go');
    await page.waitForFunction(() => document.querySelectorAll('.sn-bar-col').length === 5);
    assert.match(await page.getAttribute('[data-bar="0"]', 'aria-label'), /^20 Mar: /);
    await page.click('[data-range="7d"]');
    await page.click('[data-range="custom"]');
    assert.equal(await page.inputValue('#sn-from'), '2026-03-20');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('a new stretch says it is being worked out, then draws its bars', async () => {
    const { context, page, errors } = await open(withRavi());
    await bars(page);
    // the click renders at once; the series follows once the page has painted
    const busy = await page.evaluate(() => {
      document.querySelector('[data-range="7m"]').click();
      return document.querySelector('#pane-snapshot .sn-busy')?.textContent ?? null;
    });
    assert.equal(busy, 'Working it out…');
    await page.waitForFunction(() => document.querySelectorAll('.sn-bar-col').length === 7 && !document.querySelector('.sn-busy'));
    assert.deepEqual(await page.$$eval('.sn-bar-lbl', (els) => els.slice(0, 2).map((e) => e.textContent)), ['NowMar', 'Apr’26']);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('a previewed date marks the bar of that date as Today', async () => {
    const { context, page } = await open(withRavi());
    await bars(page);
    await page.click('#btn-next-day');
    await page.click('#btn-next-day');
    await bars(page);
    const now = await page.$$eval('.sn-bar-col.is-now', (els) => els.map((e) => e.querySelector('.sn-bar-lbl').textContent));
    assert.deepEqual(now, ['Today11']);
    await context.close();
  });

  it('the bar sheet lies at its layer, steps with the arrow keys, stops at the ends, and Escape gives the focus back to its bar', async () => {
    const { context, page, errors } = await open(withRavi());
    await bars(page);
    await page.click('[data-bar="1"]');
    const sheet = () =>
      page.evaluate(() => ({
        open: document.querySelector('.sh-root').classList.contains('is-open'),
        // above the profile drawer (60) and the modals (80), below the learn drawer
        layer: getComputedStyle(document.querySelector('.sh-root')).zIndex,
        locked: document.documentElement.classList.contains('has-sheet'),
        kicker: document.getElementById('sh-kicker').textContent,
        title: document.getElementById('sh-title').textContent,
        prev: document.querySelector('[data-sh-step="-1"]').disabled,
        next: document.querySelector('[data-sh-step="1"]').disabled,
        focus: document.activeElement?.getAttribute('data-bar') ?? document.activeElement?.getAttribute('aria-label'),
      }));
    assert.deepEqual(await sheet(), {
      open: true,
      layer: '9000',
      locked: true,
      kicker: 'Day 2 of 7',
      title: 'Tuesday 10 March',
      prev: false,
      next: false,
      focus: 'Close',
    });
    assert.match(await page.textContent('.sh-lede'), / of the 7 days shown, \d+\.\d (above|below) their average of \d+\./);
    await page.keyboard.press('ArrowRight');
    assert.equal((await sheet()).kicker, 'Day 3 of 7');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    assert.deepEqual(((s) => [s.kicker, s.prev])(await sheet()), ['Day 1 of 7', true]);
    await page.keyboard.press('ArrowLeft');
    assert.equal((await sheet()).kicker, 'Day 1 of 7');
    for (let i = 0; i < 8; i++) await page.keyboard.press('ArrowRight');
    assert.deepEqual(((s) => [s.kicker, s.next])(await sheet()), ['Day 7 of 7', true]);
    // a render of the tab while open leaves the sheet as it is
    await page.clock.runFor(30_000);
    assert.equal((await sheet()).kicker, 'Day 7 of 7');
    await page.keyboard.press('Escape');
    const closed = await sheet();
    assert.deepEqual([closed.open, closed.locked, closed.focus], [false, false, '1']);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('the sheet closes on a swipe right of more than 80 px that stays level, and on the scrim', async () => {
    const { context, page } = await openPage(web.browser, web.dev.url, {
      ...TZ,
      clockAt: MORNING,
      storage: withRavi(),
      coarse: true,
      viewport: { width: 400, height: 800 },
    });
    await bars(page);
    await page.click('[data-bar="0"]');
    const swipe = (dx, dy) =>
      page.evaluate(
        ([dx, dy]) => {
          const panel = document.querySelector('.sh-panel');
          const touch = (x, y) => new Touch({ identifier: 1, target: panel, clientX: x, clientY: y });
          panel.dispatchEvent(
            new TouchEvent('touchstart', { touches: [touch(100, 300)], changedTouches: [touch(100, 300)], bubbles: true }),
          );
          panel.dispatchEvent(new TouchEvent('touchend', { touches: [], changedTouches: [touch(100 + dx, 300 + dy)], bubbles: true }));
          return document.querySelector('.sh-root').classList.contains('is-open');
        },
        [dx, dy],
      );
    assert.deepEqual([await swipe(-120, 0), await swipe(80, 0), await swipe(120, 60)], [true, true, true]);
    assert.equal(await swipe(81, 59), false);
    await page.click('[data-bar="1"]');
    // at 400 px the panel covers the scrim; a click on it still closes
    await page.$eval('.sh-scrim', (el) => el.click());
    assert.equal(await page.locator('.sh-root.is-open').count(), 0);
    await context.close();
  });

  it('in a zone half an hour off UTC the timeline ticks fall on whole local hours, major every three', async () => {
    const { context, page } = await open(withRavi());
    await bars(page);
    const ticks = await page.$$eval('.tdl-tick', (els) =>
      els.map((e) => ({ major: e.classList.contains('is-major'), t: e.textContent, left: parseFloat(e.style.left) })),
    );
    // 06:28 to 18:24: whole hours 07:00 to 18:00
    assert.equal(ticks.length, 12);
    assert.deepEqual(
      ticks.filter((t) => t.major).map((t) => t.t),
      ['09:00', '12:00', '15:00', '18:00'].map((t) => (t === '18:00' ? '' : t)),
    );
    const steps = ticks.slice(1).map((t, i) => +(t.left - ticks[i].left).toFixed(1));
    assert.equal(new Set(steps).size, 1, `equal steps: ${steps}`);
    await context.close();
  });

  it('under the fixed clock the first click on a profile button opens the picker, Snapshot’s and Personal’s alike', async () => {
    for (const [tab, button] of [
      ['snapshot', '#sn-pick'],
      ['personal', '#who-pick'],
    ]) {
      const { context, page, errors } = await open(seed({ tab, profiles: [ASHA], activeProfile: ASHA.id }));
      const pickerOpen = () => page.evaluate(() => document.querySelector('.profile-drawer')?.classList.contains('is-open') ?? false);
      // opened, and the drawer's slide ended: the opening click has long been handled by then
      await page.click(button);
      await page.waitForSelector('.profile-drawer.is-open');
      await animationsDone(page);
      assert.equal(await pickerOpen(), true, `${tab}: the opening click does not close it`);
      await page.click('.profile-drawer .pf-sec');
      assert.equal(await pickerOpen(), true, `${tab}: a click inside keeps it`);
      // the drawer stands at the left: a click at the right edge is outside it
      await page.mouse.click(1070, 600);
      assert.equal(await pickerOpen(), false, `${tab}: a click outside closes it`);
      await page.click(button);
      await page.waitForSelector('.profile-drawer.is-open');
      assert.equal(await pickerOpen(), true, `${tab}: it opens again`);
      assert.deepEqual(errors, []);
      await context.close();
    }
  });

  it("at the polar turnings the timeline names the next sunrise, or the Sun's own rise and set, and its kaal track no daylight", async () => {
    const at = (place, zone, clockAt, width = 1080) =>
      openPage(web.browser, web.dev.url, {
        timezoneId: zone,
        clockAt: new Date(clockAt),
        storage: withRavi({ place }),
        viewport: { width, height: 1200 },
      });
    const today = (page) =>
      page.waitForSelector('#pane-snapshot .sn-today').then(() =>
        page.evaluate(() => {
          const card = document.querySelector('#pane-snapshot .sn-today');
          return {
            title: card.querySelector('.card-h .lbl').textContent,
            tag: card.querySelector('.card-h .tag').textContent,
            ends: [...card.querySelectorAll('.sn-ends > span')].map((s) => s.textContent),
            kaalEmpty: card.querySelector('.tdl-track.is-kaal .tdl-empty')?.textContent ?? null,
          };
        }),
      );
    const places = {
      longyearbyen: [{ name: 'Longyearbyen', lat: 78.2232, lon: 15.6267, tz: 'Arctic/Longyearbyen' }, 'Arctic/Longyearbyen'],
      tromso: [{ name: 'Tromsø', lat: 69.6492, lon: 18.9553, tz: 'Europe/Oslo' }, 'Europe/Oslo'],
    };
    for (const width of [400, 1080]) {
      let { context, page, errors } = await at(...places.longyearbyen, '2027-02-15T11:00:00Z', width);
      const ahead = await today(page);
      assert.equal(ahead.title, 'From the next sunrise');
      assert.equal(ahead.tag, 'Tuesday');
      assert.match(ahead.ends[0], /^The Sun has not risen since Mon 26 Oct 2026; the next sunrise is on Tue 16 Feb at 11:\d\d\.$/);
      assert.deepEqual(
        ahead.ends.slice(1).map((e) => e.replace(/\d\d$/, 'mm')),
        ['sunrise Tue 11:mm', 'sunset Tue 13:mm'],
      );
      await page.locator('#pane-snapshot .sn-today').scrollIntoViewIfNeeded();
      await screenshot(page, `snapshot-polar-longyearbyen-${width}`);
      assert.deepEqual(errors, []);
      await context.close();

      ({ context, page, errors } = await at(...places.tromso, '2026-11-27T11:00:00Z', width));
      const turning = await today(page);
      assert.deepEqual(turning.ends, [
        'The next sunrise is more than three days away; the hours are counted from 06:00.',
        'sunrise 11:20',
        'sunset 11:42',
      ]);
      await page.locator('#pane-snapshot .sn-today').scrollIntoViewIfNeeded();
      await screenshot(page, `snapshot-polar-tromso-${width}`);
      assert.deepEqual(errors, []);
      await context.close();
    }
    // the night half of a polar night: its kaal windows are cut from the 06:00 day, not from daylight
    const { context, page } = await at(...places.longyearbyen, '2026-12-16T20:00:00Z');
    assert.equal((await today(page)).kaalEmpty, 'reckoned from 06:00 to 18:00');
    await context.close();
  });

  it('screenshots at 400 and 1080 px, with the sheet open', async () => {
    for (const width of [400, 1080]) {
      const { context, page, errors } = await open(withRavi(), { width, height: 900 });
      await bars(page);
      await screenshot(page, `snapshot-${width}`);
      await page.evaluate(() => document.fonts.ready);
      const kinds = page.locator('[data-ct-kind]').first().locator('..');
      await kinds.scrollIntoViewIfNeeded();
      await kinds.screenshot({ path: await screenshot(page, `snapshot-aspects-${width}`) });
      await page.click('[data-bar="0"]');
      await screenshot(page, `snapshot-sheet-${width}`);
      const overflow = await page.evaluate(() => document.documentElement.scrollWidth > window.innerWidth);
      assert.equal(overflow, false);
      assert.deepEqual(errors, []);
      await context.close();
    }
  });
});
