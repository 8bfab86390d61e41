// The Combine tab on the built page: the downloaded reading's first lines and
// widths, the clipboard read back after Copy, controls that keep their focus
// and their siblings, and screenshots at the panel's and the window's widths.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { openPage, screenshot, startDevServer, storedText } from '../lib/browser.mjs';
import { useBrowser } from '../lib/suite.mjs';
import { ASHA, SETTINGS, settingsSeed, withProfile } from '../lib/fixtures.mjs';

const AT = new Date('2026-12-14T06:30:00Z');
const onCombine = (extra = {}) => settingsSeed({ tab: 'combine', ...extra });
const withAsha = (extra = {}) => onCombine({ ...withProfile(ASHA), ...extra });

const web = useBrowser();

const storedCombine = async (page) => JSON.parse(await storedText(page, SETTINGS)).combine;

/** Every line at most 78 characters, unless it is one word longer than that. */
function assertWidths(text) {
  for (const line of text.split('\n')) {
    if (line.length <= 78) continue;
    assert.equal(line.trim().split(/\s+/).length <= 2 && !line.trim().slice(2).includes(' '), true, `too long: ${line}`);
  }
}

describe('the Combine tab', () => {
  it('downloads the default reading with its title, rule, headline and lagna line, wrapped at 78', async () => {
    const { context, page, errors } = await openPage(web.browser, web.server.url, { clockAt: AT, storage: withAsha() });
    assert.equal(await page.textContent('#pane-combine .cb-head'), 'Surya and Shani in the same rashi in the 10th house in Hasta');
    // The page's time moves only when the test says: "downloaded" lasts 2.7 s of it, which a loaded machine can take.
    await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#pane-combine [data-download]')]);
    assert.equal(download.suggestedFilename(), 'korvan-surya-and-shani-in-the-same-rashi-in-the-10t.txt');
    const text = await readFile(await download.path(), 'utf8');
    const lines = text.split('\n');
    assert.deepEqual(lines.slice(0, 4), [
      'KORVAN · combination reading',
      '─'.repeat(60),
      'Surya and Shani in the same rashi in the 10th house in Hasta',
      'Read for Mesha lagna · 14 Dec 2026',
    ]);
    assert.equal(lines[5], 'EFFECTS');
    assert.ok(!text.includes('**'));
    assertWidths(text);
    assert.equal(await page.textContent('#cb-said'), 'downloaded');
    await page.clock.runFor(2700);
    assert.equal(await page.textContent('#cb-said'), 'composed, not generated');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('shows, reads and exports a stored degrees apart alike: 45 as 30, a negative one as not set', async () => {
    for (const [apart, field, tag] of [
      [45, '30', '30° apart'],
      [-4, '', null],
    ]) {
      const combine = { grahas: ['sun', 'saturn'], relation: 'conjunct', house: 10, nakshatra: 12, apart };
      const { context, page, errors } = await openPage(web.browser, web.server.url, { clockAt: AT, storage: withAsha({ combine }) });
      assert.equal(await page.inputValue('#cb-apart'), field);
      const tags = await page.locator('#pane-combine .cb-tags > *').allTextContents();
      assert.equal(tags.find((t) => t.endsWith('° apart')) ?? null, tag);
      const [download] = await Promise.all([page.waitForEvent('download'), page.click('#pane-combine [data-download]')]);
      const text = await readFile(await download.path(), 'utf8');
      assert.equal(/(\d+)° apart/.exec(text)?.[0] ?? null, tag);
      assert.deepEqual(errors, []);
      await context.close();
    }
  });

  it('copies the same text to the clipboard', async () => {
    const { context, page } = await openPage(web.browser, web.server.url, { clockAt: AT, storage: onCombine() });
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: web.server.url });
    assert.equal(await page.textContent('#pane-combine .card-h .lbl:nth-child(2)'), 'no lagna set');
    await page.click('#pane-combine [data-copy]');
    assert.equal(await page.textContent('#cb-said'), 'copied');
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    const lines = copied.split('\n');
    assert.equal(lines[3], 'No lagna set · 14 Dec 2026');
    assert.match(copied, /No lagna is set, so the house is read in the abstract/);
    assert.equal(lines.at(-1), 'Composed from the classical repository, not generated.');
    assertWidths(copied);
    await context.close();
  });

  it('keeps the other graha conditions when one is changed, and the focus on the changed control', async () => {
    const { context, page } = await openPage(web.browser, web.server.url, {
      clockAt: AT,
      storage: withAsha({
        combine: {
          grahas: ['sun', 'saturn'],
          relation: 'conjunct',
          house: 10,
          nakshatra: 12,
          kind: 'transit',
          dasha: {},
          cond: { sun: { retro: true, dignity: 'own', note: 'kept' } },
          apart: null,
        },
      }),
    });
    await page.focus('[data-dignity="saturn"]');
    await page.selectOption('[data-dignity="saturn"]', 'exalted');
    assert.deepEqual((await storedCombine(page)).cond, {
      sun: { retro: true, dignity: 'own', note: 'kept' },
      saturn: { dignity: 'exalted' },
    });
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('data-dignity')), 'saturn');
    await page.click('[data-retro="saturn"][data-val="1"]');
    assert.deepEqual((await storedCombine(page)).cond.saturn, { dignity: 'exalted', retro: true });
    assert.match(await page.textContent('#pane-combine .cb-tags'), /Shani · exalted.*Surya · vakri.*Shani · vakri/s);
    await context.close();
  });

  it('keeps a number being typed across the live redraw', async () => {
    const { context, page } = await openPage(web.browser, web.server.url, { clockAt: AT, storage: onCombine() });
    const field = page.locator('#cb-apart');
    await field.click();
    await field.pressSequentially('2.5');
    await page.clock.runFor(31_000);
    assert.equal(await page.inputValue('#cb-apart'), '2.5');
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'cb-apart');
    await page.keyboard.press('Enter');
    assert.equal((await storedCombine(page)).apart, 2.5);
    assert.match(await page.textContent('#pane-combine .cb-fx'), /2\.5° apart — one fused influence/);
    await context.close();
  });

  it('fills the dasha from a chart, keeps the chart when a level is set by hand, and hides the block for a birth reading', async () => {
    const born = {
      ...ASHA,
      id: 'p-born',
      name: 'Ravi',
      lagnaSign: 0,
      birth: { date: '1990-05-17', time: '06:30', lat: 17.385, lon: 78.4867, offsetMinutes: 330, tz: 'Asia/Kolkata', place: 'Hyderabad' },
    };
    const dhanu = { ...ASHA, id: 'p-dhanu', name: 'Mira', lagnaSign: 8 };
    const { context, page, errors } = await openPage(web.browser, web.server.url, {
      clockAt: AT,
      timezoneId: 'Asia/Kolkata',
      storage: onCombine({ profiles: [dhanu, born] }),
    });
    // Dhanu puts the 10th in Kanya, which holds Hasta: the nakshatra stays; no birth, so no lords
    await page.selectOption('#cb-profile', 'p-dhanu');
    assert.deepEqual(await storedCombine(page).then((c) => [c.profileId, c.nakshatra, c.dashaFrom, c.dasha]), ['p-dhanu', 12, null, {}]);
    assert.match(await page.textContent('#pane-combine'), /That chart has no birth date, time and place/);
    // Mesha puts the 10th in Makara, which does not: the nakshatra is cleared
    await page.selectOption('#cb-profile', 'p-born');
    let c = await storedCombine(page);
    assert.equal(c.nakshatra, null);
    assert.equal(c.dashaFrom, 'Ravi · 14 Dec 2026');
    assert.deepEqual(Object.keys(c.dasha), ['maha', 'antar', 'pratyantar']);
    assert.equal(await page.inputValue('#cb-d-maha'), c.dasha.maha);
    assert.equal(await page.textContent('#pane-combine .cb-from'), 'Dasha filled from Ravi · 14 Dec 2026');
    assert.match(await page.textContent('#pane-combine .cb-more summary'), /^Running dasha — /);
    await page.selectOption('#cb-d-antar', 'ketu');
    c = await storedCombine(page);
    assert.deepEqual([c.profileId, c.dashaFrom, c.dasha.antar], ['p-born', null, 'ketu']);
    assert.equal(await page.locator('#pane-combine .cb-from').count(), 0);
    await page.click('[data-kind="birth"]');
    assert.equal(await page.locator('#cb-d-maha').count(), 0);
    assert.equal(await page.locator('#pane-combine .cb-more').count(), 0);
    await page.click('[data-kind="transit"]');
    assert.equal(await page.inputValue('#cb-d-antar'), 'ketu');
    // a preset never clears its nakshatra; Clear keeps the kind
    await page.click('[data-preset="1"]');
    c = await storedCombine(page);
    assert.deepEqual([c.grahas, c.relation, c.house, c.nakshatra, c.profileId], [['moon', 'jupiter'], 'aspect', 5, 7, 'p-born']);
    await page.click('[data-clear]');
    c = await storedCombine(page);
    assert.deepEqual(c, {
      grahas: [],
      relation: 'conjunct',
      house: null,
      nakshatra: null,
      kind: 'transit',
      dasha: {},
      profileId: null,
      dashaFrom: null,
      cond: {},
      apart: null,
    });
    assert.equal(await page.textContent('#pane-combine .cb-head'), 'Choose at least one graha.');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('cuts a long unbroken chart name in "Dasha filled from", keeping it whole as the title, at 1080 and 320 px', async () => {
    const name = 'Q'.repeat(200);
    const long = { ...ASHA, id: 'p-long', name };
    const whole = `Dasha filled from ${name} · 14 Dec 2026`;
    for (const width of [1080, 320]) {
      const combine = {
        grahas: ['sun', 'saturn'],
        house: 10,
        kind: 'transit',
        profileId: 'p-long',
        dashaFrom: `${name} · 14 Dec 2026`,
        dasha: { maha: 'mercury' },
      };
      const { context, page, errors } = await openPage(web.browser, web.server.url, {
        clockAt: AT,
        viewport: { width, height: 900 },
        storage: onCombine({ profiles: [long], activeProfile: long.id, combine }),
      });
      const from = page.locator('#pane-combine .cb-from');
      const fit = await from.evaluate((el) => {
        const card = el.closest('.card').getBoundingClientRect();
        const name = el.querySelector('.cb-from-name').getBoundingClientRect();
        return {
          overflow: el.scrollWidth - el.clientWidth,
          past: Math.max(name.right - card.right, 0),
          pageOverflow: document.documentElement.scrollWidth - innerWidth,
        };
      });
      assert.deepEqual(fit, { overflow: 0, past: 0, pageOverflow: 0 }, `${width} px: the line stays in its card`);
      assert.equal(await from.getAttribute('title'), whole);
      assert.equal(await from.textContent(), whole, 'the whole name is read out');
      await from.scrollIntoViewIfNeeded();
      await screenshot(page, `combine-long-name-${width}`);
      assert.deepEqual(errors, []);
      await context.close();
    }
  });

  for (const width of [400, 1080]) {
    it(`looks right at ${width} px`, async () => {
      const { context, page } = await openPage(web.browser, web.server.url, {
        clockAt: AT,
        viewport: { width, height: 1400 },
        storage: withAsha({
          combine: {
            grahas: ['sun', 'saturn', 'mercury'],
            relation: 'conjunct',
            house: 10,
            nakshatra: 12,
            kind: 'transit',
            dasha: { maha: 'mercury', antar: 'venus' },
            cond: {},
            apart: 9,
          },
        }),
      });
      const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
      assert.equal(overflow, 0, 'nothing runs off the side');
      await screenshot(page, `combine-${width}`);
      await context.close();
    });
  }
});

