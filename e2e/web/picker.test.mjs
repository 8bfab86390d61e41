// The date popup on a real page: opening by pointer and focus, the month grid,
// picks, rebinding, and placement near the window's edges.
import { after, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { handled, openPage } from '../lib/browser.mjs';
import { useBrowser } from '../lib/suite.mjs';

let context;
let page;
let errors;

// Registered before the browser's own hooks, so that it runs before the browser closes.
after(() => context?.close());
useBrowser({
  server: false,
  dev: true,
  ready: async ({ browser, dev }) => {
    ({ context, page, errors } = await openPage(browser, dev.url, {
      timezoneId: 'Asia/Kolkata',
      clockAt: new Date('2026-03-10T06:00:00Z'),
    }));
    await page.evaluate(async () => {
      window.dp = await import('/src/dom/datePicker.ts');
    });
  },
});

/** A fresh date input at a fixed spot, bound with the given options. */
async function bind({ id = 't', value = '', top = 40, left = 40, minYear, maxYear } = {}) {
  await page.evaluate(
    ({ id, value, top, left, minYear, maxYear }) => {
      document.querySelectorAll('.dp').forEach((el) => el.remove());
      document.getElementById(id)?.remove();
      const input = document.createElement('input');
      input.type = 'date';
      input.id = id;
      input.value = value;
      input.style.cssText = `position:fixed;top:${top}px;left:${left}px;width:140px;height:28px;z-index:9999`;
      document.body.appendChild(input);
      window.changes = [];
      window.picks = [];
      input.addEventListener('change', () => window.changes.push(input.value));
      window.dp.attachDatePicker(input, { minYear, maxYear, onPick: (v) => window.picks.push(v) });
    },
    { id, value, top, left, minYear, maxYear },
  );
}

const popup = (id = 't') => page.locator(`.dp[data-dp-for="${id}"]`);
const isOpen = (id = 't') => popup(id).evaluate((el) => !el.hidden && el.classList.contains('is-open'));
const blanks = () => popup().evaluate((el) => [...el.querySelector('.dp-grid').children].findIndex((c) => c.matches('.dp-day')));

describe('date picker', () => {
  it('one click opens it and it stays open; a second click or Escape closes it', async () => {
    await bind({ value: '2026-03-15' });
    await handled(page, 'click', () => page.click('#t'));
    assert.equal(await isOpen(), true);
    assert.equal(await page.locator('#t').evaluate((el) => el.readOnly && el.dataset.dpBound), '1');
    await page.click('#t');
    assert.equal(await isOpen(), false);
    await page.click('#t');
    assert.equal(await isOpen(), true);
    await page.keyboard.press('Escape');
    assert.equal(await isOpen(), false);
  });

  it('draws a Monday-first grid: a month starting on Sunday has six empty cells, one on Monday none', async () => {
    await bind({ value: '2026-03-15' });
    await page.click('#t');
    const letters = await popup().locator('.dp-week span').allTextContents();
    assert.deepEqual(letters, ['M', 'T', 'W', 'T', 'F', 'S', 'S']);
    assert.equal(await blanks(), 6); // 1 March 2026 is a Sunday
    assert.equal(await popup().locator('.dp-day').count(), 31);
    assert.equal(await popup().locator('.dp-day.is-sel').textContent(), '15');
    assert.equal(await popup().locator('.dp-day.is-today').textContent(), '10');
    assert.deepEqual(await popup().locator('.dp-day.is-sun').allTextContents(), ['1', '8', '15', '22', '29']);
    await popup().locator('.dp-month').selectOption('5'); // June 2026 starts on a Monday
    assert.equal(await blanks(), 0);
    await popup().locator('[data-step="1"]').click();
    assert.equal(await popup().locator('.dp-month').inputValue(), '6');
    await popup().locator('.dp-year').selectOption('1999');
    assert.equal(await popup().locator('[data-pick]').first().getAttribute('data-pick'), '1999-07-01');
    await popup().locator('[data-jump="today"]').click();
    assert.equal(await popup().locator('.dp-month').inputValue(), '2');
    assert.equal(await isOpen(), true, 'redraws keep it open');
  });

  it('a day click picks it; Clear sends an empty change', async () => {
    await bind({ value: '2026-03-15' });
    await page.click('#t');
    await popup().locator('[data-pick="2026-03-20"]').click();
    assert.equal(await page.inputValue('#t'), '2026-03-20');
    assert.equal(await isOpen(), false);
    await page.click('#t');
    await popup().locator('[data-clear]').click();
    assert.equal(await page.inputValue('#t'), '');
    assert.deepEqual(await page.evaluate(() => [window.changes, window.picks]), [
      ['2026-03-20', ''],
      ['2026-03-20', ''],
    ]);
  });

  it('lists the given years, newest first, and closes on a click outside', async () => {
    await bind({ minYear: 1900, maxYear: 2200 });
    await page.click('#t');
    const years = await popup()
      .locator('.dp-year option')
      .evaluateAll((os) => os.map((o) => Number(o.value)));
    assert.equal(years[0], 2200);
    assert.equal(years.at(-1), 1900);
    assert.equal(years.length, 301);
    await page.mouse.click(900, 700);
    assert.equal(await isOpen(), false);
  });

  it('binding the same input id twice leaves one popup', async () => {
    await bind();
    await page.evaluate(() => window.dp.attachDatePicker(document.getElementById('t')));
    assert.equal(await page.locator('.dp').count(), 1);
    await page.evaluate(() => window.dp.detachDatePicker('t'));
    assert.equal(await page.locator('.dp').count(), 0);
  });

  it('opens above an input near the bottom and keeps 8 px from the right edge', async () => {
    const { width, height } = page.viewportSize();
    await bind({ top: height - 40, left: width - 60 });
    await page.click('#t');
    const [box, input] = await Promise.all([popup().boundingBox(), page.locator('#t').boundingBox()]);
    assert.ok(box.y + box.height <= input.y, `popup ${JSON.stringify(box)} should sit above ${JSON.stringify(input)}`);
    assert.equal(Math.round(box.x + box.width), width - 8);
    await bind({ top: 40, left: 40 });
    await page.click('#t');
    const below = await popup().boundingBox();
    assert.equal(Math.round(below.y), 40 + 28 + 4);
  });

  it('from the keyboard: the focus opens it, Enter moves onto the chosen day, keys move it across months, Tab stays inside, Escape returns', async () => {
    await bind({ value: '2026-03-31', minYear: 2000, maxYear: 2026 });
    const focusedOn = () => page.evaluate(() => document.activeElement?.getAttribute('data-pick') ?? document.activeElement?.id ?? '');
    await page.focus('#t');
    assert.equal(await isOpen(), true, 'the focus opens it');
    assert.equal(await focusedOn(), 't', 'and leaves the focus on the field');
    await page.keyboard.press('Enter');
    assert.equal(await isOpen(), true);
    assert.equal(await focusedOn(), '2026-03-31');
    assert.equal(await popup().locator('.dp-day[tabindex="0"]').count(), 1, 'the grid is one tab stop');
    await page.keyboard.press('ArrowRight');
    assert.equal(await focusedOn(), '2026-04-01', 'into the next month');
    assert.equal(await popup().locator('.dp-month').inputValue(), '3');
    await page.keyboard.press('Shift+PageDown');
    assert.equal(await focusedOn(), '2026-04-01', 'not past the last year listed');
    for (let i = 0; i < 12; i++) await page.keyboard.press('Tab');
    assert.equal(await popup().evaluate((el) => el.contains(document.activeElement)), true, 'Tab wraps inside');
    await page.keyboard.press('Escape');
    assert.equal(await isOpen(), false);
    assert.equal(await focusedOn(), 't');
    assert.equal(await page.inputValue('#t'), '2026-03-31', 'Escape picks nothing');
    await page.keyboard.press(' ');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Enter');
    assert.equal(await page.inputValue('#t'), '2026-03-24');
    assert.equal(await isOpen(), false);
    assert.equal(await focusedOn(), 't');
  });

  it('raised no page errors', () => {
    assert.deepEqual(errors, []);
  });
});
