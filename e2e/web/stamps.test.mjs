// Changes ordered by the page's stamp clock on the built page: a setting
// changed back after the computer's clock ran hours ahead and was set right,
// and a profile whose stored time lies past any sane date (as a synced record
// may carry) renamed, and one stamp at the clock's ceiling, stored in the
// clock or on the profile, that no later rename may tie with.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { newContext, newPage, storedText } from '../lib/browser.mjs';
import { useBrowser, openTab } from '../lib/suite.mjs';
import { SETTINGS, settingsSeed } from '../lib/fixtures.mjs';

const ZONE = { timezoneId: 'Asia/Kolkata' };
const HOUR = 3_600_000;

const web = useBrowser();

const stored = async (page) => JSON.parse(await storedText(page, SETTINGS));
const horaChip = (page) => page.locator('#hud-live .is-hora .hl-span').textContent();

describe('a setting changed after the clock was set back', () => {
  it('is stored and drawn, in the same page and after a reload', async () => {
    // A December night in Hyderabad is 13 hours long: equal and unequal horas differ.
    const RIGHT = new Date('2026-12-15T20:00:00Z');
    const context = await newContext(web.browser, {
      ...ZONE,
      clockAt: RIGHT,
      storage: settingsSeed({ tab: 'settings', horaMode: 'equal' }),
    });
    const { page, errors } = await newPage(context, web.server.url);
    const equalChip = await horaChip(page);
    await context.clock.setSystemTime(RIGHT.getTime() + 5 * HOUR);
    await page.selectOption('#hora-mode', 'unequal');
    assert.equal((await stored(page)).horaMode, 'unequal');
    await context.clock.setSystemTime(RIGHT);
    await page.selectOption('#hora-mode', 'equal');
    assert.equal((await stored(page)).horaMode, 'equal', 'the later choice is stored');
    assert.equal(await horaChip(page), equalChip, 'the horas are equal again');
    // A new page, with no memory of the stamps it gave: the stored ones order the next change.
    await page.reload();
    await page.selectOption('#hora-mode', 'unequal');
    assert.equal((await stored(page)).horaMode, 'unequal');
    await page.reload();
    assert.equal(await page.inputValue('#hora-mode'), 'unequal');
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('a profile stored with a time past any sane date', () => {
  for (const far of [1e16, 1e308]) {
    it(`stamped ${far}, is renamed and the name stored`, async () => {
      const profile = { id: 'p-far', name: 'Far', lagnaSign: 1, moonSign: 2, updatedAt: far };
      const { context, page, errors } = await openTab(web.browser, web.server.url, {
        ...ZONE,
        tab: 'settings',
        settings: { profiles: [profile], activeProfile: profile.id },
      });
      await page.fill('#set-pname', 'Near');
      await page.click('#psave');
      const [kept] = (await stored(page)).profiles;
      assert.equal(kept.name, 'Near');
      assert.ok(Number.isSafeInteger(kept.updatedAt), `stamped ${kept.updatedAt}, an exact integer`);
      await page.reload();
      assert.equal(await page.inputValue('#set-pname'), 'Near');
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});

describe('a stamp at the ceiling of the stamp clock', () => {
  // 2200-01-01 plus 2^31 ms: the clock can never stamp past it.
  const CEILING = Date.UTC(2200, 0, 1) + 2 ** 31;
  for (const where of ['clock', 'profile']) {
    it(`in the stored ${where}, never stops a later rename: Zed, Kim, Abe reads Abe after a reload`, async () => {
      const profile = { id: 'p-zed', name: 'Zed', lagnaSign: 1, moonSign: 2, updatedAt: where === 'profile' ? CEILING : 1_000 };
      const { context, page, errors } = await openTab(web.browser, web.server.url, {
        ...ZONE,
        tab: 'settings',
        settings: { profiles: [profile], activeProfile: profile.id },
        storage: where === 'clock' ? { 'korvan.clock': String(CEILING) } : {},
      });
      for (const name of ['Kim', 'Abe']) {
        await page.fill('#set-pname', name);
        await page.click('#psave');
        assert.equal((await stored(page)).profiles[0].name, name);
        await page.reload();
        assert.equal(await page.inputValue('#set-pname'), name);
      }
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});
