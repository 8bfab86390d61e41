// The Settings tab, the place search against a geocoder on 127.0.0.1, the
// profile editor and dialog, and the profile picker in a drawer and across
// three desktop pages joined by a test bridge.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { animationsDone, handled, newContext, openPage, screenshot, setValue, storedText } from '../lib/browser.mjs';
import { useBrowser } from '../lib/suite.mjs';
import { ASHA_TENALI as ASHA, SETTINGS, settingsSeed } from '../lib/fixtures.mjs';
import { startGeocoder } from '../lib/geocoder.mjs';

const KOLKATA = { timezoneId: 'Asia/Kolkata' };
const RAVI = { id: 'p-ravi', name: 'ravi', lagnaSign: 4, moonSign: 0, updatedAt: 1 };
const MEERA = {
  id: 'p-meera',
  name: 'Meera Devi Iyer',
  lagnaSign: 1,
  moonSign: 3,
  updatedAt: 1,
  birth: { date: '1985-11-20', time: '06:15', lat: 13.0827, lon: 80.2707, offsetMinutes: 330, tz: 'Asia/Kolkata', place: 'Chennai' },
};

let geo;

const web = useBrowser({
  server: false,
  dev: true,
  setUp: async () => {
    geo = await startGeocoder();
    // The page's hosts are fixed when the page is built: point the geocoder at ours first.
    process.env.KORVAN_HOSTS = geo.hostsFile;
  },
  tearDown: () => geo?.close(),
});

const seed = (record) => ({ storage: settingsSeed(record) });
const stored = async (page) => JSON.parse(await storedText(page, SETTINGS));
const requestsFor = (q) => geo.requests.filter((r) => new URL(r.path, 'http://x').searchParams.get('q')?.toLowerCase() === q.toLowerCase());

async function openSettings(record = { tab: 'settings' }, opts = {}) {
  const r = await openPage(web.browser, web.dev.url, { ...KOLKATA, ...seed(record), ...opts });
  await r.page.waitForSelector('#pane-settings .card');
  return r;
}

/** Types into an input as a user would and waits for the hit list to settle. */
async function typeInto(page, selector, text) {
  await page.fill(selector, '');
  await page.type(selector, text);
}

const footer = (page, hits) =>
  page.evaluate((h) => {
    const go = document.querySelector(`${h} [data-ps-go]`);
    return {
      label: go?.textContent ?? null,
      disabled: go?.disabled ?? null,
      note: document.querySelector(`${h} .ps-note`)?.textContent ?? null,
    };
  }, hits);

