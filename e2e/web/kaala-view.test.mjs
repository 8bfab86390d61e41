// The Kaala tab and its month calendar drawn into the real page's pane on the
// dev server, with a stand-in frame that records the callbacks and draws again
// as the frame does: mode buttons, segment captions and keys, month and day
// clicks, the toggle, the breakpoints, and no listener piling up over redraws.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { newContext, openWithoutScript, screenshot } from '../lib/browser.mjs';
import { useBrowser } from '../lib/suite.mjs';

const TZ = 'Asia/Kolkata';

const web = useBrowser({ server: false, dev: true });

/**
 * The page's own markup and stylesheet without the page script, so only the
 * view under test draws into the pane; `window.kaala` is the stand-in frame.
 */
async function openKaala(viewport, { now = '2026-03-10T06:30:00Z' } = {}) {
  const context = await newContext(web.browser, { viewport, timezoneId: TZ });
  const { page, errors } = await openWithoutScript(context, web.dev.url, 'kaala-view');
  await page.evaluate(async (nowText) => {
    const engine = await import('/src/engine/index.ts');
    const { renderKaala, renderCalendar } = await import('/src/tabs/kaala/index.ts');
    for (const el of document.querySelectorAll('.tab, .pane')) el.classList.remove('is-active');
    document.querySelector('[data-tab="kaala"]').classList.add('is-active');
    const pane = document.getElementById('pane-kaala');
    pane.classList.add('is-active');
    const place = { lat: 28.6139, lon: 77.209 };
    const now = new Date(nowText);
    const d = engine.dayTimes(now, place);
    const state = { dialMode: 'hora', calOpen: false, selected: new Date(2026, 2, 10, 12), calls: [], renders: 0 };
    const month = engine.calendarMonth(2026, 2, place);
    const render = () => {
      state.renders++;
      renderKaala(pane, {
        dayTimes: d,
        now,
        tz: 'Asia/Kolkata',
        live: true,
        limbs: engine.panchangAt(now, d.day.sunrise),
        dialMode: state.dialMode,
        onDialMode: (mode) => {
          state.calls.push(['dialMode', mode]);
          state.dialMode = mode;
          render();
        },
        onLearn: (kind, id) => state.calls.push(['learn', kind, id]),
      });
      renderCalendar(pane.querySelector('#cal-host'), {
        month,
        selected: state.selected,
        today: now,
        tz: 'Asia/Kolkata',
        open: state.calOpen,
        onPick: (text) => {
          state.calls.push(['pick', text]);
          state.selected = engine.parseIsoDate(text);
          render();
        },
        onMonth: (step) => state.calls.push(['month', step]),
        onToggle: () => {
          state.calls.push(['toggle']);
          state.calOpen = !state.calOpen;
          render();
        },
      });
    };
    window.kaala = { state, render };
    render();
  }, now);
  const calls = () => page.evaluate(() => window.kaala.state.calls.splice(0));
  // the dev server's reload socket is refused by the page's policy; that is not the view's
  const viewErrors = () => errors.filter((e) => !/WebSocket|ws:\/\//.test(e));
  return { context, page, errors: viewErrors, calls };
}

describe('Kaala view in the page', () => {
  it('at 1080 px: two columns, the grid always shown, no toggle; clicks call back once however often it redraws', async () => {
    const { context, page, errors, calls } = await openKaala({ width: 1080, height: 780 });
    try {
      await page.evaluate(() => {
        for (let i = 0; i < 5; i++) window.kaala.render();
      });
      assert.equal(await page.locator('.cal-grid-wrap').isVisible(), true);
      assert.equal(await page.locator('.cal-toggle').isVisible(), false);
      const [a, b] = await page.locator('#pane-kaala .cols > div').evaluateAll((els) => els.map((e) => e.getBoundingClientRect().top));
      assert.equal(a, b, 'the two columns sit side by side');
      assert.equal(await page.locator('.dial').evaluate((el) => Math.round(el.getBoundingClientRect().width)), 300);
      await screenshot(page, 'kaala-1080');

      await page.click('[data-month="1"]');
      await page.click('[data-month="-1"]');
      await page.click('[data-day="2026-03-14"]');
      assert.deepEqual(await calls(), [
        ['month', 1],
        ['month', -1],
        ['pick', '2026-03-14'],
      ]);
      assert.match(await page.locator('.cal-day.is-sel').getAttribute('data-day'), /2026-03-14/);
      assert.equal(await page.locator('.cal-detail').count(), 1);

      await page.click('[data-dial="kaal"]');
      assert.deepEqual(await calls(), [['dialMode', 'kaal']]);
      assert.equal(await page.locator('.seg-btn.is-on').textContent(), 'Kaal');
      assert.equal(await page.locator('.dial-card .card-h .lbl').first().textContent(), 'Kaal windows across the daylight');
      assert.deepEqual(errors(), []);
    } finally {
      await context.close();
    }
  });

  it('at 400 px: the grid opens and closes with its toggle', async () => {
    const { context, page, errors, calls } = await openKaala({ width: 400, height: 640 });
    try {
      assert.equal(await page.locator('.cal-grid-wrap').isVisible(), false);
      assert.equal(await page.locator('.cal-toggle').textContent(), '▾');
      await screenshot(page, 'kaala-400');
      await page.click('.cal-toggle');
      assert.deepEqual(await calls(), [['toggle']]);
      assert.equal(await page.locator('.cal-grid-wrap').isVisible(), true);
      assert.equal(await page.locator('.cal-toggle').textContent(), '▴');
      assert.equal(await page.locator('.cal-blank').count(), 6); // 1 March 2026 is a Sunday
      await screenshot(page, 'kaala-400-open');
      assert.deepEqual(errors(), []);
    } finally {
      await context.close();
    }
  });

  it('segments: a label and tooltip each, a caption while pointed at or focused, and Enter or Space opens the topic', async () => {
    const { context, page, calls } = await openKaala({ width: 1080, height: 780 });
    try {
      const caption = await page.locator('.hn-sub').textContent();
      assert.match(caption, /^\d\d:\d\d–\d\d:\d\d · hora \d+ of 24$/);
      const seg = page.locator('.dial-seg').nth(3);
      const label = await seg.getAttribute('aria-label');
      assert.match(label, /^\S+ · hora · \d\d:\d\d–\d\d:\d\d$/);
      assert.equal(await seg.evaluate((el) => el.querySelector('title').textContent), label.replace(' · hora · ', ' · hora\n'));

      await seg.hover();
      assert.equal(await page.locator('.hn-sub').textContent(), label);
      assert.equal(await seg.evaluate((el) => el.classList.contains('is-hovered')), true);
      await page.mouse.move(5, 5);
      assert.equal(await page.locator('.hn-sub').textContent(), caption);
      assert.equal(await seg.evaluate((el) => el.classList.contains('is-hovered')), false);

      await seg.focus();
      assert.equal(await page.locator('.hn-sub').textContent(), label);
      await page.keyboard.press('Enter');
      const scrollTop = () => page.evaluate(() => document.getElementById('pane-kaala').scrollTop);
      // focusing may scroll the pane smoothly; measure once a drawn frame no longer moves it
      const before = await page.evaluate(
        () =>
          new Promise((done) => {
            const pane = document.getElementById('pane-kaala');
            const frame = (last) => requestAnimationFrame(() => (pane.scrollTop === last ? done(last) : frame(pane.scrollTop)));
            frame(NaN);
          }),
      );
      await page.keyboard.press('Space');
      const lord = await seg.evaluate((el) => JSON.parse(el.dataset.seg).topic.split(':')[1]);
      assert.deepEqual(await calls(), [
        ['learn', 'hora', lord],
        ['learn', 'hora', lord],
      ]);
      assert.equal(await scrollTop(), before, 'Space did not scroll');
      // a redraw (the frame's 30-second one, or after a pick) keeps the keyboard where it was
      await page.evaluate(() => window.kaala.render());
      assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), label);
      await page.locator('[data-day="2026-03-12"]').focus();
      await page.keyboard.press('Enter');
      assert.deepEqual(await calls(), [['pick', '2026-03-12']]);
      assert.equal(await page.evaluate(() => document.activeElement.dataset.day), '2026-03-12');
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement.dataset.day), '2026-03-13');

      // the kaal base segment is not a button; in kaal mode every segment opens its window's topic
      await page.click('[data-dial="kaal"]');
      await calls();
      assert.equal(await page.locator('.dial-seg').count(), 4);
      await page.locator('.dial-seg').first().click({ force: true });
      assert.equal((await calls())[0][0], 'learn');
    } finally {
      await context.close();
    }
  });
});
