// The main jobs with the keyboard alone, on the built page at 1080 px: today's
// Rahu Kaal on the Kaala tab, a journal note filed in a chosen hora, a profile
// added from a built-in city with its birth date picked in the popup by keys,
// a yoga's topic opened and closed, and a forecast bar's sheet stepped. Every
// step is a key press; the page is only read.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { openTab, useBrowser } from '../lib/suite.mjs';
import { JOURNAL, MORNING, SETTINGS } from '../lib/fixtures.mjs';
import { storedText } from '../lib/browser.mjs';

const web = useBrowser();

/** What has the focus: a short description for messages, and whether it matches a selector. */
const focused = (page, selector) =>
  page.evaluate((sel) => {
    const el = document.activeElement;
    return { match: !!el?.matches(sel), what: el ? `${el.tagName.toLowerCase()}.${el.getAttribute('class') ?? ''}` : 'none' };
  }, selector);

/** Presses Tab (Shift+Tab when `back`) until the focus is on an element matching the selector. */
async function tabTo(page, selector, { back = false, max = 300 } = {}) {
  for (let i = 0; i < max; i++) {
    if ((await focused(page, selector)).match) return;
    await page.keyboard.press(back ? 'Shift+Tab' : 'Tab');
  }
  assert.fail(`${selector} not reached in ${max} presses (at ${(await focused(page, selector)).what})`);
}

/** From anywhere: back to the tab row, then along it to a tab, and show it. */
async function showTab(page, name) {
  await tabTo(page, '.tab[aria-selected="true"], .tab[tabindex="0"]', { back: true });
  await page.keyboard.press('Home');
  for (let i = 0; i < 4 && !(await focused(page, `.tab[data-tab="${name}"]`)).match; i++) await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Enter');
  await page.waitForSelector(`#pane-${name}.is-active > *`, { timeout: 30_000 });
  assert.equal(await page.getAttribute(`.tab[data-tab="${name}"]`, 'aria-selected'), 'true');
}

