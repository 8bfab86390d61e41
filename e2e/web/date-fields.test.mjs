// Date fields bound to the popup picker, in the whole page on the dev server:
// each stays read-only and bound through the redraws that change its form's
// markup, shows a pointer without the platform's calendar indicator, takes no
// typing and opens the popup; and a birth date the form refuses is never
// stored, however the form is redrawn or saved afterwards.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { setValue, storedText } from '../lib/browser.mjs';
import { openTab, useBrowser } from '../lib/suite.mjs';
import { ASHA_TENALI as ASHA, MORNING, RAVI_DELHI as RAVI, SETTINGS } from '../lib/fixtures.mjs';

const MEERA = { ...RAVI, id: 'p-meera', name: 'Meera', birth: { ...RAVI.birth, date: '1985-11-20', place: 'Chennai' } };
const HEADER = '#hud-date-input';

const web = useBrowser({ server: false, dev: true });

async function open(tab) {
  const opened = await openTab(web.browser, web.dev.url, {
    tab,
    settings: { profiles: [ASHA, RAVI, MEERA], activeProfile: ASHA.id },
    clockAt: MORNING,
  });
  await opened.page.waitForSelector(tab === 'settings' ? '#set-bdate' : '#scrub-date');
  // the dev server's reload socket is refused by the page's policy; that is not the page's
  const errors = () => opened.errors.filter((e) => !/WebSocket|ws:\/\//.test(e));
  return { ...opened, errors };
}

const stored = async (page) => JSON.parse(await storedText(page, SETTINGS));

/** What a bound field must be after a redraw; "" when it is, else what it lost. */
async function lost(page, selector) {
  const wrong = await page.locator(selector).evaluate((el) => {
    const out = [];
    if (!el.readOnly) out.push('not read-only');
    if (el.dataset.dpBound !== '1') out.push('not bound');
    if (getComputedStyle(el).cursor !== 'pointer') out.push(`cursor ${getComputedStyle(el).cursor}`);
    // The indicator's style is not computed for a script: find a rule that hides it on this field.
    const PSEUDO = '::-webkit-calendar-picker-indicator';
    const rules = (list) => [...list].flatMap((r) => [r, ...rules(r.styleSheet?.cssRules ?? r.cssRules ?? [])]);
    const hidden = rules([...document.styleSheets].flatMap((sheet) => [...sheet.cssRules])).some(
      (r) =>
        r.style?.display === 'none' &&
        r.selectorText?.split(',').some((sel) => sel.trim().endsWith(PSEUDO) && el.matches(sel.trim().slice(0, -PSEUDO.length))),
    );
    if (el.type === 'date' && !hidden) out.push('calendar indicator shown');
    return out;
  });
  // What the user did: typing into the focused field, which the focus opened.
  const popup = page.locator(`.dp[data-dp-for="${selector.slice(1)}"]`);
  const shown = () => popup.evaluate((el) => !el.hidden && el.classList.contains('is-open'));
  const before = await page.inputValue(selector);
  await page.focus(selector);
  if (!(await shown())) wrong.push('the focus did not open the popup');
  await page.keyboard.type('0009');
  const after = await page.inputValue(selector);
  if (after !== before) wrong.push(`typing made ${JSON.stringify(before)} ${JSON.stringify(after)}`);
  await page.keyboard.press('Escape');
  if (await shown()) wrong.push('Escape did not close the popup');
  await page.click(selector);
  if (!(await shown())) wrong.push('the click did not open the popup');
  await page.keyboard.press('Escape');
  if (!(await popup.evaluate((el) => el.hidden))) wrong.push('the popup did not close');
  return wrong.join('; ');
}

const closeDialog = (page) => page.click('.pf-dialog .modal-foot [data-dlg-close]');

// Each redraw changes the markup of the form that holds the field.
const REDRAWS = [
  {
    name: 'renaming the profile and "Save profile"',
    tab: 'settings',
    field: '#set-bdate',
    redraw: async (page) => {
      await page.fill('#set-pname', 'Asha R.');
      await page.click('#psave');
      assert.equal((await stored(page)).profiles[0].name, 'Asha R.');
    },
  },
  {
    name: '"Add profile", then closing the dialog',
    tab: 'settings',
    field: '#set-bdate',
    redraw: async (page) => {
      await page.click('#padd');
      await page.waitForSelector('.pf-dialog');
      assert.equal(await lost(page, '#dlg-bdate'), '', 'the add dialog birth date');
      await closeDialog(page);
    },
  },
  {
    name: 'deleting a profile, which shows another',
    tab: 'settings',
    field: '#set-bdate',
    redraw: async (page) => {
      await page.click('#pdel');
      await page.waitForFunction(() => document.querySelector('#set-bdate').value === '1990-05-17');
    },
  },
  {
    name: 'a day step',
    tab: 'personal',
    field: '#scrub-date',
    redraw: async (page) => {
      await page.click('[data-scrub="1"]');
      await page.waitForFunction(() => document.querySelector('#scrub-date').value === '2026-03-10');
    },
  },
  {
    name: 'renaming the profile in the edit dialog',
    tab: 'personal',
    field: '#dlg-bdate',
    before: async (page) => {
      await page.click('#pane-personal [data-edit-profile]');
      await page.waitForSelector('.pf-dialog');
    },
    redraw: async (page) => {
      await page.fill('#dlg-pname', 'Asha R.');
      await page.press('#dlg-pname', 'Tab');
      await page.waitForFunction(() => document.querySelector('#pane-personal .who-name')?.textContent === 'Asha R.');
    },
  },
];

describe('bound date fields', () => {
  for (const row of REDRAWS) {
    it(`stay read-only, bound and opening the popup after ${row.name}`, async () => {
      const { context, page, errors } = await open(row.tab);
      try {
        await row.before?.(page);
        await row.redraw(page);
        for (const field of [row.field, HEADER]) {
          if (field === HEADER && row.field.startsWith('#dlg-')) await closeDialog(page);
          assert.equal(await lost(page, field), '', field);
        }
        assert.deepEqual(errors(), []);
      } finally {
        await context.close();
      }
    });
  }
});

describe('opening the popup', () => {
  const popupOf = (page, id) => page.locator(`.dp[data-dp-for="${id}"]`);
  const isOpen = (page, id) => popupOf(page, id).evaluate((el) => !el.hidden && el.classList.contains('is-open'));

  it('opens on the focus, stays open through the click that focused it, and on the first click after a scrolled field', async () => {
    const { context, page, errors } = await open('settings');
    try {
      // Tab from the name into the date opens it; Tab closes it and goes on
      // to the next field, not through the date's own parts.
      const focused = () => page.evaluate(() => document.activeElement?.id);
      await page.focus('#set-pname');
      await page.keyboard.press('Tab');
      assert.equal(await focused(), 'set-bdate');
      assert.equal(await isOpen(page, 'set-bdate'), true, 'the focus opened it');
      await page.keyboard.press('Tab');
      assert.equal(await isOpen(page, 'set-bdate'), false, 'Tab closed it');
      assert.equal(await focused(), 'set-btime');

      // A click on the unfocused field opens it and leaves it open; a second click closes it.
      await page.click('#set-bdate');
      assert.equal(await isOpen(page, 'set-bdate'), true, 'the click that focused it');
      await page.locator('.dp[data-dp-for="set-bdate"] .dp-grid').waitFor();
      assert.equal(await isOpen(page, 'set-bdate'), true, 'still open once drawn');
      await page.click('#set-bdate');
      assert.equal(await isOpen(page, 'set-bdate'), false, 'a click on the open field closes it');

      // A long name whose text had scrolled does not close the popup of the field clicked next.
      await page.fill('#set-pname', 'N'.repeat(200));
      await page.press('#set-pname', 'End');
      assert.ok(await page.locator('#set-pname').evaluate((el) => el.scrollLeft > 0), 'the name field scrolled');
      await page.click('#set-bdate');
      await page.waitForFunction(() => document.querySelector('#set-pname').scrollLeft === 0);
      // the name field's scroll event has been dispatched by the next frame
      await page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))));
      assert.equal(await isOpen(page, 'set-bdate'), true, 'the first click opened it');

      // Picking a day gives the focus back to the field without opening it again.
      await popupOf(page, 'set-bdate').locator('.dp-day').first().click();
      assert.equal(await page.evaluate(() => document.activeElement?.id), 'set-bdate');
      assert.equal(await isOpen(page, 'set-bdate'), false, 'closed after the pick');
      assert.deepEqual(errors(), []);
    } finally {
      await context.close();
    }
  });
});

