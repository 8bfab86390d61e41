// The Personal tab in the whole page on the dev server with a fixed clock:
// the kundli against the Grahas card, layer and aspects kept over a reload,
// the scrubber's steps and its drag through a render, one topic per click
// after many renders, the divisional card kept with its scroll, the generic
// view, a hostile profile name shown as text, and screenshots.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { screenshot } from '../lib/browser.mjs';
import { openTab, useBrowser } from '../lib/suite.mjs';
import { MORNING, RAVI_DELHI as RAVI } from '../lib/fixtures.mjs';

const HOSTILE = { ...RAVI, id: 'p-x', name: `<b id=x>&"'`, birth: null, lagnaSign: 2, moonSign: 5 };

const web = useBrowser({ server: false, dev: true });

async function open(settings, { width = 1080, height = 900 } = {}) {
  const opened = await openTab(web.browser, web.dev.url, { tab: 'personal', settings, viewport: { width, height }, clockAt: MORNING });
  await opened.page.waitForSelector('#pane-personal #chart-host svg');
  // the dev server's reload socket is refused by the page's policy; that is not the view's
  const errors = () => opened.errors.filter((e) => !/WebSocket|ws:\/\//.test(e));
  return { ...opened, errors };
}

/** Runs the 30-second render timer n times. */
async function renders(page, n) {
  for (let i = 0; i < n; i++) await page.clock.runFor(30_000);
}

/** The slider's scroll position once a smooth scroll has reached the slide of the chip marked on. */
async function settledScroll(page) {
  await page.waitForFunction(() => {
    const s = document.querySelector('.vg-slider');
    const i = Number(document.querySelector('.vg-chip.is-on')?.dataset.vgGo ?? 0);
    const pitch = s.querySelector('.vg-slide').getBoundingClientRect().width + (parseFloat(getComputedStyle(s).columnGap) || 0);
    return Math.abs(s.scrollLeft - Math.min(i * pitch, s.scrollWidth - s.clientWidth)) <= 1;
  });
  return page.locator('.vg-slider').evaluate((s) => s.scrollLeft);
}

const shownDate = (page) => page.locator('#scrub-date').inputValue();

describe('the Personal tab', () => {
  it('draws every graha in the kundli in the house its Grahas row names, and keeps layer and aspects over a reload', async () => {
    const { context, page, errors } = await open({ profiles: [RAVI], activeProfile: 'p-ravi' });
    try {
      const kundli = await page.$$eval('#chart-host .ch-graha', (els) =>
        Object.fromEntries(els.map((e) => [e.dataset.graha, Number(e.dataset.house)])),
      );
      const rows = await page.$$eval('#pane-personal .graha', (els) =>
        Object.fromEntries(els.map((e) => [e.dataset.learn.split(':')[1], Number(e.querySelector('.chip.hs').textContent.slice(1))])),
      );
      assert.equal(Object.keys(rows).length, 9);
      assert.deepEqual(kundli, rows);

      await page.locator('[data-layer="natal"]').click();
      await page.locator('[data-aspects]').click();
      assert.equal(await page.locator('[data-layer="natal"]').getAttribute('aria-selected'), 'true');
      await page.reload();
      await page.waitForSelector('#chart-host svg');
      assert.equal(await page.locator('[data-layer="natal"]').getAttribute('aria-selected'), 'true');
      assert.equal(await page.locator('[data-aspects]').getAttribute('aria-checked'), 'true');
      assert.match(await page.locator('#pane-personal .ch-card .card-h .lbl').first().textContent(), /^Birth kundli/);
      assert.deepEqual(errors(), []);
    } finally {
      await context.close();
    }
  });

  it('writes only keys that name a topic, in every mode of every card', async () => {
    const { context, page, errors } = await open({ profiles: [RAVI], activeProfile: 'p-ravi', dashaMode: 'life' });
    try {
      const keys = new Set();
      const collect = async () => {
        for (const k of await page.$$eval('#pane-personal [data-learn]', (els) => els.map((e) => e.getAttribute('data-learn'))))
          keys.add(k);
      };
      await collect();
      for (const sel of ['[data-scored="area:natal"]', '[data-scored="bala:natal"]', '[data-layer="natal"]']) {
        await page.locator(sel).click();
        await collect();
      }
      const missing = await page.evaluate(
        async (list) => {
          const { resolveTopic } = await import('/src/learn/resolve.ts');
          return list.filter((k) => {
            const at = k.indexOf(':');
            return !resolveTopic(k.slice(0, at), k.slice(at + 1), { lagnaSign: 1, from: new Date().toISOString() });
          });
        },
        [...keys],
      );
      assert.ok(keys.size > 40, [...keys].join(' '));
      assert.deepEqual(missing, []);
      assert.deepEqual(errors(), []);
    } finally {
      await context.close();
    }
  });

  it('steps the scrubber by one and thirty days, previews a drag without a render and keeps it through the timer', async () => {
    const { context, page, errors } = await open({ profiles: [RAVI], activeProfile: 'p-ravi' });
    try {
      assert.equal(await shownDate(page), '2026-03-09');
      assert.equal(await page.locator('[data-scrub-today]').isDisabled(), true);
      const steps = [
        ['1', '2026-03-10', '+1d'],
        ['30', '2026-04-09', '+31d'],
        ['-1', '2026-04-08', '+30d'],
        ['-30', '2026-03-09', ''],
        ['-1', '2026-03-08', '-1d'],
      ];
      for (const [step, date, off] of steps) {
        await page.locator(`[data-scrub="${step}"]`).click();
        assert.equal(await shownDate(page), date, `after ${step}`);
        assert.equal(await page.locator('#scrub-off').textContent(), off);
      }
      assert.equal(await page.locator('#hud-date-input').inputValue(), '2026-03-08');
      assert.equal(await page.locator('[data-scrub-today]').isDisabled(), false);
      await page.locator('[data-scrub-today]').click();
      assert.equal(await shownDate(page), '2026-03-09');

      // an open date picker stays open through the live render
      await page.locator('#scrub-date').click();
      const picker = page.locator('.dp[data-dp-for="scrub-date"]');
      assert.equal(await picker.isVisible(), true);
      await renders(page, 1);
      assert.equal(await picker.isVisible(), true);
      await page.keyboard.press('Escape');
      await page.mouse.click(5, 5);

      // a drag: the preview moves, nothing is rendered, and the live render waits for the release
      const range = page.locator('#day-scrub');
      const box = await range.boundingBox();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await page.mouse.down();
      await page.mouse.move(box.x + box.width * 0.75, box.y + box.height / 2, { steps: 4 });
      const during = await page.evaluate(() => ({
        value: document.getElementById('day-scrub').value,
        date: document.getElementById('scrub-date').value,
      }));
      assert.notEqual(during.value, '0');
      const el = await range.elementHandle();
      await renders(page, 1);
      assert.equal(await page.evaluate((r) => r.isConnected, el), true, 'the dragged range survives the timer');
      await page.mouse.up();
      await page.waitForFunction((d) => document.getElementById('scrub-date').value === d, during.date);
      assert.equal(await page.locator('#hud-date-input').inputValue(), during.date);

      // the keyboard keeps its place on the range from one day to the next
      await page.locator('[data-scrub-today]').click();
      await page.locator('#day-scrub').focus();
      await page.keyboard.press('ArrowRight');
      await page.keyboard.press('ArrowRight');
      assert.equal(await shownDate(page), '2026-03-11');
      assert.equal(await page.evaluate(() => document.activeElement?.id), 'day-scrub');
      assert.deepEqual(errors(), []);
    } finally {
      await context.close();
    }
  });

  it('opens one topic per click after ten renders, and keeps the hover caption through a render', async () => {
    const { context, page, errors } = await open({ profiles: [RAVI], activeProfile: 'p-ravi' });
    try {
      await page.evaluate(async () => {
        const m = await import('/src/main/openTopic.ts');
        window.__topics = [];
        m.setTopicOpener((kind, id, ctx) => window.__topics.push([kind, id, ctx?.lagnaSign ?? null]));
      });
      await page.locator('#chart-host .ch-graha[data-graha="moon"]').hover();
      const caption = await page.locator('#chart-cap').textContent();
      assert.equal(await page.locator('#chart-cap').evaluate((e) => e.classList.contains('is-live')), true);
      await renders(page, 10);
      assert.equal(await page.locator('#chart-cap').textContent(), caption, 'the hover caption survives the renders');
      assert.equal(await page.locator('#chart-host .ch-graha.is-src').count(), 1);

      await page.locator('#pane-personal .graha .g-name').first().click();
      await page.locator('#pane-personal .yg-card .yg').first().click();
      await page.locator('#pane-personal .vg-mg[data-learn="graha:mars"]').click();
      await page.locator('#pane-personal .vg-mrow:has([data-learn="graha:mars"]) .vg-c[data-vg-go="5"]').click();
      const topics = await page.evaluate(() => window.__topics);
      assert.equal(topics.length, 3, JSON.stringify(topics));
      assert.equal(topics[0][0], 'graha');
      assert.equal(topics[2][1], 'mars');
      await page.waitForFunction(() => document.querySelector('.vg-chip.is-on')?.textContent === 'D9');

      // the yoga tab is remembered over the live render, not over a reload
      await page.locator('[data-yoga-tab="varga"]').click();
      assert.equal(await page.locator('[data-yoga-pane="varga"]').evaluate((e) => e.classList.contains('is-active')), true);
      await renders(page, 1);
      assert.equal(await page.locator('[data-yoga-tab="varga"]').getAttribute('aria-selected'), 'true');
      assert.equal(await page.evaluate(() => window.__topics.length), 3, 'a tab switch opens no topic');
      await page.reload();
      await page.waitForSelector('#chart-host svg');
      assert.equal(await page.locator('[data-yoga-tab="natal"]').getAttribute('aria-selected'), 'true');

      assert.deepEqual(errors(), []);
    } finally {
      await context.close();
    }
  });

  it('keeps the divisional card element and its scroll over a render, and reaches the D60 at 1280 px', async () => {
    const { context, page, errors } = await open({ profiles: [RAVI], activeProfile: 'p-ravi' }, { width: 1280, height: 900 });
    try {
      const card = await page.locator('.vg-card').elementHandle();
      await page.locator('.vg-chip[data-vg-go="4"]').click();
      const left = await settledScroll(page);
      assert.ok(left > 0);
      await renders(page, 1);
      assert.equal(await page.evaluate((c) => c.isConnected && c === document.querySelector('.vg-card'), card), true);
      assert.equal(await page.locator('.vg-slider').evaluate((s) => s.scrollLeft), left);

      for (let i = 0; i < 20; i++) await page.locator('[data-vg-step="1"]').click();
      await settledScroll(page);
      assert.equal(await page.locator('.vg-chip.is-on').textContent(), 'D60');
      assert.equal(await page.locator('.vg-slide[data-vg-i="15"]').isVisible(), true);
      const [slide, slider] = await page.evaluate(() => [
        document.querySelector('.vg-slide[data-vg-i="15"]').getBoundingClientRect().right,
        document.querySelector('.vg-slider').getBoundingClientRect().right,
      ]);
      assert.ok(slide <= slider + 1, 'the D60 slide is in view');
      await screenshot(page, 'personal-1280-vargas');
      assert.deepEqual(errors(), []);
    } finally {
      await context.close();
    }
  });

  it('shows a hostile profile name as text and reads a profile without birth data in transit', async () => {
    const { context, page, errors } = await open({ profiles: [HOSTILE], activeProfile: 'p-x' }, { width: 400, height: 860 });
    try {
      assert.equal(await page.locator('#x').count(), 0);
      assert.equal(await page.locator('.who-name').textContent(), `<b id=x>&"'`);
      assert.equal(await page.locator('.who-tag').textContent(), 'no birth data');
      assert.equal(await page.locator('.who-count').textContent(), '1');
      for (const sel of [
        '[data-layer="natal"]',
        '[data-layer="both"]',
        '[data-scored="area:natal"]',
        '[data-scored="bala:natal"]',
        '[data-dasha-mode="life"]',
      ]) {
        assert.equal(await page.locator(sel).isDisabled(), true, sel);
      }
      assert.equal(await page.locator('[data-yoga-tab="transit"]').getAttribute('aria-selected'), 'true');
      assert.match(await page.locator('.vg-card .hint').textContent(), /need a birth date, time and place/);
      await page.locator('[data-send-ai]').click();
      assert.ok((await page.locator('#ai-text').inputValue()).includes(`<b id=x>&"'`));
      assert.equal(await page.locator('#x').count(), 0);
      await page.keyboard.press('Escape');
      await screenshot(page, 'personal-400-no-birth');
      assert.deepEqual(errors(), []);
    } finally {
      await context.close();
    }
  });

  it('draws the generic view without a profile, and both add buttons add one', async () => {
    for (const width of [400, 1080]) {
      const { context, page, errors } = await open({ profiles: [], activeProfile: null }, { width, height: 860 });
      try {
        assert.equal(await page.locator('.who-name').textContent(), 'No profile \u2014 add one');
        assert.equal(await page.locator('.who-count').textContent(), '0');
        assert.equal(await page.locator('#chart-host .ch-cell[data-house="1"]').getAttribute('data-sign'), '0');
        assert.equal(await page.locator('#pane-personal .fav').count(), 0);
        assert.equal(await page.locator('#pane-personal .chip.hs').count(), 0);
        assert.equal(await page.locator('[data-add-profile]').count(), 2);
        for (const i of [0, 1]) {
          await page.locator('[data-add-profile]').nth(i).click();
          await page.waitForSelector('.pf-dialog.is-open');
          // the bar names the profile as typed (the name field opens focused, its text selected)
          const sub = page.locator('.pf-dialog .modal-sub');
          assert.equal(await sub.textContent(), 'Profile 1');
          await page.keyboard.type('Meera');
          assert.equal(await sub.textContent(), 'Meera');
          await page.keyboard.press('Control+A');
          await page.keyboard.insertText(' \u200b ');
          assert.equal(await sub.textContent(), 'Profile 1', 'a blank name names the profile as opened');
          await page.keyboard.press('Escape');
          await page.waitForSelector('.pf-dialog.is-open', { state: 'detached' });
        }
        await screenshot(page, `personal-generic-${width}`);
        assert.deepEqual(errors(), []);
      } finally {
        await context.close();
      }
    }
  });

  it('at 1080 and 400 px: two columns side by side, one below 720 px', async () => {
    for (const [width, side] of [
      [1080, true],
      [400, false],
    ]) {
      const { context, page, errors } = await open({ profiles: [RAVI], activeProfile: 'p-ravi' }, { width, height: 900 });
      try {
        const [a, b] = await page
          .locator('#pane-personal .pe-cols > .pe-col')
          .evaluateAll((els) => els.map((e) => e.getBoundingClientRect().top));
        assert.equal(a === b, side);
        const overflow = await page.evaluate(
          () => document.getElementById('pane-personal').scrollWidth - document.getElementById('pane-personal').clientWidth,
        );
        assert.ok(overflow <= 0, `nothing sticks out sideways at ${width} px (${overflow})`);
        await screenshot(page, `personal-${width}`);
        assert.deepEqual(errors(), []);
      } finally {
        await context.close();
      }
    }
  });
});
