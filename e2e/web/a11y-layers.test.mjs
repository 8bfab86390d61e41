// The accessibility engine over every dialog, popup, drawer and the bar sheet
// of the built page, each open in turn, at 400 and 1080 px. The page beneath
// is scanned with its tab by the other accessibility tests; here only the layer.
import { it } from 'node:test';
import { useBrowser } from '../lib/suite.mjs';
import { axeFindings, openAt, showTab } from '../lib/axe.mjs';
import { RAVI_DELHI, withProfile } from '../lib/fixtures.mjs';

const web = useBrowser();

for (const width of [400, 1080]) {
  it(`no serious or critical finding in any dialog, popup, drawer or the sheet at ${width} px`, async () => {
    const { context, page } = await openAt(
      web.browser,
      web.server.url,
      width,
      { tab: 'personal', ...withProfile(RAVI_DELHI) },
      { clockAt: null },
    );
    const axe = axeFindings(page);
    const scan = (what, within) => axe.scan(`${what}, ${width} px`, within);
    try {
      await showTab(page, 'personal');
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

      await showTab(page, 'snapshot');
      await page.locator('#pane-snapshot [data-bar="1"]').click();
      await page.waitForSelector('.sh-root.is-open #sh-body > *');
      await scan('bar sheet', '.sh-root');
      await page.keyboard.press('Escape');
    } finally {
      await context.close();
    }
    axe.check();
  });
}
