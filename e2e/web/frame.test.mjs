/* global win -- the test handle that the page setup below puts on window */
// Entry routing, the settings record across start-ups, two windows writing the
// same record, and the zone offsets as Chromium's own zone data gives them.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { newContext, newPage, openPage, storedText } from '../lib/browser.mjs';
import { useBrowser } from '../lib/suite.mjs';
import { SETTINGS } from '../lib/fixtures.mjs';

const web = useBrowser({ dev: true });

const storedSettings = async (page) => JSON.parse(await storedText(page, SETTINGS));
// Pages of one origin see each other's storage writes a moment later, not at once
// (each renderer keeps its own copy); wait until `page` sees what `ok` looks for.
const untilStored = (page, ok) => page.waitForFunction(ok, SETTINGS, { timeout: 60_000 });

describe('the built page', () => {
  it('routes exactly #learn and #profiles to their windows, anything else to the main application', async () => {
    const cases = [
      ['#learn', 'learn-window'],
      ['#profiles', 'profiles-window'],
      ['#learning', null],
      ['', null],
    ];
    for (const [hash, cls] of cases) {
      const { context, page, errors } = await openPage(web.browser, `${web.server.url}index.html${hash}`, { timezoneId: 'Asia/Kolkata' });
      const classes = await page.evaluate(() => [...document.body.classList]);
      const stored = await storedSettings(page);
      if (cls) {
        assert.ok(classes.includes(cls), `${hash}: body classes ${classes}`);
        assert.equal(stored, null, `${hash} must not touch the settings record`);
      } else {
        assert.ok(!classes.includes('learn-window') && !classes.includes('profiles-window'), `${hash || 'no fragment'}: ${classes}`);
        assert.equal(stored?.place?.name, 'Hyderabad', 'a first start stores the defaults with the detected place');
      }
      assert.deepEqual(errors, []);
      await context.close();
    }
  });

  it('a first start in New York stores New York, and ?tab=journal becomes the stored tab', async () => {
    const { context, page } = await openPage(web.browser, `${web.server.url}?tab=journal`, { timezoneId: 'America/New_York' });
    const s = await storedSettings(page);
    assert.equal(s.place.name, 'New York');
    assert.equal(s.tab, 'journal');
    await context.close();
  });

  it('a stored settings text that is not JSON survives start-up beside the fresh record', async () => {
    const broken = '{"profiles":[{"id":"p-1","name":"Asha"';
    const { context, page, errors } = await openPage(web.browser, web.server.url, {
      storage: { [SETTINGS]: broken },
      timezoneId: 'Asia/Kolkata',
    });
    // The text is set aside by the first write, which waits for its lock.
    const kept = await page.waitForFunction((k) => localStorage.getItem(`${k}.corrupt`), SETTINGS, { timeout: 60_000 });
    assert.equal(await kept.jsonValue(), broken);
    assert.equal((await storedSettings(page)).tab, 'snapshot');
    assert.deepEqual(errors, [], 'the warning must not be a console error');
    await context.close();
  });
});

// The two windows "main" and "panel" share one storage and each load the record
// once. Each page here builds the main application's profile actions on its own
// loaded copy and drives them through the modules the page itself runs.
async function openWindow(context) {
  const { page, errors } = await newPage(context, web.dev.url);
  await page.evaluate(async () => {
    const settings = await import('/src/main/settings.ts');
    const { updateSettings } = await import('/src/main/testing/settings.ts');
    const actions = await import('/src/profiles/actions.ts');
    const { writesSettled } = await import('/src/storage/storage.ts');
    let current = settings.loadSettings();
    const save = (change) => void updateSettings(change).then((next) => (current = next));
    const host = {
      settings: () => current,
      save,
      render() {},
      refreshProfilePicker() {},
      openProfileDialog: (req) => {
        req.onChange({ name: 'Asha' });
        req.onSave();
      },
      readingInstant: () => new Date(),
      now: () => Date.now(),
    };
    // Each step of a test waits for the writes it started (`win.act`).
    const act = async (step) => {
      step();
      await writesSettled();
    };
    window.win = { settings, actions, host, act, place: (p) => save({ place: p }), current: () => current };
  });
  return { page, errors };
}