describe('the Send to AI modal', () => {
  let dev;
  before(async () => {
    dev = await startDevServer();
  });
  after(async () => {
    await dev?.close();
  });

  it('shows the text with its count, copies the edited text, and closes on Escape and outside clicks', async () => {
    const { context, page, errors } = await openPage(web.browser, dev.url);
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: dev.url.replace(/\/$/, '') });
    const text = `# Vedic (sidereal) chart context\n\n${'word '.repeat(2468)}\nMy question: `;
    await page.evaluate(async (t) => (await import('/src/tabs/personal/aiModal.ts')).openAiModal(t), text);
    assert.equal(
      await page.textContent('#ai-count'),
      `${text.length.toLocaleString('en-GB')} characters · about ${Math.round(text.length / 4).toLocaleString('en-GB')} tokens`,
    );
    assert.equal(await page.getAttribute('.modal-card', 'aria-label'), 'Chart context for a language model');
    assert.deepEqual(
      await page.evaluate(() => [document.activeElement?.id, document.activeElement.selectionStart, document.activeElement.scrollTop]),
      ['ai-text', text.length, 0],
    );
    await page.keyboard.type('what now?');
    await page.click('[data-ai-copy]');
    await page.waitForFunction(() => document.querySelector('[data-ai-copy]').textContent === 'Copied', null, { timeout: 30_000 });
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), `${text}what now?`);
    await page.waitForFunction(() => document.querySelector('[data-ai-copy]').textContent === 'Copy', null, { timeout: 30_000 });
    await screenshot(page, 'ai-modal-1080');
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('.modal.is-open').count(), 0);
    await page.evaluate(async () => (await import('/src/tabs/personal/aiModal.ts')).openAiModal('again'));
    assert.equal(await page.locator('.modal').count(), 1, 'the modal is built once');
    await page.mouse.click(5, 5);
    assert.equal(await page.locator('.modal.is-open').count(), 0);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