describe('the header date by keyboard', () => {
  it('is one Tab stop each way, and Enter or Space opens the grid on the selected day', async () => {
    const { context, page, errors } = await open('personal');
    try {
      const focused = () => page.evaluate(() => document.activeElement?.id ?? '');
      const popup = page.locator('.dp[data-dp-for="hud-date-input"]');
      const shown = () => popup.evaluate((el) => !el.hidden);
      const steps = [
        ['Tab', 'hud-date-input'],
        ['Tab', 'btn-next-day'],
        ['Shift+Tab', 'hud-date-input'],
        ['Shift+Tab', 'btn-prev-day'],
      ];
      await page.focus('#btn-prev-day');
      for (const [key, to] of steps) {
        await page.keyboard.press(key);
        assert.equal(await focused(), to, `${key} to ${to}`);
      }
      for (const key of ['Enter', ' ']) {
        await page.focus(HEADER);
        await page.keyboard.press('Escape');
        assert.equal(await shown(), false);
        await page.keyboard.press(key);
        assert.equal(await shown(), true, `${JSON.stringify(key)} opened it`);
        const day = await page.evaluate(() => document.activeElement?.closest('.dp') && document.activeElement.dataset.pick);
        assert.equal(day, await page.inputValue(HEADER), 'the focus is on the selected day');
        await page.keyboard.press('Escape');
        assert.equal(await focused(), 'hud-date-input');
      }
      // a day picked from the keyboard is the day shown
      await page.keyboard.press('Enter');
      await page.keyboard.press('ArrowRight');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => document.querySelector('#scrub-date').value === '2026-03-10');
      assert.deepEqual(errors(), []);
    } finally {
      await context.close();
    }
  });
});

