// The account and the profile sync against a sync service on 127.0.0.1:
// sign-up, sign-in, sign-out and deletion through the Account modal, the
// sync's paging, one sync at a time, the request deadline, a 401, the sync
// timers, and two browser contexts as two computers that must end holding
// the same profiles, with no acknowledged edit lost.
import { afterEach, beforeEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { newContext as openContext, newPage, screenshot, storedText } from '../lib/browser.mjs';
import { useBrowser } from '../lib/suite.mjs';
import { ASHA_TENALI as ASHA, SETTINGS, settingsSeed } from '../lib/fixtures.mjs';
import { fillStorage, freeStorage } from '../lib/fullStorage.mjs';
import { startSyncServer } from '../lib/syncServer.mjs';
import { waitFor } from '../lib/wait.mjs';
import { instrument } from '../lib/instrument.mjs';

/** Every context a test opened: closed after it, so a failed test leaves no page syncing into the next. */
const opened = new Set();
async function newContext(...args) {
  const context = await openContext(...args);
  opened.add(context);
  return context;
}
afterEach(async () => {
  await Promise.all([...opened].map((c) => c.close().catch(() => {})));
  opened.clear();
});

const ACCOUNT = 'korvan.account.v1';
const KOLKATA = { timezoneId: 'Asia/Kolkata' };
const PASSWORD = 'correct horse battery';
const MAX_STALLED_PAGES = 20;
const TIMED_OUT = 'The server did not answer in time. Your charts are safe on this device.';
const UNREADABLE = 'The service answered something this version cannot read. Your charts are safe on this device.';
const DAY = 86_400_000;
const UNREACHABLE = 'The account service could not be reached. What you typed is kept; your charts are safe on this device.';
const TOO_LARGE =
  'The service sent more than one answer may hold (20,000 profiles or 16 MB), so none of it was taken. Your charts are safe on this device.';
const ENDLESS = 'The service kept saying it had more to send. What arrived is kept; the next sync goes on from there.';
const NOT_STORED = 'The received profiles could not be saved on this device, so the next sync brings them again.';

const profile = (id, name, updatedAt = 1, extra = {}) => ({ id, name, lagnaSign: 4, moonSign: 2, updatedAt, ...extra });
const RAVI = profile('p-ravi', 'Ravi', 2);

let sync;
let mail = 0;

const web = useBrowser({
  server: false,
  dev: true,
  setUp: async () => {
    sync = await startSyncServer();
    // The page's hosts are fixed when the page is built: point the service at ours first.
    process.env.KORVAN_HOSTS = sync.hostsFile;
  },
  tearDown: () => sync?.close(),
});
beforeEach(() => sync.reset());

/** A fresh address for each account, so tests never share one. */
const newEmail = () => `user${++mail}@example.com`;

/** Waits until fn() answers something truthy (polled from here, so it works under a fake page clock). */
const until = (fn, what = 'condition', timeoutMs = 60000) => waitFor(fn, { what, timeoutMs, stepMs: 25 });

const syncs = () => sync.requests.filter((r) => r.path === '/api/sync');
const stored = async (page, key = SETTINGS) => JSON.parse(await storedText(page, key));
const storedNames = async (page) => ((await stored(page)).profiles ?? []).map((p) => p.name).sort();

/** Storage seeds: the settings record and, for a signed-in computer, a sign-in of a fresh token. */
function seeds({ settings = {}, email } = {}) {
  const storage = settingsSeed({ tab: 'settings', ...settings });
  if (email) storage[ACCOUNT] = JSON.stringify({ token: sync.createAccount(email, PASSWORD), email, since: 1, cursor: 0 });
  return storage;
}

/** How many of the page's running intervals have the delay. */
const intervalsOf = (page, ms) => page.evaluate((delay) => window.__intervals().filter((v) => v === delay).length, ms);

/** One computer: a context of its own, optionally on a fake clock, with the page open. */
async function computer({ settings, email, clockAt, viewport, instrumented = false } = {}) {
  const context = await newContext(web.browser, { ...KOLKATA, storage: seeds({ settings, email }), clockAt, viewport });
  if (instrumented) await context.addInitScript(instrument);
  const { page, errors } = await newPage(context, web.dev.url);
  await page.waitForSelector('#pane-settings .card');
  return { context, page, errors };
}

async function openAccount(page) {
  await page.click('#btn-account');
  await page.waitForSelector('.acc-layer.is-open .acc-card');
}

/**
 * Waits until no sync runs or waits its turn: none at the service, and the
 * Account card (opened for a look, then closed) tells of none running. The sign
 * that what the test did has been handled, before it counts the syncs.
 */
async function idle(page) {
  await openAccount(page);
  await until(async () => sync.inFlight.now === 0 && !(await card(page)).text.includes('A sync is running'), 'no sync running');
  await page.keyboard.press('Escape');
  await page.waitForSelector('.acc-layer.is-open', { state: 'detached' });
}

const card = (page) =>
  page.evaluate(() => ({
    text: document.querySelector('.acc-layer .acc-card')?.textContent ?? '',
    ok: document.querySelector('.acc-layer .ss-ok')?.textContent ?? null,
    warn: document.querySelector('.acc-layer .ss-warn')?.textContent ?? null,
    busy: Boolean(document.querySelector('.acc-layer button:disabled')),
  }));

/** Waits for the card's action to end and answers its notice and error. */
async function settled(page, timeoutMs) {
  let seen = null;
  try {
    await until(
      async () => {
        seen = await card(page);
        return !seen.busy && (seen.ok !== null || seen.warn !== null) && seen;
      },
      'the account action',
      timeoutMs,
    );
  } catch (e) {
    // What the card showed last is what tells a stuck action from a slow one.
    throw new Error(`${e.message}; the card last read ${JSON.stringify(seen)}`, { cause: e });
  }
  return card(page);
}

const button = (page) =>
  page.evaluate(() => {
    const b = document.getElementById('btn-account');
    return { in: b.classList.contains('is-in'), text: b.textContent, title: b.title, label: b.getAttribute('aria-label') };
  });

async function type(page, email, password) {
  await page.fill('#acc-email', email);
  await page.fill('#acc-pass', password);
}

/** Renames the active profile in the Settings tab as a user does (the change event stores it). */
const rename = (page, name) =>
  page.evaluate((n) => {
    const el = document.getElementById('set-pname');
    el.value = n;
    el.dispatchEvent(new Event('change', { bubbles: true }));
  }, name);

describe('signing up, in and out', () => {
  it('weak or malformed input sends nothing; a sign-up sends a trimmed lower-cased e-mail, then a first sync of every profile and deletion', async () => {
    const { context, page, errors } = await computer({
      settings: { profiles: [ASHA, RAVI], activeProfile: ASHA.id, tombstones: [{ id: 'p-gone', deletedAt: 5 }] },
    });
    assert.deepEqual(await button(page), {
      in: false,
      text: 'Sign in',
      title: 'Sign in or create an account',
      label: 'Sign in or create an account',
    });
    await openAccount(page);
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'acc-email');
    for (const [email, password, message] of [
      ['nobody', PASSWORD, 'That does not look like an email address.'],
      ['a@example.com', '123456789', 'Use at least 10 characters.'],
    ]) {
      await type(page, email, password);
      await page.click('#acc-up');
      assert.equal((await settled(page)).warn, message);
      // Nothing was sent: what was typed stays, to be mended.
      assert.deepEqual([await page.inputValue('#acc-email'), await page.inputValue('#acc-pass')], [email, password]);
    }
    assert.equal(sync.requests.length, 0);
    await type(page, '  Asha.Rao@Example.COM ', PASSWORD);
    await page.click('#acc-up');
    const done = await settled(page);
    assert.equal(done.warn, null);
    assert.equal(done.ok, 'Synced — 3 sent, 0 received.');
    const [signup, first] = sync.requests;
    assert.deepEqual([signup.path, signup.body, signup.auth], ['/api/signup', { email: 'asha.rao@example.com', password: PASSWORD }, null]);
    assert.equal(first.path, '/api/sync');
    assert.equal(first.body.since, 0);
    assert.deepEqual(
      first.body.records.map((r) => [r.id, r.deletedAt ?? null]),
      [
        ['p-asha', null],
        ['p-ravi', null],
        ['p-gone', 5],
      ],
    );
    assert.deepEqual(first.body.records[0].payload.birth, ASHA.birth);
    const account = await stored(page, ACCOUNT);
    assert.equal(first.auth, `Bearer ${account.token}`);
    assert.equal(account.email, 'asha.rao@example.com');
    assert.ok(account.cursor > 0, 'the cursor moved on');
    // The token is kept only where the sign-in is stored: not in the page, not in clear on the service.
    assert.equal((await page.content()).includes(account.token), false);
    assert.equal(sync.tokenHashes().includes(account.token), false);
    assert.deepEqual(await button(page), {
      in: true,
      text: 'ASynced',
      title: 'Signed in as asha.rao@example.com',
      label: 'Signed in as asha.rao@example.com',
    });
    assert.match(done.text, /asha\.rao@example\.com[\s\S]*signed in/);
    assert.ok(sync.requests.every((r) => r.origin === new URL(web.dev.url).origin));
    assert.deepEqual(Object.keys(sync.rows('asha.rao@example.com')).sort(), ['p-asha', 'p-gone', 'p-ravi']);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('a refused sign-in shows the service message, else its own, and stores nothing; Enter signs in', async () => {
    const email = newEmail();
    sync.createAccount(email, PASSWORD);
    const { context, page, errors } = await computer();
    await openAccount(page);
    await type(page, email, 'wrong password!');
    await page.click('#acc-in');
    assert.equal((await settled(page)).warn, 'Wrong email or password.');
    // The service refused that password: it is not offered again.
    assert.deepEqual([await page.inputValue('#acc-email'), await page.inputValue('#acc-pass')], [email, '']);
    Object.assign(sync.switches, { failStatus: 500, failBody: {} });
    await type(page, email, PASSWORD);
    await page.click('#acc-in');
    assert.equal((await settled(page)).warn, 'The server could not do that.');
    assert.equal(await stored(page, ACCOUNT), null);
    sync.reset();
    await type(page, email, PASSWORD);
    await page.press('#acc-pass', 'Enter');
    assert.equal((await settled(page)).ok, 'Already up to date.');
    assert.equal((await stored(page, ACCOUNT)).email, email);
    // Escape inside the modal closes it; the button opens it again on the signed-in card.
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('.acc-layer').evaluate((el) => el.classList.contains('is-open')), false);
    await openAccount(page);
    assert.match((await card(page)).text, /Sync now/);
    assert.deepEqual(
      errors.filter((e) => !/401|500/.test(e)),
      [],
    );
    await context.close();
  });

  it('a service that cannot be reached while online says so and keeps what was typed; the next try goes through', async () => {
    const email = newEmail();
    const { context, page } = await computer();
    await openAccount(page);
    sync.switches.down = true;
    await type(page, email, PASSWORD);
    await page.click('#acc-up');
    assert.equal((await settled(page)).warn, UNREACHABLE);
    assert.deepEqual(await page.evaluate(() => [document.getElementById('acc-email').value, document.getElementById('acc-pass').value]), [
      email,
      PASSWORD,
    ]);
    sync.reset();
    await page.click('#acc-up');
    await until(async () => (await stored(page, ACCOUNT))?.email === email, 'the sign-up');
    await context.close();
  });

  it('signing out with the service down still signs out; a failed deletion keeps the sign-in, a good one removes the account', async () => {
    const email = newEmail();
    let { context, page } = await computer({ email });
    await until(() => syncs().length === 1, 'the sync at start');
    await openAccount(page);
    sync.switches.down = true;
    await page.click('#acc-out');
    await until(async () => (await stored(page, ACCOUNT)) === null, 'the sign-out');
    assert.equal((await button(page)).text, 'Sign in');
    assert.match((await card(page)).text, /this device only/);
    await context.close();

    sync.reset();
    ({ context, page } = await computer({ email }));
    await openAccount(page);
    Object.assign(sync.switches, { failStatus: 503, failPaths: ['/api/account'] });
    await page.click('.acc-danger summary');
    await page.click('#acc-del');
    assert.equal((await settled(page)).warn, 'The service is resting.');
    assert.equal((await stored(page, ACCOUNT)).email, email);
    assert.equal(sync.hasAccount(email), true);
    sync.reset();
    await page.click('.acc-danger summary');
    await page.click('#acc-del');
    await until(async () => (await stored(page, ACCOUNT)) === null, 'the deletion');
    assert.equal(sync.hasAccount(email), false);
    assert.equal((await button(page)).text, 'Sign in');
    await context.close();
  });
});

describe('one sync', () => {
  it('follows more from each new cursor, and answers that keep saying more without moving it are an error', async () => {
    const email = newEmail();
    sync.createAccount(email, PASSWORD);
    sync.put(
      email,
      [1, 2, 3, 4, 5].map((n) => ({ kind: 'profile', id: `p-${n}`, updatedAt: n, payload: { name: `N${n}`, lagnaSign: 0, moonSign: 0 } })),
    );
    sync.switches.pageSize = 2;
    const { context, page } = await computer({ email });
    await until(async () => (await stored(page)).profiles?.length === 5, 'five profiles');
    const pages = syncs();
    assert.equal(pages.length, 3);
    assert.deepEqual(
      pages.map((r) => r.body.since > 0),
      [false, true, true],
    );
    assert.ok(pages[1].body.since < pages[2].body.since);
    sync.requests.length = 0;
    sync.switches.fault = 'endless';
    await openAccount(page);
    await page.click('#acc-sync');
    assert.equal((await settled(page)).warn, ENDLESS);
    assert.equal(syncs().length, MAX_STALLED_PAGES);
    // What each good page brought is kept, and the next sync goes on from there.
    assert.equal((await stored(page)).profiles.length, 5 + MAX_STALLED_PAGES);
    await context.close();
  });

  it('a second computer signing in to an account of 5,000 profiles receives them all in one sync', async () => {
    const email = newEmail();
    sync.createAccount(email, PASSWORD);
    const many = Array.from({ length: 5000 }, (_, n) => ({
      kind: 'profile',
      id: `p-many-${n}`,
      updatedAt: n + 1,
      payload: { name: `Many ${n}`, lagnaSign: n % 12, moonSign: 0 },
    }));
    sync.put(email, many);
    const { context, page, errors } = await computer();
    await openAccount(page);
    await type(page, email, PASSWORD);
    await page.click('#acc-in');
    const c = await settled(page, 120_000);
    assert.equal(c.warn, null);
    assert.equal(c.ok, 'Synced — 0 sent, 5000 received.');
    assert.equal(syncs().length, 100, '100 pages of 50');
    const ids = new Set((await stored(page)).profiles.map((p) => p.id));
    assert.equal(ids.size, 5000);
    assert.ok(many.every((r) => ids.has(r.id)));
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('runs one at a time: the start, Sync now, an edit and a page shown again wait their turn, and the last one carries the edit', async () => {
    const email = newEmail();
    sync.switches.delayMs = 500;
    const { context, page } = await computer({ email, settings: { profiles: [ASHA], activeProfile: ASHA.id }, instrumented: true });
    await until(() => syncs().length === 1, 'the sync at start');
    await openAccount(page);
    await page.click('#acc-sync');
    await page.keyboard.press('Escape');
    await rename(page, 'Asha while busy');
    await page.evaluate(() => {
      window.__setVisible(false);
      window.__setVisible(true);
    });
    await until(() => syncs().some((r) => r.body.records.some((x) => x.payload?.name === 'Asha while busy')), 'the edit sent');
    await idle(page);
    assert.equal(sync.inFlight.max, 1, 'never two syncs at once');
    assert.ok(syncs().length <= 4, `${syncs().length} exchanges for four requests`);
    assert.equal(sync.rows(email)['p-asha'].payload.name, 'Asha while busy');
    await context.close();
  });

  it('gives up on an answer that does not come within its deadline', async () => {
    const email = newEmail();
    sync.switches.delayFor = (path) => (path === '/api/sync' ? 60_000 : 0);
    const { context, page } = await computer({ email, clockAt: Date.now() });
    await until(() => syncs().length === 1, 'the sync at start');
    await openAccount(page);
    assert.match((await card(page)).text, /A sync is running; Sync now waits for it\./);
    await page.click('#acc-sync');
    // Sync now waits for the sync at start, then makes an exchange of its own: each gives up at its deadline.
    await page.clock.fastForward(20_500);
    await until(() => syncs().length === 2, "Sync now's own exchange");
    await page.clock.fastForward(20_500);
    assert.equal((await settled(page)).warn, TIMED_OUT);
    assert.equal(syncs().length, 2);
    assert.equal((await stored(page, ACCOUNT)).email, email, 'still signed in');
    await context.close();
  });

  it('a 401 signs out and redraws the button, in an action and in the background', async () => {
    const email = newEmail();
    let { context, page } = await computer({ email });
    await until(() => syncs().length === 1, 'the sync at start');
    // Answered too: a click while it runs would join it and be told its answer.
    await idle(page);
    await openAccount(page);
    sync.switches.expire = true;
    await page.click('#acc-sync');
    const c = await settled(page);
    assert.equal(c.warn, 'That session expired. Sign in again.');
    assert.match(c.text, /this device only/);
    assert.equal(await stored(page, ACCOUNT), null);
    assert.equal((await button(page)).text, 'Sign in');
    await context.close();

    ({ context, page } = await computer({ email }));
    await until(async () => (await button(page)).text === 'Sign in', 'the button signed out');
    assert.equal(await stored(page, ACCOUNT), null);
    await context.close();
  });
});

describe('when a sync runs', () => {
  it('at the clock start, every 5 minutes while it runs (one timer however often the page is shown), and 3 s after the last of a burst of edits', async () => {
    const email = newEmail();
    const { context, page } = await computer({
      email,
      settings: { profiles: [ASHA], activeProfile: ASHA.id },
      clockAt: Date.now(),
      instrumented: true,
    });
    await until(() => syncs().length === 1, 'the sync at start');
    await page.clock.fastForward(300_000);
    await until(() => syncs().length === 2, 'the periodic sync');
    for (let i = 0; i < 10; i++) await page.evaluate(() => (window.__setVisible(false), window.__setVisible(true)));
    assert.equal(await intervalsOf(page, 300_000), 1);
    await until(() => syncs().length >= 3, 'the syncs of the page shown again');
    await idle(page);
    let n = syncs().length;
    assert.ok(n <= 12, `showing the page ten times made ${n - 2} syncs`);
    assert.equal(sync.inFlight.max, 1, 'one at a time');
    await page.clock.fastForward(300_000);
    await until(() => syncs().length === n + 1, 'one periodic sync');
    // Hidden, the clock stops and so does the periodic sync.
    await page.evaluate(() => window.__setVisible(false));
    assert.equal(await intervalsOf(page, 300_000), 0);
    await page.clock.fastForward(900_000);
    await idle(page);
    assert.equal(syncs().length, n + 1);
    await page.evaluate(() => window.__setVisible(true));
    await until(() => syncs().length === n + 2, 'the sync of the clock start');
    n = syncs().length;
    // From here the page's time moves only when the test moves it.
    // Ahead of the page's clock by more than a loaded machine takes between the two calls.
    await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 2000);
    for (const name of ['A1', 'A2', 'A3']) {
      await rename(page, name);
      await page.clock.fastForward(1000);
    }
    await page.clock.fastForward(1500);
    await idle(page);
    assert.equal(syncs().length, n, 'nothing before 3 s of quiet');
    await page.clock.fastForward(600);
    await until(() => syncs().length === n + 1, 'the sync after the edits');
    await idle(page);
    assert.equal(syncs().length, n + 1);
    assert.deepEqual(
      syncs()
        .at(-1)
        .body.records.map((r) => r.payload?.name),
      ['A3'],
    );
    await context.close();
  });

  it('signed out, no timer syncs', async () => {
    const { context, page } = await computer({
      settings: { profiles: [ASHA], activeProfile: ASHA.id },
      clockAt: Date.now(),
      instrumented: true,
    });
    await rename(page, 'Alone');
    await page.clock.fastForward(600_000);
    await idle(page);
    assert.equal(await intervalsOf(page, 300_000), 0);
    assert.equal(sync.requests.length, 0);
    await context.close();
  });
});

describe('two computers', () => {
  /** Runs Sync now on each computer in turn until both have nothing left to exchange. */
  async function settle(...pages) {
    for (let round = 0; round < 3; round++) {
      for (const page of pages) {
        await page.click('#btn-account');
        await page.waitForSelector('.acc-layer.is-open #acc-sync:not([disabled])');
        await page.click('#acc-sync');
        await settled(page);
        await page.keyboard.press('Escape');
      }
    }
  }

  it('concurrent edits and deletes with delayed answers, a clock ten minutes behind, and an edit made while a sync is in flight end in the same profiles', async () => {
    const email = newEmail();
    const meera = profile('p-meera', 'Meera', 3);
    const list = [ASHA, RAVI, meera];
    const a = await computer({ email, settings: { profiles: list, activeProfile: ASHA.id } });
    await until(() => syncs().length === 1, 'the first sync of A');
    // B's clock runs ten minutes behind A's and the service's.
    const b = await computer({ email, settings: { profiles: list, activeProfile: meera.id }, clockAt: Date.now() - 600_000 });
    await until(() => syncs().length === 2, 'the first sync of B');

    // Concurrent, every answer delayed: A renames Asha; B deletes Meera (Asha becomes its active
    // profile) and renames Asha too, stamped on its clock ten minutes behind, so A's edit wins.
    sync.switches.delayMs = 400;
    await rename(a.page, 'Asha by A');
    await b.page.click('#pdel');
    await b.page.waitForSelector('#set-pname');
    assert.equal(await b.page.inputValue('#set-pname'), ASHA.name);
    await rename(b.page, 'Asha by B before it saw A');
    sync.switches.delayMs = 0;
    await settle(a.page, b.page);
    assert.deepEqual(await storedNames(a.page), ['Asha by A', 'Ravi']);
    assert.deepEqual(await storedNames(b.page), ['Asha by A', 'Ravi']);

    // B, having seen A's edit, edits again and adds a profile, both stamped on its clock behind:
    // the edit is still later than the copy it changed, and both are sent.
    await rename(b.page, 'Asha by B after A');
    await b.page.click('#padd');
    await b.page.click('.pf-dialog [data-dlg-save]');
    await settle(b.page, a.page);
    assert.deepEqual(await storedNames(a.page), ['Asha by B after A', 'Profile 3', 'Ravi']);

    // An edit made while A's sync is in flight is sent by a later sync. A's request is told from
    // B's by its token: B's sync, 3 s after its last edit, may reach the service at the same moment.
    const ofA = `Bearer ${(await stored(a.page, ACCOUNT)).token}`;
    const sent = sync.requests.length;
    sync.switches.hold = (path, request) => path === '/api/sync' && request.auth === ofA;
    await a.page.click('#btn-account');
    await a.page.waitForSelector('.acc-layer.is-open #acc-sync:not([disabled])');
    await a.page.click('#acc-sync');
    const inFlight = await until(() => sync.requests.slice(sent).find((r) => r.path === '/api/sync' && r.auth === ofA), 'A in flight');
    await a.page.keyboard.press('Escape');
    await rename(a.page, 'Asha during the sync');
    await until(async () => (await storedNames(a.page)).includes('Asha during the sync'), 'the edit stored');
    assert.equal(inFlight.status, undefined, 'the edit was made while the answer waited');
    sync.release();
    await until(() => inFlight.status === 200, 'the answer to A');
    await settle(a.page, b.page);

    const want = ['Asha during the sync', 'Profile 3', 'Ravi'];
    assert.deepEqual(await storedNames(a.page), want);
    assert.deepEqual(await storedNames(b.page), want);
    assert.equal(sync.rows(email)['p-meera'].deletedAt > 0, true);
    for (const c of [a, b])
      assert.deepEqual(
        (await stored(c.page)).tombstones.map((t) => t.id),
        ['p-meera'],
      );
    assert.deepEqual([...a.errors, ...b.errors], []);
    await a.context.close();
    await b.context.close();
  });

  it('two renames of a version stamped ahead of both clocks meet on one stamp and end as the one the service holds, also after a reload', async () => {
    const email = newEmail();
    // Stamped by a third computer whose clock runs a day ahead: both renames are stamped one past it.
    const far = profile('p-far', 'Far', Date.now() + DAY);
    const settings = { profiles: [far], activeProfile: far.id };
    const a = await computer({ email, settings });
    const b = await computer({ email, settings });
    await until(() => syncs().length >= 2 && sync.inFlight.now === 0, 'the first sync of each');
    await rename(a.page, 'Far by A');
    await rename(b.page, 'Far by B');
    const stamps = await Promise.all([a, b].map(async (c) => (await stored(c.page)).profiles[0].updatedAt));
    assert.deepEqual(stamps, [far.updatedAt + 1, far.updatedAt + 1]);
    for (let pass = 0; pass < 2; pass++) {
      await settle(a.page, b.page);
      await idle(a.page);
      await idle(b.page);
      const served = sync.rows(email)['p-far'].payload.name;
      assert.deepEqual(await storedNames(a.page), [served], `A, pass ${pass}`);
      assert.deepEqual(await storedNames(b.page), [served], `B, pass ${pass}`);
      for (const c of [a, b]) {
        await c.page.reload();
        await c.page.waitForSelector('#pane-settings .card');
      }
    }
    assert.deepEqual([...a.errors, ...b.errors], []);
  });

  // KORVAN_MODEL_SEEDS (a count or a comma list) runs it for many seeds; KORVAN_SYNC_SEED repeats one.
  const modelSeeds = () => {
    const asked = process.env.KORVAN_MODEL_SEEDS?.trim();
    if (!asked) return [Number(process.env.KORVAN_SYNC_SEED ?? 20261215)];
    if (/^\d+$/.test(asked)) return Array.from({ length: Number(asked) }, (_, i) => i + 1);
    return asked.split(',').map((v) => Number(v.trim()));
  };

  it('a bounded randomized run of 200 operations ends with both computers equal to the model of what was acknowledged', async () => {
    for (const seed of modelSeeds()) await randomizedRun(seed);
  });

  async function randomizedRun(seed) {
    const email = newEmail();
    let state = seed >>> 0;
    // mulberry32: a small seeded generator, so a failing run can be repeated.
    const random = () => {
      state = (state + 0x6d2b79f5) >>> 0;
      let t = state;
      t = Math.imul(t ^ (t >>> 15), t | 1);
      t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
    sync.switches.delayFor = () => Math.floor(random() * 40);
    const pages = [];
    for (const clockAt of [undefined, Date.now() - 600_000]) {
      const context = await newContext(web.browser, { ...KOLKATA, clockAt, storage: seeds({ email, settings: { profiles: [] } }) });
      const { page, errors } = await newPage(context, `${web.dev.url}#learn`);
      await page.evaluate(async () => {
        const [{ syncProfiles }, records, actions, profiles, profileOps] = await Promise.all([
          import('/src/account/sync.ts'),
          import('/src/account/syncRecords.ts'),
          import('/src/profiles/testing/actions.ts'),
          import('/src/profiles/profiles.ts'),
          import('/src/profiles/profileOps.ts'),
        ]);
        // One computer: its lists, its edits, and its syncs one at a time, merged on arrival.
        let s = { profiles: [], tombstones: [], activeProfile: null, recent: [], place: null };
        let chain = Promise.resolve();
        window.__sim = {
          lists: () => s,
          add(name) {
            const p = profiles.newProfile(name);
            s = actions.withAdded(s, p);
            return { id: p.id, at: p.updatedAt };
          },
          edit(index, name) {
            const p = s.profiles[index % s.profiles.length];
            if (!p) return null;
            s = actions.withPatch(s, p.id, { name }, Date.now());
            return { id: p.id, at: s.profiles.find((x) => x.id === p.id).updatedAt };
          },
          remove(index) {
            const p = s.profiles[index % s.profiles.length];
            if (!p || s.profiles.length < 2) return null;
            s = actions.withDeleted(s, p.id, Date.now());
            return { id: p.id, at: s.tombstones.find((t) => t.id === p.id).deletedAt };
          },
          sync() {
            chain = chain.then(async () => {
              for (let page = 0; page < 20; page++) {
                // The merge's decision stored on the lists as they stand then, as the page stores it.
                const r = await syncProfiles(
                  () => records.syncListsOf(s),
                  (merge) => ((s = profileOps.applyProfileOps(s, merge.ops)), true),
                );
                if (!r.more) break;
              }
            });
            chain = chain.catch((err) => (window.__syncError = String(err)));
          },
          idle: () => chain,
        };
      });
      pages.push({ context, page, errors });
    }
    // The model: for each id, the latest operation that any computer made; at one stamp a deletion
    // wins, and of two edits the one whose content (here: its name) reads later.
    const model = new Map();
    const note = (op) => {
      if (!op) return;
      const last = model.get(op.id);
      const tieWon = op.at === last?.at && !last.deleted && (op.deleted || op.name > last.name);
      if (!last || op.at > last.at || tieWon) model.set(op.id, op);
    };
    for (let i = 0; i < 200; i++) {
      const { page } = pages[random() < 0.5 ? 0 : 1];
      const roll = random();
      const index = Math.floor(random() * 1000);
      const name = `n${i}`;
      if (roll < 0.25) note({ ...(await page.evaluate((n) => window.__sim.add(n), name)), name });
      else if (roll < 0.6) {
        const op = await page.evaluate(([k, n]) => window.__sim.edit(k, n), [index, name]);
        if (op) note({ ...op, name });
      } else if (roll < 0.72) {
        const op = await page.evaluate((k) => window.__sim.remove(k), index);
        if (op) note({ ...op, deleted: true });
      } else await page.evaluate(() => window.__sim.sync());
      // Now and then an operation lands while a sync is in flight.
      if (random() < 0.3) await new Promise((ok) => setTimeout(ok, Math.floor(random() * 30)));
    }
    for (let round = 0; round < 3; round++) {
      for (const { page } of pages) {
        await page.evaluate(() => window.__sim.idle());
        await page.evaluate(() => (window.__sim.sync(), window.__sim.idle()));
      }
    }
    const held = (page) =>
      page.evaluate(() =>
        window.__sim
          .lists()
          .profiles.map((p) => `${p.id}=${p.name}`)
          .sort(),
      );
    const expected = [...model.values()]
      .filter((op) => !op.deleted)
      .map((op) => `${op.id}=${op.name}`)
      .sort();
    const [first, second] = await Promise.all(pages.map(({ page }) => held(page)));
    assert.equal(await pages[0].page.evaluate(() => window.__syncError ?? null), null, `seed ${seed}`);
    assert.equal(await pages[1].page.evaluate(() => window.__syncError ?? null), null, `seed ${seed}`);
    assert.deepEqual(first, second, `seed ${seed}: the two computers differ`);
    assert.deepEqual(first, expected, `seed ${seed}: an acknowledged edit was lost`);
    assert.ok(expected.length > 3, `seed ${seed}: the run kept some profiles`);
    for (const { context } of pages) await context.close();
  }
});

describe('answers that cannot be taken', () => {
  /** Puts a profile on the account as another device would, and answers its name. */
  let remote = 0;
  function putRemote(email) {
    const n = ++remote;
    sync.put(email, [
      { kind: 'profile', id: `p-remote-${n}`, updatedAt: Date.now(), payload: { name: `Remote ${n}`, lagnaSign: 1, moonSign: 1 } },
    ]);
    return `Remote ${n}`;
  }

  it('marks nothing as held: the edit reaches the service once it answers properly again, and remote profiles still arrive', async () => {
    const email = newEmail();
    const { context, page, errors } = await computer({
      email,
      settings: { profiles: [ASHA], activeProfile: ASHA.id },
      clockAt: Date.now(),
    });
    // Answered, not only asked: a click while it runs would join it.
    await startSynced(page);
    // From here only the clicks sync: an edit's own sync, due 3 s after it, could
    // otherwise go out between two faults on a loaded machine, and the next click join it.
    await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 2000);
    await openAccount(page);
    for (const [fault, message] of [
      ['html', UNREADABLE],
      ['broken', UNREADABLE],
      ['empty', UNREADABLE],
      ['notList', UNREADABLE],
      ['future', UNREADABLE],
      ['tooMany', TOO_LARGE],
      ['tooManyBytes', TOO_LARGE],
    ]) {
      const edit = `Asha under ${fault}`;
      const account = await stored(page, ACCOUNT);
      // Set before the edit: the sync the edit schedules may run before the click on a loaded machine.
      sync.switches.fault = fault;
      await page.keyboard.press('Escape');
      await rename(page, edit);
      await openAccount(page);
      await page.click('#acc-sync');
      assert.equal((await settled(page)).warn, message, fault);
      assert.deepEqual(await stored(page, ACCOUNT), account, `${fault}: neither the cursor nor what the service holds moved`);
      assert.equal(
        (await stored(page)).profiles.some((p) => p.id.startsWith('p-junk')),
        false,
      );
      sync.switches.fault = null;
      const name = putRemote(email);
      await page.click('#acc-sync');
      assert.match((await settled(page)).ok ?? '', /^Synced — /, fault);
      assert.equal(sync.rows(email)['p-asha'].payload.name, edit, `${fault}: the edit reached the service`);
      assert.ok((await storedNames(page)).includes(name), `${fault}: the remote profile arrived`);
    }
    assert.deepEqual(
      errors.filter((e) => !/Failed to load resource/.test(e)),
      [],
    );
    await context.close();
  });

  /** Waits until the sync at start has been answered and its cursor stored. */
  const startSynced = (page) =>
    until(async () => syncs().length >= 1 && sync.inFlight.now === 0 && (await stored(page, ACCOUNT)).cursor > 0, 'the sync at start');

  it('skips each received record that cannot be read, takes the others, and moves past them for good', async () => {
    const email = newEmail();
    const { context, page, errors } = await computer({ email, settings: { profiles: [ASHA], activeProfile: ASHA.id } });
    await startSynced(page);
    // Rows another device's version let through, beside a good one; the front adds a null entry and one without an id.
    const row = (id, payload) => ({
      kind: 'profile',
      id,
      updatedAt: Date.now(),
      payload: { name: id, lagnaSign: 1, moonSign: 1, ...payload },
    });
    sync.put(email, [
      row('p-number', { name: 42 }),
      row('p-sign', { lagnaSign: 12 }),
      row('p-lat', { birth: { ...ASHA.birth, lat: '16.2' } }),
      row('p-good', { name: 'Good' }),
    ]);
    sync.switches.fault = 'junk';
    await openAccount(page);
    await page.click('#acc-sync');
    assert.equal((await settled(page)).ok, 'Synced — 0 sent, 1 received. 5 received records could not be read and were skipped.');
    assert.deepEqual(await storedNames(page), ['Asha Rao', 'Good']);
    sync.switches.fault = null;
    await page.click('#acc-sync');
    assert.equal((await settled(page)).ok, 'Already up to date.', 'the cursor moved past them');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('skips a received profile nested too deep or too large like any bad record: never stored, never sent, and the page starts', async () => {
    const email = newEmail();
    const { context, page, errors } = await computer({ email, settings: { profiles: [ASHA], activeProfile: ASHA.id } });
    await startSynced(page);
    // As deep as the service's own JSON writer goes; far past the 32 levels a profile may have.
    let nested = 0;
    for (let i = 0; i < 1_500; i++) nested = { nested };
    const row = (id, payload) => ({
      kind: 'profile',
      id,
      updatedAt: Date.now(),
      payload: { name: id, lagnaSign: 1, moonSign: 1, ...payload },
    });
    sync.put(email, [
      row('p-deep', { natal: {}, notes: nested }),
      row('p-large', { name: 'x'.repeat(6_000_000) }),
      row('p-no-offset', { birth: { ...ASHA.birth, offsetMinutes: null } }),
      row('p-good', { name: 'Good' }),
    ]);
    await openAccount(page);
    await page.click('#acc-sync');
    assert.equal((await settled(page)).ok, 'Synced — 0 sent, 2 received. 2 received records could not be read and were skipped.');
    assert.deepEqual(await storedNames(page), ['Asha Rao', 'Good', 'p-no-offset']);
    assert.equal((await stored(page)).profiles.find((p) => p.id === 'p-no-offset').birth.offsetMinutes, 330);
    // A later rename is stored and sent alone; the page starts again with what is stored.
    await page.keyboard.press('Escape');
    const n = syncs().length;
    await rename(page, 'Asha renamed');
    await until(async () => (await storedNames(page)).includes('Asha renamed'), 'the rename stored');
    await page.click('#btn-account');
    await page.click('#acc-sync');
    await settled(page);
    const sent = syncs()
      .slice(n)
      .flatMap((r) => r.body.records.map((x) => x.id));
    assert.deepEqual([...new Set(sent)], ['p-asha']);
    await page.reload();
    await page.waitForSelector('#pane-settings .card');
    assert.equal(await page.inputValue('#set-pname'), 'Asha renamed');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('an answer whose cursor is lower than the one sent keeps the larger cursor and merges its records', async () => {
    const email = newEmail();
    const { context, page, errors } = await computer({ email, settings: { profiles: [ASHA], activeProfile: ASHA.id } });
    await startSynced(page);
    const { cursor } = await stored(page, ACCOUNT);
    sync.put(email, [{ kind: 'profile', id: 'p-late', updatedAt: Date.now(), payload: { name: 'Late', lagnaSign: 1, moonSign: 1 } }]);
    sync.switches.fault = 'backwards';
    await openAccount(page);
    await page.click('#acc-sync');
    assert.match((await settled(page)).ok ?? '', /^Synced — /);
    assert.deepEqual(await storedNames(page), ['Asha Rao', 'Late']);
    assert.ok((await stored(page, ACCOUNT)).cursor >= cursor);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('a deletion made offline that lost to a later edit elsewhere is settled: the profile comes back and the deletion is not sent again', async () => {
    const email = newEmail();
    const { context, page, errors } = await computer({ email, settings: { profiles: [ASHA, RAVI], activeProfile: RAVI.id } });
    await startSynced(page);
    sync.switches.down = true;
    await page.click('#pdel');
    await until(async () => (await stored(page)).tombstones.some((t) => t.id === RAVI.id), 'the deletion stored');
    sync.put(email, [
      { kind: 'profile', id: RAVI.id, updatedAt: Date.now() + 60_000, payload: { name: 'Ravi edited', lagnaSign: 1, moonSign: 1 } },
    ]);
    sync.switches.down = false;
    await openAccount(page);
    await page.click('#acc-sync');
    await settled(page);
    await until(async () => (await storedNames(page)).includes('Ravi edited'), 'the edit back');
    const n = syncs().length;
    await page.click('#acc-sync');
    assert.equal((await settled(page)).ok, 'Already up to date.');
    assert.deepEqual(syncs()[n].body.records, [], 'the deletion is not sent again');
    assert.deepEqual(
      errors.filter((e) => !/Failed to load resource/.test(e)),
      [],
    );
    await context.close();
  });

  it('keeps on this device a profile that other devices could not read, untouched, and the Account modal says so', async () => {
    const email = newEmail();
    const odd = profile('p-odd', 42, 3);
    const { context, page, errors } = await computer({ email, settings: { profiles: [ASHA, odd], activeProfile: ASHA.id } });
    await startSynced(page);
    assert.deepEqual(
      syncs()[0].body.records.map((r) => r.id),
      ['p-asha'],
    );
    assert.deepEqual(Object.keys(sync.rows(email)), ['p-asha']);
    assert.deepEqual((await stored(page)).profiles[1], odd);
    await openAccount(page);
    assert.match(
      (await card(page)).text,
      /1 profile is not synced: other devices could not read it as stored \(a name that is not text\)\. It stays on this device as it is\./,
    );
    await screenshot(page, 'account-held-back');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('counts a change as held only when the service applied it: a dropped rename goes again', async () => {
    const email = newEmail();
    const { context, page } = await computer({ email, settings: { profiles: [ASHA], activeProfile: ASHA.id } });
    await startSynced(page);
    const n = syncs().length;
    sync.switches.fault = 'unapplied';
    await rename(page, 'Asha dropped');
    await until(() => syncs().length === n + 1 && sync.inFlight.now === 0, 'the sync after the edit');
    await openAccount(page);
    await page.click('#acc-sync');
    assert.equal(
      (await settled(page)).ok,
      'Synced — 0 of 1 sent, 0 received. The service did not apply every change, so the next sync sends 1 again.',
    );
    assert.equal(sync.rows(email)['p-asha'].payload.name, 'Asha Rao');
    sync.switches.fault = null;
    await page.click('#acc-sync');
    assert.equal((await settled(page)).ok, 'Synced — 1 sent, 0 received.');
    assert.equal(sync.rows(email)['p-asha'].payload.name, 'Asha dropped');
    await context.close();
  });

  it('with the clock two years behind the service, keeps a stored cursor ahead of it and syncs both ways', async () => {
    const email = newEmail();
    const storage = seeds({ email, settings: { profiles: [ASHA], activeProfile: ASHA.id } });
    // A cursor stored by an earlier version, on the service's time, which runs two years ahead of this computer.
    const cursor = Date.now() - 1000;
    storage[ACCOUNT] = JSON.stringify({ ...JSON.parse(storage[ACCOUNT]), cursor });
    const first = putRemote(email);
    const context = await newContext(web.browser, { ...KOLKATA, storage, clockAt: Date.now() - 2 * 365 * DAY });
    const { page, errors } = await newPage(context, web.dev.url);
    await page.waitForSelector('#pane-settings .card');
    await until(async () => (await storedNames(page)).includes(first), 'the remote profile');
    assert.equal(syncs()[0].body.since, cursor);
    assert.equal(sync.rows(email)['p-asha'].payload.name, 'Asha Rao');
    await rename(page, 'Asha two years behind');
    const second = putRemote(email);
    await openAccount(page);
    await page.click('#acc-sync');
    assert.equal((await settled(page)).ok, 'Synced — 1 sent, 1 received.');
    assert.ok((await storedNames(page)).includes(second));
    assert.equal(sync.rows(email)['p-asha'].payload.name, 'Asha two years behind');
    assert.ok((await stored(page, ACCOUNT)).cursor > (await page.evaluate(() => Date.now())) + 300 * DAY);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('with storage nearly full the received profile is not counted as stored: the save notice shows, and the next sync receives it again', async () => {
    const email = newEmail();
    const { context, page } = await computer({ email, settings: { profiles: [ASHA], activeProfile: ASHA.id } });
    await until(
      async () => syncs().length >= 1 && sync.inFlight.now === 0 && (await stored(page, ACCOUNT)).cursor > 0,
      'the sync at start',
    );
    sync.put(email, [
      { kind: 'profile', id: 'p-big', updatedAt: Date.now(), payload: { name: 'B'.repeat(4000), lagnaSign: 1, moonSign: 1 } },
    ]);
    // Full but for a little: room for the sign-in's small changes, not for the profile (nor for its waiting copy).
    await fillStorage(page, 150);
    const account = await stored(page, ACCOUNT);
    await openAccount(page);
    await page.click('#acc-sync');
    assert.equal((await settled(page)).warn, NOT_STORED);
    assert.equal(await page.locator('#save-notice').isVisible(), true);
    assert.match(await page.locator('#save-notice').textContent(), /^Settings change not saved: this browser's storage is full\./);
    assert.deepEqual(await stored(page, ACCOUNT), account, 'the cursor did not move past the profile');
    await freeStorage(page);
    await page.click('#acc-sync');
    assert.match((await settled(page)).ok, /^Synced — \d+ sent, 1 received\.$/);
    assert.ok(
      (await stored(page)).profiles.some((p) => p.id === 'p-big'),
      'the profile is stored',
    );
    await context.close();
  });
});

describe('sign-ins that cannot be kept or sent', () => {
  it('signing in with storage full says so, keeps no session on the service, and works once there is room', async () => {
    const email = newEmail();
    sync.createAccount(email, PASSWORD);
    const { context, page } = await computer();
    const sessions = sync.tokenCount();
    await fillStorage(page);
    await openAccount(page);
    await type(page, email, PASSWORD);
    await page.click('#acc-in');
    assert.equal(
      (await settled(page)).warn,
      'Signed in, but this browser would not store the sign-in (its storage may be full), so you are still signed out here.',
    );
    assert.equal((await button(page)).text, 'Sign in');
    assert.equal(await stored(page, ACCOUNT), null);
    await until(() => sync.tokenCount() === sessions, 'the session ended on the service');
    await freeStorage(page);
    await type(page, email, PASSWORD);
    await page.click('#acc-in');
    assert.equal((await settled(page)).ok, 'Already up to date.');
    assert.equal((await button(page)).in, true);
    await context.close();
  });

  it('a stored token that can never be sent counts as signed out and asks for a new sign-in', async () => {
    for (const token of ['abcdefgh\r\nX-Other: 1', 'x'.repeat(1_000_000)]) {
      const context = await newContext(web.browser, {
        ...KOLKATA,
        storage: { ...seeds(), [ACCOUNT]: JSON.stringify({ token, email: 'a@example.com', since: 1, cursor: 0 }) },
      });
      const { page } = await newPage(context, web.dev.url);
      await page.waitForSelector('#pane-settings .card');
      assert.equal((await button(page)).text, 'Sign in');
      await openAccount(page);
      const c = await card(page);
      assert.equal(c.warn, 'The sign-in stored on this device cannot be used any more. Sign in again.');
      assert.match(c.text, /this device only/);
      assert.equal(sync.requests.length, 0, 'nothing was sent');
      await context.close();
    }
  });

  it('Sync now during a slow background sync shows it running, waits for it, and then sends the edit made meanwhile', async () => {
    const email = newEmail();
    const { context, page } = await computer({ email, settings: { profiles: [ASHA], activeProfile: ASHA.id } });
    await until(() => syncs().length >= 1 && sync.inFlight.now === 0, 'the sync at start');
    const before = syncs().length;
    // The background sync receives this, so its counts are not those of the click's own exchange.
    sync.put(email, [{ kind: 'profile', id: 'p-remote', updatedAt: Date.now(), payload: { name: 'Remote', lagnaSign: 0, moonSign: 0 } }]);
    // The background sync's answer waits until the click has been made.
    sync.switches.hold = true;
    await rename(page, 'Asha in the background');
    await until(() => sync.inFlight.now === 1, 'the sync after the edit in flight');
    // Made after the background sync was sent: only a sync of its own carries it.
    await rename(page, 'Asha before Sync now');
    await openAccount(page);
    assert.match((await card(page)).text, /A sync is running; Sync now waits for it\./);
    await screenshot(page, 'account-sync-running');
    await page.click('#acc-sync');
    assert.equal(await page.textContent('#acc-sync'), 'Syncing…');
    sync.release();
    assert.equal((await settled(page)).ok, 'Synced — 1 sent, 0 received.');
    assert.equal(sync.rows(email)[ASHA.id].payload.name, 'Asha before Sync now', 'the service holds the edit when Sync now is done');
    // (The sync 3 s after the second edit may come on top.)
    assert.ok(syncs().length >= before + 2, 'the background exchange, then one of its own');
    assert.doesNotMatch((await card(page)).text, /A sync is running/);
    await context.close();
  });
});

describe('one sign-in, two windows', () => {
  it('a sync answered after the other window signed in anew leaves that sign-in as it wrote it', async () => {
    const first = newEmail();
    const second = newEmail();
    sync.createAccount(second, PASSWORD);
    const context = await newContext(web.browser, {
      ...KOLKATA,
      storage: seeds({ email: first, settings: { profiles: [ASHA], activeProfile: ASHA.id } }),
    });
    const a = await newPage(context, web.dev.url);
    const b = await newPage(context, web.dev.url);
    await until(() => syncs().length >= 2 && sync.inFlight.now === 0, 'the syncs at start');
    // A's sync is answered only after B's new sign-in is stored.
    sync.switches.hold = (path) => path === '/api/sync';
    await openAccount(a.page);
    await a.page.click('#acc-sync');
    await until(() => sync.inFlight.now === 1, 'the sync of A in flight');
    await openAccount(b.page);
    await b.page.click('#acc-out');
    await b.page.waitForSelector('.acc-layer.is-open #acc-email');
    await type(b.page, second, PASSWORD);
    await b.page.click('#acc-in');
    await until(async () => (await stored(b.page, ACCOUNT))?.email === second, 'the new sign-in');
    const theirs = await stored(b.page, ACCOUNT);
    // A's answer arrives after the new sign-in: it belongs to the sign-in that is over, and writes nothing.
    sync.release();
    await until(async () => !(await card(a.page)).busy, "A's sync done");
    assert.equal((await stored(a.page, ACCOUNT)).token, theirs.token);
    await until(async () => (await card(b.page)).ok !== null, "B's first sync");
    const after = await stored(a.page, ACCOUNT);
    assert.equal(after.token, theirs.token);
    assert.ok(after.cursor > 0, "B's cursor is stored");
    assert.equal((await button(a.page)).title, `Signed in as ${second}`);
    await context.close();
  });
});

describe('a password typed, then a redraw before "Sign in"', () => {
  it("keeps it when this window's own sync, started by its clock, ends after a sign-out", async () => {
    const first = newEmail();
    const second = newEmail();
    sync.createAccount(second, PASSWORD);
    sync.switches.hold = (path) => path === '/api/sync';
    const { context, page } = await computer({ email: first });
    await until(() => sync.inFlight.now === 1, 'the sync at start in flight');
    await openAccount(page);
    await page.click('#acc-out');
    await page.waitForSelector('.acc-layer.is-open #acc-email');
    await type(page, second, PASSWORD);
    sync.release();
    await until(async () => sync.inFlight.now === 0 && !(await card(page)).text.includes('A sync is running'), 'the sync ended and drawn');
    await page.click('#acc-in');
    assert.equal((await settled(page)).ok, 'Already up to date.');
    assert.equal((await stored(page, ACCOUNT)).email, second);
    await context.close();
  });

  it("keeps it when the other window's change of the sign-in arrives", async () => {
    const email = newEmail();
    sync.createAccount(email, PASSWORD);
    const { context, page } = await computer();
    await openAccount(page);
    await type(page, email, PASSWORD);
    // What the page hears when another window stores the sign-in (its fold of this window's sign-out, say).
    await page.evaluate((key) => {
      dispatchEvent(new StorageEvent('storage', { key, newValue: 'null', storageArea: localStorage }));
    }, ACCOUNT);
    await page.click('#acc-in');
    assert.equal((await settled(page)).ok, 'Already up to date.');
    assert.equal((await stored(page, ACCOUNT)).email, email);
    await context.close();
  });
});

describe('a sync, many times and beside another window', () => {
  const MANY = 2_000;
  /** A computer signed in to an account of MANY profiles, with the first sync done and the Account card open. */
  async function signedInToMany() {
    const email = newEmail();
    sync.createAccount(email, PASSWORD);
    sync.put(
      email,
      Array.from({ length: MANY }, (_, n) => ({
        kind: 'profile',
        id: `p-m-${n}`,
        updatedAt: n + 1,
        payload: { name: `Many ${n}`, lagnaSign: n % 12, moonSign: 0 },
      })),
    );
    const context = await newContext(web.browser, { ...KOLKATA, storage: seeds({ email }) });
    const a = await newPage(context, web.dev.url);
    await until(async () => (await stored(a.page)).profiles?.length >= MANY, 'the first sync');
    await idle(a.page);
    return { context, a, email };
  }
  /** One "Sync now" in the open card, to its notice. */
  async function syncNow(page) {
    const before = syncs().length;
    await page.click('#acc-sync');
    await until(async () => syncs().length > before && !(await card(page)).busy && (await card(page)).ok !== null, 'the sync');
  }

  it('keeps no memory per sync: the heap after garbage collection stays flat over 40 syncs', { timeout: 240_000 }, async () => {
    const { context, a } = await signedInToMany();
    await openAccount(a.page);
    const cdp = await context.newCDPSession(a.page);
    const heap = async () => {
      await cdp.send('HeapProfiler.collectGarbage');
      await cdp.send('HeapProfiler.collectGarbage');
      return (await cdp.send('Runtime.getHeapUsage')).usedSize;
    };
    for (let i = 0; i < 5; i++) await syncNow(a.page);
    const before = await heap();
    const SYNCS = 40;
    for (let i = 0; i < SYNCS; i++) await syncNow(a.page);
    const perSync = ((await heap()) - before) / SYNCS;
    // A record kept per sync held a copy of the account's synced map: about 170 KB each.
    assert.ok(perSync < 40_000, `the heap grew by ${Math.round(perSync)} bytes a sync`);
  });

  it(
    'does not wait for another window of the computer, even one that does not run: it sees the sync once it runs again',
    { timeout: 180_000 },
    async () => {
      const { context, a, email } = await signedInToMany();
      const b = await newPage(context, web.dev.url);
      await b.page.waitForSelector('#pane-settings .card');
      await idle(b.page);
      await a.page.bringToFront();
      sync.put(email, [
        { kind: 'profile', id: 'p-late', updatedAt: MANY + 10, payload: { name: 'Late arrival', lagnaSign: 1, moonSign: 1 } },
      ]);
      const cdp = await context.newCDPSession(b.page);
      await cdp.send('Page.setWebLifecycleState', { state: 'frozen' });
      await openAccount(a.page);
      for (let i = 0; i < 3; i++) await syncNow(a.page);
      assert.ok(
        (await stored(a.page)).profiles.some((p) => p.name === 'Late arrival'),
        'the new profile is stored',
      );
      await cdp.send('Page.setWebLifecycleState', { state: 'active' });
      await b.page.bringToFront();
      // Running again, it goes on from what A stored: its own sync is done and changes nothing.
      await openAccount(b.page);
      await syncNow(b.page);
      const names = (await stored(b.page)).profiles.map((p) => p.name);
      assert.equal(names.length, MANY + 1);
      assert.ok(names.includes('Late arrival'));
    },
  );
});

describe('the Account modal', () => {
  it('looks right signed out and signed in, at 400 and 1080 px', async () => {
    for (const width of [400, 1080]) {
      const email = width === 400 ? 'a.very.long.address.for.a.narrow.panel@example.com' : newEmail();
      const { context, page } = await computer({ viewport: { width, height: 760 } });
      await openAccount(page);
      await type(page, 'x', 'short');
      await page.click('#acc-in');
      await settled(page);
      await screenshot(page, `account-signed-out-${width}`);
      await context.close();
      const signed = await computer({ email, viewport: { width, height: 760 } });
      await until(() => syncs().length > 0, 'the sync at start');
      await openAccount(signed.page);
      await signed.page.click('#acc-sync');
      await settled(signed.page);
      await signed.page.click('.acc-danger summary');
      const fits = await signed.page.evaluate(() => {
        const r = document.querySelector('.acc-modal').getBoundingClientRect();
        return r.left >= 0 && r.right <= innerWidth && document.querySelector('.acc-modal').scrollWidth <= r.width + 1;
      });
      assert.equal(fits, true);
      await screenshot(signed.page, `account-signed-in-${width}`);
      await signed.context.close();
      sync.reset();
    }
  });
});
