// What the user types and reads on the main page: a place name written right
// to left in the status bar, typed numbers read whole or refused, an emptied
// profile name given back, and coordinates typed by hand in Settings kept
// through the redraws around them.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';

import { storedText } from '../lib/browser.mjs';
import { openTab, useBrowser } from '../lib/suite.mjs';
import { ASHA_TENALI as ASHA, MORNING, SETTINGS } from '../lib/fixtures.mjs';

const web = useBrowser({ server: false, dev: true });
const MECCA = { name: 'مكة المكرمة', lat: 21.4225, lon: 39.8262, tz: 'Asia/Riyadh' };

async function open(tab, settings = {}) {
  const opened = await openTab(web.browser, web.dev.url, {
    tab,
    settings: { profiles: [ASHA], activeProfile: ASHA.id, ...settings },
    clockAt: MORNING,
  });
  await opened.page.waitForSelector(tab === 'settings' ? '#set-bdate' : '#st-place');
  // the dev server's reload socket is refused by the page's policy; that is not the page's
  const errors = () => opened.errors.filter((e) => !/WebSocket|ws:\/\//.test(e));
  return { ...opened, errors };
}

const stored = async (page) => JSON.parse(await storedText(page, SETTINGS));
const openHand = (page, within) => page.click(`${within} details.adv summary`);

/** Selects a field's text by a click and the keyboard, as a user about to replace it. */
async function retype(page, selector, text) {
  await page.click(selector);
  await page.keyboard.press('Control+A');
  if (text) await page.keyboard.type(text);
  else await page.keyboard.press('Backspace');
}

describe('the status bar place', () => {
  it('isolates a right-to-left name and lays the coordinates out left to right', async () => {
    const { context, page, errors } = await open('personal', { place: MECCA });
    try {
      const coords = '21.42°N 39.83°E';
      await page.waitForFunction((c) => document.querySelector('#st-place').textContent.endsWith(c), coords);
      // Where each character is drawn, whatever elements hold the text.
      const laid = await page.evaluate(() => {
        const host = document.querySelector('#st-place');
        const walk = document.createTreeWalker(host, NodeFilter.SHOW_TEXT);
        const out = [];
        for (let n = walk.nextNode(); n; n = walk.nextNode()) {
          for (let i = 0; i < n.data.length; i++) {
            const r = document.createRange();
            r.setStart(n, i);
            r.setEnd(n, i + 1);
            const box = r.getBoundingClientRect();
            out.push({ ch: n.data[i], x: box.left + box.width / 2 });
          }
        }
        return out;
      });
      const text = laid.map((c) => c.ch).join('');
      const at = text.indexOf(coords);
      assert.ok(at > 0, text);
      const xs = laid.slice(at, at + coords.length).map((c) => c.x);
      assert.deepEqual(
        xs.map((x, i) => i === 0 || x > xs[i - 1]),
        xs.map(() => true),
        `the coordinates read left to right: ${laid.map((c) => `${c.ch}@${Math.round(c.x)}`).join(' ')}`,
      );
      const name = laid.slice(0, MECCA.name.length);
      assert.equal(name.map((c) => c.ch).join(''), MECCA.name);
      assert.ok(
        name.every((c) => c.x < xs[0]),
        'the name stands before the coordinates',
      );
      // and within itself the name runs right to left
      assert.ok(name[0].x > name[name.length - 1].x, 'the name keeps its own direction');
      assert.deepEqual(errors(), []);
    } finally {
      await context.close();
    }
  });
});

describe('typed numbers', () => {
  // Each row types into a field and leaves it; `stored` reads what the record then holds.
  const ROWS = [
    { name: 'an offset with an exponent is the number it spells', field: '#set-boff', text: '1e2', stored: 100, message: null },
    {
      name: 'an offset past the range is refused, never cut at its letter',
      field: '#set-boff',
      text: '1e3',
      stored: ASHA.birth.offsetMinutes,
      message: 'UTC offset at birth 1000 is outside −720 to 840.',
    },
    {
      name: 'a birth latitude that is no number is refused, not cleared',
      field: '#set-blat',
      text: '1e',
      stored: ASHA.birth.lat,
      message: 'Birth latitude “1e” is not a number.',
    },
    {
      name: 'a birth longitude past the globe is refused',
      field: '#set-blon',
      text: '200',
      stored: ASHA.birth.lon,
      message: 'Birth longitude 200 is outside −180 to 180.',
    },
    { name: 'a birth latitude with a decimal comma is read as a decimal', field: '#set-blat', text: '64,15', stored: 64.15, message: null },
    {
      name: 'a birth longitude with a decimal comma past the globe is refused as typed',
      field: '#set-blon',
      text: '180,5',
      stored: ASHA.birth.lon,
      message: 'Birth longitude 180.5 is outside −180 to 180.',
    },
    {
      name: 'an offset with a comma is refused, never read as another number',
      field: '#set-boff',
      text: '-3,30',
      stored: ASHA.birth.offsetMinutes,
      message: 'UTC offset at birth “-3,30” is not a whole number.',
    },
  ];
  const key = { '#set-boff': 'offsetMinutes', '#set-blat': 'lat', '#set-blon': 'lon' };

  for (const row of ROWS) {
    it(`in the profile form: ${row.name}`, async () => {
      const { context, page, errors } = await open('settings');
      try {
        await openHand(page, '#pane-settings .pf-form');
        await retype(page, row.field, row.text);
        await page.keyboard.press('Tab');
        await page.waitForFunction(
          ([k, want, name]) => JSON.parse(localStorage.getItem(name)).profiles[0].birth[k] === want,
          [key[row.field], row.stored, SETTINGS],
        );
        const state = await page.locator('#set-save-state').innerText();
        if (row.message) {
          assert.equal(state, row.message);
          // the refused text stays to be mended, and the redraw of a save keeps the message
          await page.click('#psave');
          assert.equal(await page.locator('#set-save-state').innerText(), row.message);
        } else {
          assert.match(state, /^Saved/);
        }
        assert.equal((await stored(page)).profiles[0].birth[key[row.field]], row.stored);
        assert.deepEqual(errors(), []);
      } finally {
        await context.close();
      }
    });
  }

  it('in Settings: a coordinate that is no number leaves the place and says so', async () => {
    const { context, page, errors } = await open('settings');
    try {
      const before = (await stored(page)).place;
      await openHand(page, '#pane-settings .place-now ~');
      await retype(page, '#lat', '-');
      await page.keyboard.press('Tab');
      await page.locator('#coord-note').waitFor();
      assert.equal(await page.locator('#coord-note').innerText(), 'Latitude “-” is not a number. The place is unchanged.');
      assert.deepEqual((await stored(page)).place, before);
      // mended, the place is stored and the note goes
      await retype(page, '#lat', '1e1');
      await page.keyboard.press('Tab');
      await page.waitForFunction((name) => JSON.parse(localStorage.getItem(name)).place.lat === 10, SETTINGS);
      assert.equal(await page.locator('#coord-note').isHidden(), true);
      // an emptied coordinate is told the same way, and the place stays
      const mended = (await stored(page)).place;
      for (const [id, name] of [
        ['#lat', 'Latitude'],
        ['#lon', 'Longitude'],
      ]) {
        const value = await page.inputValue(id);
        await retype(page, id, '');
        await page.keyboard.press('Tab');
        await page.locator('#coord-note').waitFor();
        assert.equal(await page.locator('#coord-note').innerText(), `${name} is not a number. The place is unchanged.`);
        assert.deepEqual((await stored(page)).place, mended);
        await retype(page, id, value);
        await page.keyboard.press('Tab');
        await page.locator('#coord-note').waitFor({ state: 'hidden' });
      }
      assert.deepEqual(errors(), []);
    } finally {
      await context.close();
    }
  });
});

describe('coordinates typed in Settings', () => {
  it('read a decimal comma as the decimal mark, and a clamped one says what was stored', async () => {
    const { context, page, errors } = await open('settings');
    try {
      await openHand(page, '#pane-settings .place-now ~');
      const note = () => page.evaluate(() => ((n) => (n.hidden ? null : n.textContent))(document.getElementById('coord-note')));
      // Each: the latitude typed, the latitude stored, and the words beside the fields.
      for (const [typed, lat, words] of [
        ['64,15', 64.15, null],
        ['91', 90, 'Latitude 91 is outside −90 to 90, so 90 was stored.'],
        ['1e2', 90, 'Latitude 100 is outside −90 to 90, so 90 was stored.'],
        ['-64,5', -64.5, null],
        ['1,2,3', -64.5, 'Latitude “1,2,3” is not a number. The place is unchanged.'],
      ]) {
        await retype(page, '#lat', typed);
        await page.keyboard.press('Tab');
        await page.waitForFunction(([name, want]) => JSON.parse(localStorage.getItem(name)).place.lat === want, [SETTINGS, lat]);
        // the words outlast the redraw of the stored change and the next renders
        await page.clock.runFor(30_000);
        assert.equal(await note(), words, typed);
      }
      assert.deepEqual(errors(), []);
    } finally {
      await context.close();
    }
  });
});

describe('an emptied profile name', () => {
  // Each: the tab opened, how the form is reached, and its name field.
  const FORMS = [
    ['the Settings tab', 'settings', async () => {}, '#set-pname'],
    ['the edit dialog', 'personal', (page) => page.click('[data-edit-profile]'), '#dlg-pname'],
  ];
  for (const [name, tab, reach, field] of FORMS) {
    it(`keeps the stored name and shows it again in ${name}`, async () => {
      const { context, page, errors } = await open(tab);
      try {
        await reach(page);
        await retype(page, field, '');
        await page.keyboard.insertText(' \u200b ');
        await page.keyboard.press('Tab');
        await page.waitForFunction((f) => document.querySelector(f)?.value === 'Asha Rao', field);
        assert.equal((await stored(page)).profiles[0].name, ASHA.name);
        assert.deepEqual(errors(), []);
      } finally {
        await context.close();
      }
    });
  }
});

describe('coordinates typed by hand', () => {
  // The redraw that follows the latitude's change, drawn as late as it can come:
  // after every key of the longitude, with the 30-second render among them.
  async function typeBoth(page, lat, lon) {
    await retype(page, '#lat', lat);
    await page.keyboard.press('Tab');
    await page.evaluate(async () => {
      const [{ settingsRecord }, { settingsMarkup }, { patch }] = await Promise.all([
        import('/src/main/settings.ts'),
        import('/src/tabs/settings/settingsMarkup.ts'),
        import('/src/dom/patch.ts'),
      ]);
      const settings = settingsRecord().current;
      // each draw differs elsewhere in the tab, so that the patch walks the fields
      let n = 0;
      window.lateRedraw = () =>
        patch(
          document.getElementById('pane-settings'),
          settingsMarkup({ settings, now: new Date(Date.now() + ++n * 86_400_000), desktop: false, autostart: n % 2 === 0 }),
        );
    });
    for (const ch of lon) {
      await page.keyboard.type(ch);
      await page.evaluate(() => window.lateRedraw());
    }
    await page.clock.runFor(30_000);
    const shown = await page.inputValue('#lon');
    await page.keyboard.press('Tab');
    return shown;
  }

  for (const busy of [false, true]) {
    it(`keep what was typed and store it, twenty times over${busy ? ' on a busy machine' : ''}`, async () => {
      const { context, page, errors } = await open('settings');
      try {
        if (busy) {
          const cdp = await context.newCDPSession(page);
          await cdp.send('Emulation.setCPUThrottlingRate', { rate: 6 });
        }
        await openHand(page, '#pane-settings .place-now ~');
        const lost = [];
        for (let run = 0; run < 20; run++) {
          // a sign and a point, which a number field's value cannot hold half typed
          const lat = `${(run % 2 ? -1 : 1) * (10 + run)}.25`;
          const lon = `-${60 + run}.5`;
          const shown = await typeBoth(page, lat, lon);
          await page.evaluate(async () => (await import('/src/storage/storage.ts')).writesSettled());
          const place = (await stored(page)).place;
          if (shown !== lon || place.lat !== Number(lat) || place.lon !== Number(lon)) {
            lost.push(`typed ${lat} ${lon}: field ${shown}, stored ${place.lat} ${place.lon}`);
          }
        }
        assert.deepEqual(lost, []);
        assert.equal(await page.locator('#lat').evaluate((el) => el.closest('details').open), true);
        assert.deepEqual(errors(), []);
      } finally {
        await context.close();
      }
    });
  }
});