describe('a birth date the form refuses', () => {
  const REFUSED = [
    { name: 'in Settings, then a time edit and "Save profile"', tab: 'settings', ns: 'set-', save: (page) => page.click('#psave') },
    {
      name: 'in the edit dialog, then a time edit and Save',
      tab: 'personal',
      ns: 'dlg-',
      open: async (page) => {
        await page.click('#pane-personal [data-edit-profile]');
        await page.waitForSelector('.pf-dialog');
      },
      save: (page) => page.click('.pf-dialog [data-dlg-save]'),
    },
  ];
  for (const row of REFUSED) {
    it(`is told and never stored: ${row.name}`, async () => {
      const { context, page, errors } = await open(row.tab);
      try {
        await row.open?.(page);
        const id = (name) => `#${row.ns}${name}`;
        await setValue(page, id('bdate'), '0009-01-09');
        const message = 'Year 0009 is outside 1800–2200.';
        assert.equal(await page.locator(id('save-state')).innerText(), message);
        // not the zone's offset in year 9, which a later edit would store
        assert.equal(await page.inputValue(id('boff')), String(ASHA.birth.offsetMinutes));
        let asha = (await stored(page)).profiles[0];
        assert.deepEqual([asha.birth.date, asha.lagnaSign, asha.moonSign], [ASHA.birth.date, ASHA.lagnaSign, ASHA.moonSign]);

        // another field's edit stores that field alone, with the signs of the stored date
        await setValue(page, id('btime'), '22:10');
        asha = (await stored(page)).profiles[0];
        assert.deepEqual([asha.birth.date, asha.birth.time], [ASHA.birth.date, '22:10']);
        assert.equal(await page.locator(id('save-state')).innerText(), message);
        const signs = [asha.lagnaSign, asha.moonSign];

        await row.save(page);
        asha = (await stored(page)).profiles[0];
        assert.deepEqual([asha.birth.date, asha.lagnaSign, asha.moonSign], [ASHA.birth.date, ...signs]);
        if (row.ns === 'set-') assert.equal(await page.locator(id('save-state')).innerText(), message, 'kept through the redraw');

        await page.reload();
        await page.waitForSelector(row.tab === 'settings' ? '#set-bdate' : '#scrub-date');
        assert.equal((await stored(page)).profiles[0].birth.date, ASHA.birth.date);
        assert.deepEqual(errors(), []);
      } finally {
        await context.close();
      }
    });
  }
});