describe('two windows on one storage', () => {
  const seed = {
    [SETTINGS]: JSON.stringify({
      profiles: [
        { id: 'p-a', name: 'A', lagnaSign: 1, moonSign: 2, updatedAt: 1 },
        { id: 'p-b', name: 'B', lagnaSign: 3, moonSign: 4, updatedAt: 1 },
      ],
      activeProfile: 'p-a',
    }),
  };
  const TOKYO = { name: 'Tokyo', lat: 35.6762, lon: 139.6503, tz: 'Asia/Tokyo' };

  it('a profile added in one and a place changed in the other both survive a reload', async () => {
    const context = await newContext(web.browser, { storage: seed, timezoneId: 'Asia/Kolkata' });
    const a = await openWindow(context);
    const b = await openWindow(context);
    await a.page.evaluate(() => win.act(() => win.actions.addProfile(win.host)));
    await untilStored(b.page, (k) => localStorage.getItem(k).includes('Asha'));
    await b.page.evaluate((p) => win.act(() => win.place(p)), TOKYO);
    await untilStored(a.page, (k) => localStorage.getItem(k).includes('Tokyo'));
    for (const w of [a, b]) {
      await w.page.reload();
      const s = await w.page.evaluate(async () => (await import('/src/main/settings.ts')).loadSettings());
      assert.deepEqual(
        s.profiles.map((p) => p.name),
        ['A', 'B', 'Asha'],
      );
      assert.equal(s.place.name, 'Tokyo');
      assert.deepEqual(w.errors, []);
    }
    await context.close();
  });

  it("a profile deleted in one is not brought back by the other's next write", async () => {
    const context = await newContext(web.browser, { storage: seed, timezoneId: 'Asia/Kolkata' });
    const a = await openWindow(context);
    const b = await openWindow(context);
    await a.page.evaluate(() => win.act(() => win.actions.deleteProfile(win.host, 'p-b')));
    await untilStored(b.page, (k) => JSON.parse(localStorage.getItem(k)).tombstones?.length === 1);
    // B still holds both profiles in memory and edits the one it shows.
    const bSees = await b.page.evaluate(() => win.host.settings().profiles.length);
    assert.equal(bSees, 2);
    await b.page.evaluate(() => win.act(() => win.actions.patchProfile(win.host, 'p-a', { name: 'A2' })));
    await b.page.evaluate(() => win.act(() => win.actions.patchProfile(win.host, 'p-b', { name: 'B2' })));
    await b.page.evaluate(() => win.act(() => win.actions.deleteProfile(win.host, 'p-a'))); // would leave none: refused
    // B's changes are in its log at once; A, the writer, folds them into the record.
    await untilStored(b.page, (k) => (localStorage.getItem(k) ?? '').includes('"A2"'));
    const s = await storedSettings(b.page);
    assert.deepEqual(
      s.profiles.map((p) => `${p.id}:${p.name}`),
      ['p-a:A2'],
    );
    assert.deepEqual(
      s.tombstones.map((t) => t.id),
      ['p-b'],
    );
    await b.page.reload();
    const reloaded = await b.page.evaluate(async () => (await import('/src/main/settings.ts')).loadSettings());
    assert.deepEqual(
      reloaded.profiles.map((p) => p.id),
      ['p-a'],
    );
    assert.equal(reloaded.activeProfile, 'p-a');
    await context.close();
  });
});

describe("Chromium's zone data", () => {
  it('gives the worked offsets, historic and daylight-saving cases included', async () => {
    const { context, page } = await openPage(web.browser, web.dev.url, { timezoneId: 'UTC' });
    const got = await page.evaluate(async () => {
      const { utcOffsetMinutes } = await import('/src/places/places.ts');
      return [
        utcOffsetMinutes('Asia/Kolkata', { date: '1990-03-05', time: '10:30' }),
        utcOffsetMinutes('Asia/Kolkata', { date: '1943-06-01', time: '12:00' }),
        utcOffsetMinutes('Europe/London', { date: '1990-07-01', time: '' }),
        utcOffsetMinutes('America/New_York', { date: '2021-03-14', time: '02:30' }),
        utcOffsetMinutes('America/New_York', { date: '2021-11-07', time: '01:30' }),
        utcOffsetMinutes('Asia/Kathmandu', { date: '2020-01-01', time: '9' }),
      ];
    });
    assert.deepEqual(got, [330, 390, 60, -240, -240, 345]);
    await context.close();
  });
});
