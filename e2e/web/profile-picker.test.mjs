// The profile picker with thousands of profiles: only the rows near the view
// are in the page, yet the list reads and works as the whole list: one tab
// stop, the arrows, Home, End and the page keys, typed letters, the chosen
// profile marked and brought into view, each row's place and the list's
// length told, and a pick from far down the list.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { MORNING, RAVI_HYDERABAD } from '../lib/fixtures.mjs';
import { openTab, useBrowser } from '../lib/suite.mjs';

const web = useBrowser();

const COUNT = 3_000;
const CHOSEN = 2_400;
const name = (i) => `${['Asha', 'Ravi', 'Meera', 'Kiran', 'Zoya'][i % 5]} ${String(i).padStart(4, '0')}`;
const PROFILES = Array.from({ length: COUNT }, (_, i) => ({ ...RAVI_HYDERABAD, id: `p-${i}`, name: name(i), updatedAt: 1 + i }));

/** The focused element's place in the list (1-based), or its description. */
const focusedAt = (page) =>
  page.evaluate(() => {
    const el = document.activeElement;
    return el?.closest('[data-pf-all]') ? Number(el.getAttribute('aria-posinset')) : `${el?.tagName}.${el?.className}`;
  });

/** Whether the focused row lies whole inside the scroll area's view. */
const focusedInView = (page) =>
  page.evaluate(() => {
    const r = document.activeElement.getBoundingClientRect();
    const v = document.querySelector('.profile-drawer .pf-scroll').getBoundingClientRect();
    return r.top >= v.top - 1 && r.bottom <= v.bottom + 1;
  });

describe('profile picker with thousands of profiles', () => {
  it('draws only the rows near the view, marks and shows the chosen one, and walks the list by keys', async () => {
    const { context, page, errors } = await openTab(web.browser, web.server.url, {
      clockAt: MORNING,
      tab: 'personal',
      settings: { profiles: PROFILES, activeProfile: `p-${CHOSEN}`, recent: ['p-3', 'p-7'] },
    });
    try {
      await page.waitForSelector('#pane-personal #who-pick');
      await page.focus('#who-pick');
      await page.keyboard.press('Enter');
      await page.waitForSelector('.profile-drawer.is-open');
      const box = page.locator('.profile-drawer [data-pf-all]');
      assert.equal(await box.getAttribute('role'), 'listbox');
      assert.equal(await box.getAttribute('aria-label'), 'All profiles');
      const drawn = await box.locator('[role="option"]').count();
      assert.ok(drawn > 0 && drawn < 60, `${drawn} rows drawn of ${COUNT}`);

      // the chosen profile: focused, in view, marked, with its place and the list's length
      assert.equal(await focusedAt(page), CHOSEN + 1);
      assert.equal(await focusedInView(page), true);
      const chosen = page.locator('.profile-drawer .pf-row.is-active');
      assert.deepEqual(
        await chosen.evaluate((el) => [
          el.getAttribute('aria-selected'),
          el.getAttribute('aria-setsize'),
          el.textContent.includes('now'),
          el.tabIndex,
        ]),
        ['true', String(COUNT), true, 0],
      );
      assert.equal(await box.locator('[role="option"][tabindex="0"]').count(), 1, 'one tab stop');
      assert.equal(await box.locator('[aria-selected="true"]').count(), 1);

      const steps = [
        ['ArrowDown', CHOSEN + 2],
        ['ArrowUp', CHOSEN + 1],
        ['End', COUNT],
        ['ArrowDown', COUNT],
        ['Home', 1],
        ['ArrowUp', 1],
        ['PageDown', null],
        ['Home', 1],
        ['z', 5], // the first "Zoya" after the focused row
        ['z', 10], // the same letter again: the next one
      ];
      for (const [key, want] of steps) {
        await page.keyboard.press(key);
        const at = await focusedAt(page);
        if (want === null) assert.ok(at > 2, `${key} moves a page down (at ${at})`);
        else assert.equal(at, want, `after ${key}`);
        assert.equal(await focusedInView(page), true, `the row after ${key} is in view`);
        assert.ok((await box.locator('[role="option"]').count()) < 60, `still few rows drawn after ${key}`);
      }
      // a typed name, letters one after the other
      // (sent at once: on a loaded machine real key presses may come too far apart to make one search)
      await page.keyboard.press('End');
      await page.evaluate(() => {
        for (const key of 'meera 1') {
          document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
        }
      });
      assert.equal(await focusedAt(page), 1003, 'Meera 1002, the first "Meera 1…"');

      // the focused row stays drawn when the list is scrolled away from it
      await page.evaluate(() => (document.querySelector('.profile-drawer .pf-scroll').scrollTop = 0));
      await page.waitForFunction(() => document.querySelector('.profile-drawer [aria-posinset="1"]'));
      assert.equal(await focusedAt(page), 1003);

      // Tab leaves the list for the add button; Shift+Tab comes back to the same row
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement.matches('.pf-add')), true);
      await page.keyboard.press('Shift+Tab');
      assert.equal(await focusedAt(page), 1003);

      // Enter picks the focused row: the drawer closes and that profile is the active one
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('Enter');
      await page.waitForSelector('.profile-drawer:not(.is-open)', { state: 'attached' });
      await page.waitForFunction((want) => document.querySelector('#pane-personal .who-name')?.textContent === want, name(1003));
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});
