// Renders keep what the user is working in. Every focusable control found in
// each tab (and in the profile dialog, the picker, the learn drawer and the
// bar sheet) at 400 and 1080 px is focused, typed into or opened, and then the
// 30-second live render and a redraw of the same day (the page hidden and
// shown again) run: the very same element keeps the focus, its value, its
// open state and the scroll of everything scrolled. Controls of one kind (tag,
// type, class and data names) are sampled, two of each. Also: coordinates
// typed by hand one after the other both apply, and a day step there and
// back on the Kaala and Snapshot tabs keeps the controls as well.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { storedText } from '../lib/browser.mjs';
import { openTab, useBrowser } from '../lib/suite.mjs';
import { MORNING, RAVI_HYDERABAD as RAVI, SETTINGS, withProfile } from '../lib/fixtures.mjs';

const TABS = ['snapshot', 'personal', 'kaala', 'journal', 'combine', 'settings'];
const WIDTHS = [400, 1080];

const web = useBrowser();

async function open(width, extra) {
  const opened = await openTab(web.browser, web.server.url, {
    tab: 'snapshot',
    settings: { ...withProfile(RAVI), ...extra },
    clockAt: MORNING,
    viewport: { width, height: 820 },
  });
  await opened.page.evaluate(installWalker);
  return opened;
}

// In the page: the walker's helpers, kept on window between steps.
function installWalker() {
  const PER_KIND = 2;
  const FOCUSABLE = 'button, input, select, textarea, summary, a[href], [tabindex]:not([tabindex="-1"])';
  const visible = (el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden';
  const kind = (el) =>
    [
      el.localName,
      el.getAttribute('type') ?? '',
      el.getAttribute('class') ?? '',
      ...el.getAttributeNames().filter((a) => a.startsWith('data-')),
    ]
      .sort()
      .join(' ');
  const isText = (el) =>
    (el instanceof HTMLTextAreaElement || (el instanceof HTMLInputElement && /^(text|number|search|)$/.test(el.type))) &&
    !el.readOnly &&
    !el.disabled;
  const scrollers = () =>
    [document.scrollingElement, ...document.querySelectorAll('*')].filter(
      (el) => el && el.scrollHeight > el.clientHeight + 4 && /(auto|scroll)/.test(getComputedStyle(el).overflowY),
    );
  window.__walk = {
    controls: [],
    /** Finds the sampled controls inside root; answers how many. */
    collect(rootSel) {
      const root = document.querySelector(rootSel);
      const seen = new Map();
      this.controls = [];
      for (const el of root ? root.querySelectorAll(FOCUSABLE) : []) {
        if (el.disabled || !visible(el)) continue;
        const k = kind(el);
        const n = seen.get(k) ?? 0;
        if (n >= PER_KIND) continue;
        seen.set(k, n + 1);
        this.controls.push(el);
      }
      return this.controls.length;
    },
    /** Focuses control i; answers what it is, or null when a render took it away. */
    focus(i) {
      const el = this.controls[i];
      if (!el?.isConnected || !visible(el) || el.disabled) return null;
      el.focus();
      if (document.activeElement !== el) return null;
      this.original = 'value' in el ? el.value : null;
      return { text: isText(el), summary: el.localName === 'summary', name: el.outerHTML.slice(0, 120) };
    },
    /** Notes the state that a render must keep. */
    note(i) {
      const el = this.controls[i];
      for (const s of scrollers()) if (s.scrollTop === 0 && s.scrollHeight - s.clientHeight > 40) s.scrollTop = 23;
      const popup = el.id ? document.querySelector(`.dp[data-dp-for="${CSS.escape(el.id)}"]`) : null;
      this.before = {
        value: 'value' in el ? el.value : null,
        open: [...document.querySelectorAll('details')].map((d) => d.open),
        scroll: scrollers().map((s) => [s, s.scrollTop]),
        popup: popup ? !popup.hidden : null,
      };
    },
    /** What the render lost, or "" when it kept everything. */
    check(i) {
      const el = this.controls[i];
      const b = this.before;
      const lost = [];
      if (document.activeElement !== el) lost.push(`focus went to ${document.activeElement?.outerHTML.slice(0, 80)}`);
      if (!el.isConnected) lost.push('the element was replaced');
      if (b.value !== null && el.value !== b.value) lost.push(`value ${JSON.stringify(b.value)} became ${JSON.stringify(el.value)}`);
      const open = [...document.querySelectorAll('details')].map((d) => d.open);
      if (open.join() !== b.open.join()) lost.push('a disclosure changed its open state');
      for (const [s, top] of b.scroll)
        if (s.isConnected && Math.abs(s.scrollTop - top) > 1)
          lost.push(`scroll of ${s.className || s.localName} ${top} became ${s.scrollTop}`);
      const popup = el.id ? document.querySelector(`.dp[data-dp-for="${CSS.escape(el.id)}"]`) : null;
      if (b.popup !== null && (popup ? !popup.hidden : null) !== b.popup) lost.push('the date popup closed');
      return lost.join('; ');
    },
    /** Puts back what was typed, so that leaving the field changes nothing. */
    undo(i) {
      const el = this.controls[i];
      if (this.original !== null && 'value' in el && el.value !== this.original) el.value = this.original;
      el.blur();
    },
  };
}

/** The 30-second live render, then a redraw of the same day: the page hidden and shown again. */
async function renders(page) {
  await page.clock.fastForward(30_000);
  await page.evaluate(() => {
    const set = (state) => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
      document.dispatchEvent(new Event('visibilitychange'));
    };
    set('hidden');
    set('visible');
  });
}

