// The accessibility engine over the built page at 400 and 1080 px: every tab
// with and without a profile, and every dialog, popup, drawer and the sheet
// open. No violation of impact serious or critical may remain.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { AxeBuilder } from '@axe-core/playwright';
import { launchBrowser, openPage, startServer } from '../lib/browser.mjs';

const KEY = 'korvan.settings.v1';
// Monday 9 March 2026, 10:40 in Kolkata
const NOW = new Date('2026-03-09T05:10:00Z');
const RAVI = {
  id: 'p-ravi',
  name: 'Ravi',
  lagnaSign: 4,
  moonSign: 9,
  updatedAt: 5,
  birth: { date: '1990-05-17', time: '06:45', lat: 28.6139, lon: 77.209, offsetMinutes: 330, tz: 'Asia/Kolkata', place: 'New Delhi' },
};
const TABS = ['snapshot', 'personal', 'kaala', 'journal', 'combine', 'settings'];
const WIDTHS = [400, 1080];

let server;
let browser;
before(async () => {
  [server, browser] = await Promise.all([startServer(), launchBrowser()]);
});
after(async () => {
  await browser?.close();
  await server?.close();
});

/** Serious and critical violations of the page as it is now, one line each: rule, impact, the first targets. */
async function violations(page, within) {
  // Transitions finish at once under reduced motion, so nothing is caught half faded in.
  const builder = new AxeBuilder({ page });
  if (within) builder.include(within);
  const { violations: found } = await builder.analyze();
  return found
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id} (${v.impact}): ${v.nodes.slice(0, 4).map((n) => `${n.target.join(' ')} ${n.failureSummary?.split('\n')[1]?.trim() ?? ''}`).join(' | ')}`);
}

async function open(width, settings, { clockAt = NOW } = {}) {
  const opened = await openPage(browser, server.url, {
    viewport: { width, height: 860 },
    timezoneId: 'Asia/Kolkata',
    ...(clockAt ? { clockAt } : {}),
    reducedMotion: true,
    storage: { [KEY]: JSON.stringify(settings) },
  });
  return opened;
}

/** Shows a tab and waits until its pane has been drawn. */
async function show(page, tab) {
  await page.evaluate((t) => {
    const button = t === 'combine' ? '#btn-combine' : t === 'settings' ? '#btn-setup' : `.tab[data-tab="${t}"]`;
    if (!document.getElementById(`pane-${t}`).classList.contains('is-active')) document.querySelector(button).click();
  }, tab);
  await page.waitForFunction((t) => document.querySelector(`#pane-${t}.is-active`)?.childElementCount > 0, tab, { timeout: 30_000 });
  if (tab === 'snapshot') await page.waitForFunction(() => !document.querySelector('#pane-snapshot .sn-busy'), null, { timeout: 30_000 });
}

/** Collects the violations of every state scanned, so one run names them all. */
function collector() {
  const found = [];
  return {
    add: (where, list) => found.push(...list.map((v) => `${where}: ${v}`)),
    check: () => assert.deepEqual(found, [], `\n  ${found.join('\n  ')}`),
  };
}

describe('accessibility engine', () => {
  for (const width of WIDTHS) {
    it(`every tab with and without a profile at ${width} px`, async () => {
      const found = collector();
      for (const profiles of [[RAVI], []]) {
        const { context, page } = await open(width, { tab: 'snapshot', profiles, activeProfile: profiles[0]?.id ?? null });
        try {
          for (const tab of TABS) {
            await show(page, tab);
            found.add(`${tab}, ${profiles.length} profile(s), ${width} px`, await violations(page));
          }
        } finally {
          await context.close();
        }
      }
      found.check();
    });

    it(`every dialog, popup, drawer and the sheet open at ${width} px`, async () => {
      // The real clock: the drawers' outside-click closers compare the page's clock with the click's time.
      const { context, page } = await open(width, { tab: 'personal', profiles: [RAVI], activeProfile: RAVI.id }, { clockAt: null });
      const found = collector();
      // The page beneath is scanned with its tab; here only the layer that is open.
      const scan = async (what, within) => found.add(`${what}, ${width} px`, await violations(page, within));
      try {
        await show(page, 'personal');
        await page.click('[data-edit-profile]');
        await page.waitForSelector('.pf-dialog.is-open');
        await scan('profile dialog', '.pf-dialog');
        await page.focus('#dlg-bdate');
        await page.keyboard.press('Enter');
        await page.waitForSelector('.dp[data-dp-for="dlg-bdate"].is-open');
        await scan('date popup over the profile dialog', '.dp.is-open');
        await page.keyboard.press('Escape');
        await page.keyboard.press('Escape');
        await page.waitForSelector('.pf-dialog', { state: 'detached' });

        await page.click('#who-pick');
        await page.waitForSelector('.profile-drawer.is-open');
        await scan('profile picker', '.profile-drawer');
        await page.keyboard.press('Escape');

        await page.click('[data-send-ai]');
        await page.waitForSelector('.modal.is-open #ai-text');
        await scan('Send to AI', '.modal:has(#ai-text)');
        await page.keyboard.press('Escape');

        await page.click('#btn-account');
        await page.waitForSelector('.acc-layer.is-open');
        await scan('account', '.acc-layer');
        await page.keyboard.press('Escape');

        await page.click('.hl-chip[data-learn]');
        await page.waitForSelector('.learn-drawer.is-open');
        await scan('learn drawer', '.learn-drawer');
        await page.keyboard.press('Escape');

        await page.click('#hud-date-input');
        await page.waitForSelector('.dp[data-dp-for="hud-date-input"].is-open');
        await scan('header date popup', '.dp.is-open');
        await page.keyboard.press('Escape');

        await show(page, 'snapshot');
        await page.locator('#pane-snapshot [data-bar="1"]').click();
        await page.waitForSelector('.sh-root.is-open #sh-body > *');
        await scan('bar sheet', '.sh-root');
        await page.keyboard.press('Escape');
      } finally {
        await context.close();
      }
      found.check();
    });
  }
});