describe('Settings tab', () => {
  it('opens from #btn-setup and from its stored tab alike, with the button marked', async () => {
    const { context, page, errors } = await openPage(web.browser, web.dev.url, KOLKATA);
    await page.click('#btn-setup');
    const state = () =>
      page.evaluate(() => ({
        active: document.getElementById('pane-settings').classList.contains('is-active'),
        cards: document.querySelectorAll('#pane-settings .card').length,
        marked: document.getElementById('btn-setup').classList.contains('is-on'),
        install: Boolean(document.querySelector('#pane-settings #do-install, #pane-settings .card .lbl')),
        desktop: Boolean(document.getElementById('widget-tgl')),
      }));
    assert.deepEqual(await state(), { active: true, cards: 5, marked: true, install: true, desktop: false });
    assert.equal((await stored(page)).tab, 'settings');
    await page.reload();
    await page.waitForSelector('#pane-settings .card');
    assert.deepEqual(await state(), { active: true, cards: 5, marked: true, install: true, desktop: false });
    assert.match(await page.locator('#pane-settings').innerText(), /0 saved/i);
    await page.click('#btn-setup');
    assert.equal((await stored(page)).tab, 'personal');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('coordinates typed by hand are clamped to the globe; one coordinate alone changes nothing', async () => {
    const { context, page } = await openSettings();
    await page.click('#pane-settings details.adv summary');
    await setValue(page, '#lon', '');
    await setValue(page, '#lat', '12');
    assert.equal((await stored(page)).place.name, 'Hyderabad');
    await page.fill('#lat', '95');
    await page.fill('#lon', '-200');
    await setValue(page, '#tz', ' Europe/Paris ');
    assert.deepEqual((await stored(page)).place, { name: 'Custom', lat: 90, lon: -180, tz: 'Europe/Paris' });
    assert.match(await page.locator('.place-now').innerText(), /Custom[\s\S]*90\.00°N 180\.00°W · Europe\/Paris/);
    await context.close();
  });

  it('a typed zone the browser does not know gets a message in place and is not stored', async () => {
    const { context, page, errors } = await openSettings();
    await page.click('#pane-settings details.adv summary');
    const before = (await stored(page)).place;
    const note = () => page.evaluate(() => ((n) => (n.hidden ? null : n.textContent))(document.getElementById('tz-note')));
    for (const zone of ['Asia/Kolkatta', '<b>Asia</b>']) {
      await setValue(page, '#tz', zone);
      assert.equal(
        await note(),
        `“${zone}” is not a time zone this browser knows, so the place is unchanged. Type a zone name such as Asia/Kolkata or Europe/London.`,
      );
      assert.deepEqual((await stored(page)).place, before);
    }
    assert.equal(await page.locator('#tz-note b').count(), 0, 'markup shows as its characters');
    await setValue(page, '#tz', 'Asia/Kathmandu');
    assert.equal((await stored(page)).place.tz, 'Asia/Kathmandu');
    assert.equal(await note(), null);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('hora division is stored without redrawing the tab; delete is offered only with two profiles', async () => {
    // A December night in Hyderabad is 13 hours long: equal and unequal horas differ.
    const clockAt = new Date('2026-12-15T20:00:00Z');
    const { context, page } = await openSettings({ tab: 'settings', profiles: [ASHA], activeProfile: ASHA.id }, { clockAt });
    assert.equal(await page.locator('#pdel').isDisabled(), true);
    await page.focus('#hora-mode');
    await page.evaluate(() => (document.getElementById('hora-mode').dataset.drawn = 'before'));
    const chipsBefore = await page.locator('#hud-live .is-hora .hl-span').textContent();
    await page.selectOption('#hora-mode', 'unequal');
    assert.equal((await stored(page)).horaMode, 'unequal');
    assert.deepEqual(await page.evaluate(() => [document.activeElement?.id, document.activeElement?.dataset.drawn]), [
      'hora-mode',
      'before',
    ]);
    assert.notEqual(await page.locator('#hud-live .is-hora .hl-span').textContent(), chipsBefore, 'the header chips are re-timed at once');
    await context.close();

    const two = await openSettings({ tab: 'settings', profiles: [ASHA, RAVI], activeProfile: ASHA.id });
    await two.page.click('#pdel');
    const s = await stored(two.page);
    assert.deepEqual(
      s.profiles.map((p) => p.id),
      [RAVI.id],
    );
    assert.equal(s.activeProfile, RAVI.id);
    assert.deepEqual(
      s.tombstones.map((t) => t.id),
      [ASHA.id],
    );
    assert.equal(await two.page.inputValue('#set-pname'), 'ravi');
    assert.equal(await two.page.locator('#pdel').isDisabled(), true);
    await two.context.close();
  });
});

describe('place search', () => {
  it('built-in hits on every keystroke; the geocoder only on Enter, with the exact query, once per text', async () => {
    const { context, page, errors } = await openSettings();
    await typeInto(page, '#city', 't');
    assert.ok((await page.locator('#city-hits [data-ps-local]').count()) > 0, 'one character shows built-in matches');
    await page.press('#city', 'Enter');
    await typeInto(page, '#city', 'tenali');
    assert.deepEqual(await page.locator('#city-hits [data-ps-local] .ps-name').allTextContents(), ['Tenali']);
    assert.equal(geo.requests.length, 0, 'typing and a one-character Enter send nothing');
    await page.press('#city', 'Enter');
    await page.waitForSelector('#city-hits .ps-from');
    const sent = requestsFor('tenali');
    assert.equal(sent.length, 1);
    assert.equal(sent[0].path, '/api/?q=tenali&limit=20&lang=en&osm_tag=place');
    assert.equal(sent[0].headers.cookie, undefined);
    assert.equal(sent[0].headers.authorization, undefined);
    // Same place within 0.02°: one hit; a road: none.
    assert.deepEqual(await page.locator('#city-hits [data-ps-remote] .ps-name').allTextContents(), [
      'Tenali town',
      'Chinna Tenali isolated dwelling',
    ]);
    assert.deepEqual(await footer(page, '#city-hits'), {
      label: 'Searched every town and village',
      disabled: true,
      note: 'Sends what you typed to OpenStreetMap, and nothing else.',
    });
    await screenshot(page, 'settings-search-1080');
    await typeInto(page, '#city', 'Tenali');
    // handled: the Enter's search has ended (answered from the page's cache, or by the server)
    await handled(page, 'keydown', () => page.press('#city', 'Enter'));
    await page.waitForFunction(() => document.querySelector('#city-hits .ps-go')?.textContent !== 'Searching…');
    assert.equal(requestsFor('tenali').length, 1, 'tenali then Tenali sends one request');
    await page.type('#city', 'x');
    assert.equal(await page.locator('#city-hits [data-ps-remote]').count(), 0, 'editing the text drops the outside hits');
    assert.deepEqual(await footer(page, '#city-hits'), {
      label: 'Search every town and village',
      disabled: false,
      note: 'Sends what you typed to OpenStreetMap, and nothing else.',
    });
    await typeInto(page, '#city', 'roads');
    await page.click('#city-hits [data-ps-go]');
    await page.waitForSelector('#city-hits .ps-hint');
    assert.match(await page.locator('#city-hits').innerText(), /No town or village by that name in OpenStreetMap either/);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('the arrow keys move through the hits, Enter picks the one chosen, Escape closes the list', async () => {
    const { context, page, errors } = await openSettings();
    const aria = () =>
      page.evaluate(() => {
        const input = document.getElementById('city');
        const active = document.getElementById(input.getAttribute('aria-activedescendant') ?? '');
        return {
          role: input.getAttribute('role'),
          expanded: input.getAttribute('aria-expanded'),
          controls: document.getElementById(input.getAttribute('aria-controls'))?.getAttribute('role') ?? null,
          active: active?.querySelector('.ps-name').textContent ?? null,
          selected: [...document.querySelectorAll('#city-hits [aria-selected="true"].is-active .ps-name')].map((n) => n.textContent),
        };
      });
    const sent = geo.requests.length;
    await typeInto(page, '#city', 'pur');
    const names = await page.locator('#city-hits [data-ps-local] .ps-name').allTextContents();
    assert.ok(names.length >= 3, names.join());
    assert.deepEqual(await aria(), { role: 'combobox', expanded: 'true', controls: 'listbox', active: null, selected: [] });
    const steps = [
      ['ArrowDown', names[0]],
      ['ArrowDown', names[1]],
      ['ArrowUp', names[0]],
      ['ArrowUp', names.at(-1)],
      ['ArrowDown', names[0]],
    ];
    for (const [key, name] of steps) {
      await page.press('#city', key);
      const now = await aria();
      assert.deepEqual([now.active, now.selected], [name, [name]], key);
    }
    assert.equal(await page.evaluate(() => document.activeElement.id), 'city', 'the focus stays in the input');
    await page.press('#city', 'Escape');
    assert.equal(await page.locator('#city-hits').innerHTML(), '');
    assert.equal((await aria()).expanded, 'false');
    await page.press('#city', 'ArrowDown');
    await page.press('#city', 'ArrowDown');
    await page.press('#city', 'Enter');
    await page.waitForFunction((n) => document.querySelector('.place-now .ro-val')?.textContent === n, names[1]);
    assert.equal((await stored(page)).place.name, names[1]);
    assert.equal(geo.requests.length, sent, 'Enter on a chosen hit sends nothing');

    // the outside hits follow the built-in ones
    await typeInto(page, '#city', 'tenali');
    await page.press('#city', 'Enter');
    await page.waitForSelector('#city-hits [data-ps-remote]');
    await page.press('#city', 'ArrowDown');
    await page.press('#city', 'ArrowDown');
    assert.equal((await aria()).active, 'Tenali town');
    await page.press('#city', 'Enter');
    await page.waitForFunction(() => document.querySelector('.place-now')?.textContent.includes('Tenali, Guntur'));

    // a text longer than the search takes says so and sends nothing
    const before = geo.requests.length;
    await page.fill('#city', 'z'.repeat(201));
    await page.press('#city', 'Enter');
    assert.equal(
      (await footer(page, '#city-hits')).note,
      'Too long to send: the search takes at most 200 characters. Shorten the text to search.',
    );
    assert.equal(geo.requests.length, before);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('a 503 shows its note; offline shows the offline note and sends nothing', async () => {
    const { context, page } = await openSettings();
    await typeInto(page, '#city', 'unavailable');
    await page.press('#city', 'Enter');
    await page.waitForFunction(() => document.querySelector('#city-hits .ps-note')?.textContent.startsWith('The search did not'));
    assert.equal(await page.locator('#city-hits [data-ps-remote]').count(), 0);
    assert.equal((await footer(page, '#city-hits')).disabled, false);
    await context.setOffline(true);
    const before = geo.requests.length;
    await typeInto(page, '#city', 'bruges');
    await page.press('#city', 'Enter');
    assert.equal((await footer(page, '#city-hits')).note, 'No connection. The built-in list and typed coordinates still work.');
    assert.equal(geo.requests.length, before);
    await context.close();
  });

  it('a place name of markup renders as text', async () => {
    const { context, page, errors } = await openSettings();
    await page.evaluate(() => {
      window.alerted = false;
      window.alert = () => (window.alerted = true);
    });
    await typeInto(page, '#city', 'markup');
    await page.press('#city', 'Enter');
    await page.waitForSelector('#city-hits [data-ps-remote]');
    assert.equal(await page.locator('#city-hits img, #city-hits b').count(), 0);
    assert.equal(await page.locator('#city-hits [data-ps-remote] .ps-name').textContent(), '<img src=x onerror=alert(1)> village');
    assert.match(await page.locator('#city-hits [data-ps-remote] .ps-sub').textContent(), /^<b>State<\/b>, India · /);
    assert.equal(await page.evaluate(() => window.alerted), false);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('an outside hit is picked once, labelled and zoned; the current place keeps its zone when none is found', async () => {
    const { context, page } = await openSettings();
    await page.evaluate(async () => {
      const { attachPlaceSearch } = await import('/src/places/placeSearch.ts');
      const box = document.createElement('div');
      box.innerHTML = '<input id="t-in"><div id="t-hits"></div>';
      box.style.cssText = 'position:fixed;top:0;left:0;width:360px;z-index:99;background:#000';
      document.body.appendChild(box);
      window.picks = [];
      attachPlaceSearch({ input: box.querySelector('#t-in'), hits: box.querySelector('#t-hits'), onPick: (p) => window.picks.push(p) });
    });
    await typeInto(page, '#t-in', 'bruges');
    await page.press('#t-in', 'Enter');
    await page.waitForSelector('#t-hits [data-ps-remote]');
    await page.dblclick('#t-hits [data-ps-remote]');
    // the double click's second press came while the zone was looked up: by the first pick both are handled
    await page.waitForFunction(() => window.picks.length > 0);
    assert.deepEqual(await page.evaluate(() => window.picks), [
      { name: 'Bruges, West Flanders, Flanders, Belgium', lat: 51.2093, lon: 3.2247, tz: 'Europe/Brussels' },
    ]);
    assert.equal(await page.locator('#t-hits').innerHTML(), '');
    // In the tab: a remote pick is stored as the place.
    await typeInto(page, '#city', 'tenali');
    await page.press('#city', 'Enter');
    await page.waitForSelector('#city-hits [data-ps-remote]');
    await page.click('#city-hits [data-ps-remote]');
    await page.waitForFunction(() => document.querySelector('.place-now')?.textContent.includes('Tenali, Guntur'));
    assert.deepEqual((await stored(page)).place, { name: 'Tenali, Guntur, Andhra Pradesh', lat: 16.243, lon: 80.64, tz: 'Asia/Kolkata' });
    await context.close();
  });

  it('a town by a zone border gets the precise zone, or none while its data is out of reach', async () => {
    const { context, page, errors } = await openSettings();
    const zoneBytes = [];
    page.on('response', async (r) => {
      if (new URL(r.url()).pathname.startsWith('/zones/')) zoneBytes.push((await r.body()).length);
    });
    await page.evaluate(async () => {
      const { attachPlaceSearch } = await import('/src/places/placeSearch.ts');
      const box = document.createElement('div');
      box.innerHTML = '<input id="t-in"><div id="t-hits"></div>';
      document.body.appendChild(box);
      window.picks = [];
      attachPlaceSearch({ input: box.querySelector('#t-in'), hits: box.querySelector('#t-hits'), onPick: (p) => window.picks.push(p) });
    });
    const pick = async (text, cut = false) => {
      const n = await page.evaluate(() => window.picks.length);
      await typeInto(page, '#t-in', text);
      await page.press('#t-in', 'Enter');
      await page.waitForSelector('#t-hits [data-ps-remote]');
      if (cut) await context.setOffline(true);
      await page.click('#t-hits [data-ps-remote]');
      await page.waitForFunction((k) => window.picks.length > k, n);
      return page.evaluate(() => window.picks.at(-1).tz);
    };
    // The network is cut between the search and the pick: the zone data is out of reach.
    assert.equal(await pick('sitamarhi', true), null);
    await context.setOffline(false);
    assert.equal(await pick('sitamarhi'), 'Asia/Kolkata', 'not Nepal’s zone across the border');
    assert.equal(await pick('ushuaia'), 'America/Argentina/Ushuaia', 'not Chile’s');
    const total = zoneBytes.reduce((a, b) => a + b, 0);
    console.log(`zone data fetched: ${zoneBytes.length} files, ${total} bytes`);
    assert.ok(zoneBytes.length >= 2 && total < 500_000, `${total} bytes`);
    assert.deepEqual(
      errors.filter((e) => !/ERR_INTERNET_DISCONNECTED/.test(e)),
      [],
    );
    await context.close();
  });

  it('a search aborted by another widget leaves neither widget searching', async () => {
    const { context, page } = await openSettings(
      { tab: 'settings', profiles: [ASHA], activeProfile: ASHA.id },
      { viewport: { width: 400, height: 900 } },
    );
    await screenshot(page, 'settings-400');
    await typeInto(page, '#city', 'slowtown');
    await page.press('#city', 'Enter');
    assert.equal((await footer(page, '#city-hits')).label, 'Searching…');
    await typeInto(page, '#set-bcity', 'bruges');
    await page.press('#set-bcity', 'Enter');
    await page.waitForSelector('#set-bcity-hits [data-ps-remote]');
    await page.locator('#set-bcity').scrollIntoViewIfNeeded();
    await screenshot(page, 'settings-birth-search-400');
    await page.waitForFunction(() => document.querySelector('#city-hits [data-ps-go]')?.textContent !== 'Searching…');
    assert.deepEqual(await footer(page, '#city-hits'), {
      label: 'Search every town and village',
      disabled: false,
      note: 'Sends what you typed to OpenStreetMap, and nothing else.',
    });
    await context.close();
  });
});

describe('profile editor', () => {
  it('the zone and the birth date give the offset; typed coordinates forget the zone', async () => {
    const { context, page } = await openSettings({ tab: 'settings', profiles: [RAVI], activeProfile: RAVI.id });
    assert.equal(await page.inputValue('#set-boff'), '330');
    assert.match(await page.locator('#set-save-state').innerText(), /^No birth data — the lagna and Moon above are used instead\.$/);
    await setValue(page, '#set-bdate', '2021-01-15');
    assert.equal(await page.locator('#set-save-state').innerText(), 'Incomplete — still needs time, place.');
    await setValue(page, '#set-btime', '12:00');
    await typeInto(page, '#set-bcity', 'London');
    await page.click('#set-bcity-hits [data-ps-local]');
    let birth = (await stored(page)).profiles[0].birth;
    assert.deepEqual(birth, {
      date: '2021-01-15',
      time: '12:00',
      lat: 51.5074,
      lon: -0.1278,
      offsetMinutes: 0,
      tz: 'Europe/London',
      place: 'London',
    });
    await setValue(page, '#set-bdate', '2021-07-15');
    birth = (await stored(page)).profiles[0].birth;
    assert.equal(birth.offsetMinutes, 60, 'winter to summer moves the offset by 60');
    assert.equal(await page.inputValue('#set-boff'), '60');
    assert.match(await page.locator('#set-bwhere').innerText(), /51\.51°N 0\.13°W\s+Europe\/London · UTC\+01:00/);
    assert.match(
      await page.locator('#set-save-state').innerText(),
      /^Saved · \w+ lagna \d+°\d\d′ · Moon in [\w ]+ · dasha (Surya|Chandra|Mangala|Budha|Guru|Shukra|Shani|Rahu|Ketu)\/(Surya|Chandra|Mangala|Budha|Guru|Shukra|Shani|Rahu|Ketu)$/,
    );
    await page.click('#pane-settings .pf-form details.adv summary');
    await page.fill('#set-blat', '51.6');
    await page.press('#set-blat', 'Tab');
    await setValue(page, '#set-bdate', '2021-01-15');
    birth = (await stored(page)).profiles[0].birth;
    assert.deepEqual([birth.tz, birth.offsetMinutes, birth.lat], [null, 60, 51.6]);
    // Past the pole is no birth place: refused aloud, the stored latitude kept.
    await page.fill('#set-blat', '95');
    await page.press('#set-blat', 'Tab');
    birth = (await stored(page)).profiles[0].birth;
    assert.equal(birth.lat, 51.6);
    assert.equal(await page.locator('#set-save-state').innerText(), 'Birth latitude 95 is outside −90 to 90.');
    await context.close();
  });

  it('the add dialog: Cancel, Escape, an outside click and ✕ add nothing; Add profile adds one', async () => {
    const { context, page, errors } = await openSettings({ tab: 'settings', profiles: [ASHA, RAVI], activeProfile: ASHA.id });
    const closers = [
      () => page.click('.pf-dialog .modal-foot [data-dlg-close]'),
      () => page.keyboard.press('Escape'),
      () => page.mouse.click(5, 5),
      () => page.click('.pf-dialog .modal-bar [data-dlg-close]'),
    ];
    for (const close of closers) {
      await page.click('#padd');
      await page.waitForSelector('.pf-dialog');
      assert.equal(await page.locator('.pf-dialog').count(), 1);
      assert.equal(await page.inputValue('#dlg-pname'), 'Profile 3');
      assert.equal(await page.evaluate(() => document.activeElement?.id), 'dlg-pname');
      assert.equal(await page.locator('.pf-dialog .modal-foot [data-dlg-close]').textContent(), 'Cancel');
      await page.fill('#dlg-pname', 'Typed then dropped');
      await setValue(page, '#dlg-bdate', '2000-01-01');
      await close();
      assert.equal(await page.locator('.pf-dialog').count(), 0);
      assert.equal((await stored(page)).profiles.length, 2);
    }
    await page.click('#padd');
    // Escape in the birth place closes its hit list, not the dialog
    await typeInto(page, '#dlg-bcity', 'pur');
    await page.press('#dlg-bcity', 'Escape');
    assert.equal(await page.locator('#dlg-bcity-hits').innerHTML(), '');
    assert.equal(await page.locator('.pf-dialog').count(), 1);
    // London picked with no date shows its own offset; all three filled, the heading and the
    // status say what the birth yields without calling an unsaved profile saved
    const head = () => page.locator('#dlg-bhead').textContent();
    assert.equal(await head(), 'all three needed');
    await typeInto(page, '#dlg-bcity', 'London');
    await page.click('#dlg-bcity-hits [data-ps-local]');
    assert.match(await page.locator('#dlg-bwhere').innerText(), /Europe\/London · UTC\+0[01]:00$/);
    await setValue(page, '#dlg-bdate', '2000-01-01');
    assert.equal(await head(), 'all three needed');
    await setValue(page, '#dlg-btime', '09:30');
    assert.equal(await head(), 'chart computed');
    assert.match(await page.locator('#dlg-save-state').innerText(), /^Reads as · \w+ lagna /);
    assert.match(await page.locator('#dlg-bwhere').innerText(), /Europe\/London · UTC\+00:00$/);
    await page.fill('#dlg-pname', 'Kiran');
    await page.click('.pf-dialog [data-dlg-save]');
    const s = await stored(page);
    assert.deepEqual(
      s.profiles.map((p) => p.name),
      ['Asha Rao', 'ravi', 'Kiran'],
    );
    assert.equal(s.activeProfile, s.profiles[2].id);
    assert.equal(s.recent[0], s.profiles[2].id);
    assert.equal(await page.inputValue('#set-pname'), 'Kiran');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('the edit dialog: clearing the birth data and then saving leaves the profile without birth data', async () => {
    const { context, page } = await openSettings();
    await page.evaluate(async (asha) => {
      const { openProfileDialog } = await import('/src/profiles/profileDialog.ts');
      window.patches = [];
      window.profile = asha;
      openProfileDialog({
        editing: asha,
        place: null,
        // As the host does: a change may be a function of the profile as stored when it is written.
        patch: (change, redraw) => {
          const keys = typeof change === 'function' ? change(window.profile) : change;
          window.patches.push([keys, redraw]);
          window.profile = { ...window.profile, ...keys };
        },
        current: () => window.profile,
        onClose: () => window.patches.push('closed'),
      });
    }, ASHA);
    assert.equal(await page.locator('.pf-dialog .modal-foot [data-dlg-close]').textContent(), 'Close');
    // Another window renames the profile while the dialog is open.
    await page.evaluate(() => (window.profile = { ...window.profile, name: 'Asha R.' }));
    await page.click('#dlg-bclear');
    assert.equal(await page.inputValue('#dlg-boff'), '330');
    assert.equal(await page.locator('#dlg-save-state').innerText(), 'No birth data — the lagna and Moon above are used instead.');
    await page.click('.pf-dialog [data-dlg-save]');
    const { patches, profile } = await page.evaluate(() => ({ patches: window.patches, profile: window.profile }));
    // The clear is stored at once; the save then stores what changed since (nothing) and asks for a redraw.
    assert.deepEqual(patches, [[{ birth: null }, true], [{}, true], 'closed']);
    assert.deepEqual(
      { name: profile.name, lagnaSign: profile.lagnaSign, moonSign: profile.moonSign, birth: profile.birth },
      { name: 'Asha R.', lagnaSign: 4, moonSign: 2, birth: null },
    );
    // Escape after a click on the dialog's own text closes it too.
    await page.evaluate(async (asha) => {
      const { openProfileDialog } = await import('/src/profiles/profileDialog.ts');
      openProfileDialog({ editing: asha, place: null, patch: () => {}, current: () => asha });
    }, ASHA);
    await page.click('.pf-dialog .modal-note');
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('.pf-dialog').count(), 0);
    await context.close();
  });
});

describe('profile picker', () => {
  it('the drawer lists recent and all profiles, picks once and closes on a pick or a click outside', async () => {
    const record = { tab: 'settings', profiles: [ASHA, RAVI, MEERA], activeProfile: ASHA.id, recent: [ASHA.id, 'p-gone', MEERA.id] };
    for (const width of [400, 1080]) {
      const { context, page, errors } = await openSettings(record, { viewport: { width, height: 760 } });
      await page.evaluate(async () => {
        const m = await import('/src/profiles/picker.ts');
        window.pf = m;
        window.picks = [];
        window.openIt = () =>
          m.openProfilePicker(m.buildProfileList(JSON.parse(localStorage.getItem('korvan.settings.v1'))), {
            onPick: (id) => window.picks.push(id),
            onAdd: () => window.picks.push('add'),
          });
        window.openIt();
      });
      await page.waitForSelector('.profile-drawer.is-open');
      await animationsDone(page);
      const drawer = page.locator('.profile-drawer');
      assert.equal(await drawer.evaluate((el) => el.classList.contains('is-open')), true);
      assert.deepEqual(await drawer.locator('.pf-sec').allInnerTexts(), ['RECENT\nLAST USED', 'ALL PROFILES\n3']);
      assert.deepEqual(await drawer.locator('.pf-group').first().locator('.pf-name').allTextContents(), ['Meera Devi Iyer']);
      assert.deepEqual(await drawer.locator('.pf-badge').allTextContents(), ['MD', 'AR', 'R', 'MD', '＋']);
      assert.deepEqual(await drawer.locator('.pf-group').nth(1).locator('.pf-sub').allTextContents(), [
        '05 Mar 1990 · Tenali',
        'Simha lagna · no birth data',
        '20 Nov 1985 · Chennai',
      ]);
      assert.equal(await drawer.locator('.pf-row.is-active .pf-on').textContent(), 'now');
      await screenshot(page, `picker-${width}`);
      await page.mouse.click(width - 20, 700);
      assert.equal(await drawer.evaluate((el) => el.classList.contains('is-open')), false, 'a click outside closes it');
      await page.evaluate(() => window.openIt());
      await drawer.locator('.pf-group').nth(1).locator('.pf-row').nth(1).click();
      assert.deepEqual(await page.evaluate(() => window.picks), [RAVI.id]);
      assert.equal(await drawer.evaluate((el) => el.classList.contains('is-open')), false);
      assert.deepEqual(errors, []);
      await context.close();
    }
  });

  it('with three pages on a test bridge, a pick in the profiles window activates the profile in both main windows', async () => {
    const context = await newContext(web.browser, {
      ...KOLKATA,
      ...seed({ tab: 'settings', profiles: [ASHA, RAVI, MEERA], activeProfile: ASHA.id }),
    });
    const pages = {};
    for (const [label, hash] of [
      ['main', ''],
      ['panel', ''],
      ['profiles', '#profiles'],
    ]) {
      const page = await context.newPage();
      await page.addInitScript(testBridge, label);
      await page.goto(`${web.dev.url}index.html${hash}`);
      pages[label] = page;
    }
    for (const label of ['main', 'panel']) await pages[label].waitForSelector('#set-pname');
    assert.equal(await pages.profiles.locator('.pf-empty').count(), 1, 'the profiles window starts empty');
    await pages.main.evaluate(async () => {
      window.__bridgeLog.length = 0;
      const m = await import('/src/profiles/picker.ts');
      window.pfOpen = () =>
        m.openProfilePicker(m.buildProfileList(JSON.parse(localStorage.getItem('korvan.settings.v1'))), {
          onPick: () => {},
          onAdd: () => {},
        });
      window.pfOpen();
      const b = document.createElement('button');
      b.id = 't-open';
      b.textContent = 'choose';
      b.style.cssText = 'position:fixed;top:300px;left:300px;z-index:999';
      b.onclick = () => window.pfOpen();
      document.body.appendChild(b);
    });
    await pages.profiles.waitForSelector('.pf-row');
    assert.deepEqual(await pages.main.evaluate(() => window.__bridgeLog.filter((l) => l[0] !== 'emit-in')), [
      ['invoke', 'dock_profiles'],
      ['window', 'show', 'profiles'],
      ['emit', 'profiles:list', 'profiles'],
      ['window', 'set_focus', 'main'],
    ]);
    await screenshot(pages.profiles, 'profiles-window');
    // The click that opens it does not hide it; the next click in the page does.
    const hides = () => pages.main.evaluate(() => window.__bridgeLog.filter((l) => l[1] === 'hide' && l[2] === 'profiles').length);
    const untilHides = (n) =>
      pages.main.waitForFunction((n) => window.__bridgeLog.filter((l) => l[1] === 'hide' && l[2] === 'profiles').length === n, n);
    await pages.main.click('#st-place');
    await untilHides(1);
    await pages.main.click('#st-place');
    await pages.main.click('#t-open');
    await pages.main.waitForFunction(() => window.__bridgeLog.filter((l) => l[1] === 'profiles:list').length === 2);
    assert.equal(await hides(), 1, 'neither a click while hidden nor the opening click hides it');
    await pages.main.click('#st-place');
    await untilHides(2);
    await pages.profiles.locator('.pf-row[data-pick="p-meera"]').click();
    for (const label of ['main', 'panel']) {
      await pages[label].waitForFunction(() => document.getElementById('set-pname')?.value === 'Meera Devi Iyer');
    }
    assert.equal((await stored(pages.main)).activeProfile, MEERA.id);
    assert.ok(
      (await pages.profiles.evaluate(() => window.__bridgeLog)).some((l) => l[0] === 'window' && l[1] === 'hide' && l[2] === 'profiles'),
    );
    await context.close();
  });
});

/**
 * Stands in for the desktop program's injected object in one page of a
 * context: events travel between the pages over a BroadcastChannel, window
 * operations and commands answer as the program would, and each call is logged.
 */
function testBridge(label) {
  const channel = new BroadcastChannel('korvan-test-bridge');
  const listeners = new Map();
  const log = [];
  window.__bridgeLog = log;
  const deliver = (event, payload) => (listeners.get(event) ?? []).forEach((fn) => fn({ event, payload }));
  channel.onmessage = ({ data }) => {
    if (data.target === null || data.target === label) {
      log.push(['emit-in', data.event]);
      deliver(data.event, data.payload);
    }
  };
  window.__KORVAN__ = {
    label,
    invoke: async (cmd) => {
      log.push(['invoke', cmd]);
      return cmd === 'autostart_enabled' ? false : null;
    },
    emit: async (event, payload, target) => {
      log.push(['emit', event, target]);
      channel.postMessage({ event, payload, target });
      if (target === null || target === label) deliver(event, payload);
      return null;
    },
    window: async (op, l) => {
      const who = l ?? label;
      if (op === 'list') return ['main', 'panel', 'learn', 'profiles'];
      log.push(['window', op, who]);
      return op === 'is_visible' ? true : null;
    },
    listen: (event, fn) => {
      if (!listeners.has(event)) listeners.set(event, new Set());
      listeners.get(event).add(fn);
      return () => listeners.get(event).delete(fn);
    },
    onWindow: () => () => true,
  };
}