/**
 * A step to the next day and back, the focus left where it is: most of the
 * tab's values change twice while its structure stays.
 */
async function dayStep(page) {
  await page.evaluate(() => {
    document.getElementById('btn-next-day').click();
    document.getElementById('btn-prev-day').click();
  });
}

/** Walks the controls inside rootSel; answers the faults found. */
async function walk(page, rootSel, where, render = renders) {
  const n = await page.evaluate((sel) => window.__walk.collect(sel), rootSel);
  assert.ok(n > 0, `${where}: no controls found in ${rootSel}`);
  const faults = [];
  for (let i = 0; i < n; i++) {
    const info = await page.evaluate((k) => window.__walk.focus(k), i);
    if (!info) continue;
    if (info.text) await page.keyboard.type('7');
    if (info.summary) await page.keyboard.press('Enter');
    await page.evaluate((k) => window.__walk.note(k), i);
    await render(page);
    const lost = await page.evaluate((k) => window.__walk.check(k), i);
    if (lost) faults.push(`${where} ${info.name}: ${lost}`);
    await page.evaluate((k) => window.__walk.undo(k), i);
  }
  return faults;
}

async function switchTab(page, tab) {
  await page.evaluate((id) => {
    const btn = document.querySelector(`.tab[data-tab="${id}"]`);
    if (btn && btn.getClientRects().length) btn.click();
    else if (id === 'settings') document.getElementById('btn-setup')?.click();
    else if (id === 'combine') document.getElementById('btn-combine')?.click();
    else btn?.click();
  }, tab);
  await page.waitForSelector(`#pane-${tab}.is-active > *`);
}

describe('a render keeps every control as the user left it', () => {
  for (const width of WIDTHS) {
    it(`every tab at ${width} px`, async () => {
      const { context, page, errors } = await open(width);
      const faults = [];
      for (const tab of TABS) {
        await switchTab(page, tab);
        faults.push(...(await walk(page, `#pane-${tab}`, tab)));
      }
      assert.deepEqual(faults, []);
      assert.deepEqual(errors, []);
      await context.close();
    });

    it(`the profile dialog, the picker, the learn drawer and the bar sheet at ${width} px`, async (t) => {
      const { context, page, errors } = await open(width, { tab: 'personal' });
      const faults = [];
      await page.waitForSelector('#pane-personal [data-edit-profile]');
      await page.click('#pane-personal [data-edit-profile]');
      await page.waitForSelector('.pf-dialog');
      faults.push(...(await walk(page, '.pf-dialog', 'profile dialog')));
      await page.keyboard.press('Escape');
      await page.evaluate(() => document.querySelector('.pf-dialog [data-dlg-close]')?.click());

      // Under a fixed clock a click may open and close the picker at once (its
      // outside-click closer compares the event's time with the page's clock):
      // then it is reported, not walked.
      await page.clock.fastForward(600_000);
      for (let k = 0; k < 3 && !(await page.isVisible('.profile-drawer.is-open')); k++) {
        await page.click('#who-pick');
        await page.waitForSelector('.profile-drawer.is-open', { timeout: 3_000 }).catch(() => {});
      }
      if (await page.isVisible('.profile-drawer.is-open')) faults.push(...(await walk(page, '.profile-drawer.is-open', 'picker')));
      else t.diagnostic('the picker did not stay open under the fixed clock; not walked');
      await page.evaluate(() => document.querySelector('.profile-drawer [data-pf-close]')?.click());

      await page.evaluate(() => document.querySelector('#pane-personal [data-learn]')?.click());
      await page.waitForSelector('.learn-drawer', { state: 'visible' });
      faults.push(...(await walk(page, '.learn-drawer', 'learn drawer')));
      await page.evaluate(() => document.querySelector('.learn-drawer .lp-close')?.click());

      await switchTab(page, 'snapshot');
      await page.waitForSelector('#pane-snapshot [data-bar]');
      await page.evaluate(() => document.querySelector('#pane-snapshot [data-bar]')?.click());
      await page.waitForSelector('.sh-root', { state: 'visible' });
      faults.push(...(await walk(page, '.sh-root', 'bar sheet')));

      assert.deepEqual(faults, []);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  it('a day step and back keeps every control on the Kaala and Snapshot tabs', async () => {
    const { context, page, errors } = await open(1080);
    const faults = [];
    for (const tab of ['kaala', 'snapshot']) {
      await switchTab(page, tab);
      faults.push(...(await walk(page, `#pane-${tab}`, tab, dayStep)));
    }
    assert.deepEqual(faults, []);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('coordinates typed by hand one after the other both apply, and the section stays open', async () => {
    const { context, page, errors } = await open(1080, { tab: 'settings' });
    await page.waitForSelector('#pane-settings #lat', { state: 'attached' });
    await page.click('#pane-settings details.adv summary');
    await page.fill('#lat', '');
    await page.type('#lat', '12.5');
    await page.keyboard.press('Tab');
    const after = await page.evaluate(() => ({
      focus: document.activeElement?.id,
      open: document.querySelector('#lat').closest('details').open,
    }));
    assert.deepEqual(after, { focus: 'lon', open: true });
    // the longitude field is selected by the Tab: the typing replaces it
    await page.keyboard.type('77.25');
    await renders(page);
    await page.keyboard.press('Tab');
    const place = JSON.parse(await storedText(page, SETTINGS)).place;
    assert.equal(place.name, 'Custom');
    assert.equal(place.lat, 12.5);
    assert.equal(place.lon, 77.25);
    assert.equal(await page.evaluate(() => document.querySelector('#lat').closest('details').open), true);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