describe('the main jobs from the keyboard alone', () => {
  it('reads Rahu Kaal, files a note, adds a profile, opens a yoga and steps a bar', async () => {
    const { context, page, errors } = await openTab(web.browser, web.server.url, {
      tab: 'snapshot',
      settings: { profiles: [], activeProfile: null },
      viewport: { width: 1080, height: 860 },
      clockAt: MORNING,
    });
    try {
      await page.waitForSelector('#pane-snapshot.is-active > *');
      // The tab row is one tab stop; the arrows move along it and wrap.
      await tabTo(page, '.tab[data-tab="snapshot"]');
      await page.keyboard.press('ArrowLeft');
      assert.equal((await focused(page, '.tab[data-tab="journal"]')).match, true, '← wraps to the last tab');
      await page.keyboard.press('End');
      await page.keyboard.press('ArrowRight');
      assert.equal((await focused(page, '.tab[data-tab="snapshot"]')).match, true, '→ wraps to the first tab');

      // The Combine button says when its pane is the one shown, and a second press leaves it.
      const pressed = () =>
        page.evaluate(() => [
          document.getElementById('btn-combine').getAttribute('aria-pressed'),
          document.querySelectorAll('.tab[aria-selected="true"]').length,
        ]);
      await tabTo(page, '#btn-combine', { back: true });
      await page.keyboard.press('Enter');
      await page.waitForSelector('#pane-combine.is-active > *');
      assert.deepEqual(await pressed(), ['true', 0]);
      await page.keyboard.press('Enter');
      await page.waitForSelector('#pane-personal.is-active');
      assert.deepEqual(await pressed(), ['false', 1]);

      // Today's Rahu Kaal on the Kaala tab.
      await showTab(page, 'kaala');
      const rahu = await page.locator('#pane-kaala .per', { hasText: 'Rahu Kaal' }).first().innerText();
      assert.match(rahu, /Rahu Kaal[\s\S]*\d\d:\d\d–\d\d:\d\d/);

      // A note filed in the hora of a chosen row (the third of the day).
      await showTab(page, 'journal');
      const slot = 2;
      await tabTo(page, `#pane-journal .jr[data-slot="${slot}"] textarea.jr-input`);
      await page.keyboard.type('filed by keys');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => (localStorage.getItem('korvan.journal.v1') ?? '').includes('filed by keys'));
      const stored = JSON.parse(await storedText(page, JOURNAL));
      const notes = Object.values(stored).flatMap((day) => (Array.isArray(day) ? day : (day?.entries ?? [])));
      assert.deepEqual(
        notes.filter((n) => n.text === 'filed by keys').map((n) => n.slot),
        [slot],
      );

      // A profile from a built-in city, its birth date picked in the popup by keys.
      await showTab(page, 'personal');
      await tabTo(page, '#pane-personal [data-add-profile]');
      await page.keyboard.press('Enter');
      await page.waitForSelector('.pf-dialog.is-open');
      assert.equal((await focused(page, '#dlg-pname')).match, true, 'the dialog takes the focus on its name');
      await page.keyboard.type('Keys Person');
      await tabTo(page, '#dlg-bdate');
      await page.keyboard.press('Enter');
      await page.waitForSelector('.dp[data-dp-for="dlg-bdate"].is-open');
      // Today is the tab stop: 9 March 2026; 36 years back with Shift+Page Up, a week on, to Sunday, a day back.
      for (let i = 0; i < 36; i++) await page.keyboard.press('Shift+PageUp');
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('End');
      await page.keyboard.press('ArrowLeft');
      await page.keyboard.press('PageDown');
      assert.equal((await focused(page, '.dp [data-pick="1990-04-17"]')).match, true, (await focused(page, '.dp-day')).what);
      await page.keyboard.press('Enter');
      assert.equal(await page.inputValue('#dlg-bdate'), '1990-04-17');
      assert.equal((await focused(page, '#dlg-bdate')).match, true, 'the pick gives the focus back to the field');
      // (Tab first walks the date field's own day, month and year parts)
      await tabTo(page, '#dlg-btime');
      // (an "A" completes a 12-hour field; a 24-hour one ignores it)
      await page.keyboard.type('0645A');
      assert.equal(await page.inputValue('#dlg-btime'), '06:45');
      await tabTo(page, '#dlg-bcity');
      await page.keyboard.type('Chennai');
      await tabTo(page, '#dlg-bcity-hits [data-ps-local]');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => document.getElementById('dlg-bcity')?.value.startsWith('Chennai'));
      // Tab wraps inside the dialog: it never reaches the header behind it.
      for (let i = 0; i < 40; i++) {
        await page.keyboard.press('Tab');
        assert.equal((await focused(page, '.pf-dialog *')).match, true, 'Tab stays in the dialog');
      }
      await tabTo(page, '.pf-dialog [data-dlg-save]');
      await page.keyboard.press('Enter');
      await page.waitForSelector('.pf-dialog', { state: 'detached' });
      const [profile] = JSON.parse(await storedText(page, SETTINGS)).profiles;
      assert.equal(profile.name, 'Keys Person');
      assert.equal(profile.birth.date, '1990-04-17');
      assert.equal(profile.birth.time, '06:45');
      assert.match(profile.birth.place, /^Chennai/);
      assert.equal(profile.birth.tz, 'Asia/Kolkata');
      assert.notEqual((await focused(page, 'body')).match, true, 'the focus does not fall to the page');

      // A yoga's topic, opened and closed.
      await page.waitForSelector('#pane-personal .yg[data-learn]');
      await tabTo(page, '#pane-personal .yg[data-learn]');
      const yoga = await page.evaluate(() => document.activeElement.getAttribute('data-learn'));
      await page.keyboard.press('Enter');
      await page.waitForSelector('.learn-drawer.is-open .lp-topic h1');
      assert.equal((await focused(page, '.learn-drawer .lp-close')).match, true, 'the drawer takes the focus');
      await page.keyboard.press('Escape');
      await page.waitForSelector('.learn-drawer:not(.is-open)', { state: 'attached' });
      assert.equal((await focused(page, `.yg[data-learn="${yoga}"]`)).match, true, 'the focus goes back to the yoga');

      // A forecast bar's sheet, stepped and closed.
      await showTab(page, 'snapshot');
      await page.waitForSelector('#pane-snapshot [data-bar="0"]', { timeout: 30_000 });
      await tabTo(page, '#pane-snapshot [data-bar="0"]');
      await page.keyboard.press('Enter');
      await page.waitForSelector('.sh-root.is-open #sh-body > *');
      assert.equal(await page.textContent('#sh-kicker'), 'Day 1 of 7');
      await page.keyboard.press('ArrowRight');
      assert.equal(await page.textContent('#sh-kicker'), 'Day 2 of 7');
      for (let i = 0; i < 30; i++) {
        await page.keyboard.press('Shift+Tab');
        assert.equal((await focused(page, '.sh-panel *')).match, true, 'Shift+Tab stays in the sheet');
      }
      await page.keyboard.press('Escape');
      await page.waitForSelector('.sh-root:not(.is-open)', { state: 'attached' });
      assert.equal((await focused(page, '#pane-snapshot [data-bar="0"]')).match, true, 'the focus goes back to the bar');
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  it('at 400 px every dialog and drawer takes the focus, holds it or lets Escape close it, and gives it back', async () => {
    const { context, page, errors } = await openTab(web.browser, web.server.url, {
      viewport: { width: 400, height: 860 },
      clockAt: MORNING,
      tab: 'personal',
      settings: {
        profiles: [
          {
            id: 'p-ravi',
            name: 'Ravi',
            updatedAt: 5,
            birth: {
              date: '1990-05-17',
              time: '06:45',
              lat: 28.6139,
              lon: 77.209,
              offsetMinutes: 330,
              tz: 'Asia/Kolkata',
              place: 'New Delhi',
            },
          },
        ],
        activeProfile: 'p-ravi',
      },
    });
    const inside = (sel) => page.evaluate((s) => !!document.querySelector(s)?.contains(document.activeElement), sel);
    /** Opens a layer from its opener by Enter, checks where the focus went, walks Tab round it, closes it by Escape. */
    async function round(opener, layer, { first, modal, presses = 25, back = false }) {
      await tabTo(page, opener, { back });
      await page.keyboard.press('Enter');
      await page.waitForSelector(`${layer}.is-open`);
      assert.equal(
        (await focused(page, first)).match,
        true,
        `${layer} takes the focus on ${first} (at ${(await focused(page, first)).what})`,
      );
      if (modal) {
        for (let i = 0; i < presses; i++) {
          await page.keyboard.press(i < presses / 2 ? 'Shift+Tab' : 'Tab');
          assert.equal(await inside(layer), true, `${layer}: Tab and Shift+Tab stay inside`);
        }
      }
      await page.keyboard.press('Escape');
      await page.waitForSelector(`${layer}:not(.is-open)`, { state: 'attached' });
      assert.equal(
        (await focused(page, opener)).match,
        true,
        `${layer}: the focus goes back to ${opener} (at ${(await focused(page, opener)).what})`,
      );
    }
    try {
      await page.waitForSelector('#pane-personal.is-active [data-send-ai]', { timeout: 30_000 });
      await round('#who-pick', '.profile-drawer', { first: '.profile-drawer .pf-row.is-active', modal: false });
      await round('#btn-account', '.acc-layer', { first: '#acc-email', modal: true, back: true });
      await round('#pane-personal [data-send-ai]', '.modal:has(#ai-text)', { first: '#ai-text', modal: true, presses: 8 });
      // The header's live chips open their topic in the learn drawer.
      await round('.hud .hl-chip[data-learn]', '.learn-drawer', { first: '.learn-drawer .lp-close', modal: false, back: true });

      // The kundli is one tab stop; the arrows walk its houses and grahas, and a graha opens its topic.
      await tabTo(page, '#chart-host .ch-cell[tabindex="0"]');
      for (let i = 0; i < 12 && !(await focused(page, '.ch-graha')).match; i++) await page.keyboard.press('ArrowRight');
      const graha = await page.evaluate(() => document.activeElement.getAttribute('data-graha'));
      await page.keyboard.press('Enter');
      await page.waitForSelector('.learn-drawer.is-open');
      await page.keyboard.press('Escape');
      await page.waitForSelector('.learn-drawer:not(.is-open)', { state: 'attached' });
      assert.equal((await focused(page, `#chart-host .ch-graha[data-graha="${graha}"]`)).match, true, 'back on the graha');

      // Combine and Settings are pressed while their pane is shown; the tab row keeps one tab stop, none selected.
      await tabTo(page, '#btn-setup', { back: true });
      await page.keyboard.press('Enter');
      await page.waitForSelector('#pane-settings.is-active > *');
      assert.deepEqual(
        await page.evaluate(() => [
          document.getElementById('btn-setup').getAttribute('aria-pressed'),
          document.getElementById('btn-combine').getAttribute('aria-pressed'),
          document.querySelectorAll('.tab[aria-selected="true"]').length,
          document.querySelectorAll('.tab[tabindex="0"]').length,
        ]),
        ['true', 'false', 0, 1],
      );
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});
