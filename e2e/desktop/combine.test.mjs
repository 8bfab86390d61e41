// The Combine tab inside the desktop program: "Download .txt" goes through
// save_text into the home folder's Downloads, beside a file of the same
// name (left as it was), and the tab shows the file it was saved to.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { screenshot, waitFor } from '../lib/desktop.mjs';
import { closeDesktop, openDesktop } from '../lib/desktopFixture.mjs';

const NAME = 'korvan-surya-and-shani-in-the-same-rashi-in-the-10t.txt';
let display;
let home;
let driver;

before(async () => {
  ({ display, home, driver } = await openDesktop({
    prepareHome: async (path) => {
      await mkdir(join(path, 'Downloads'));
      await writeFile(join(path, 'Downloads', NAME), 'an older reading');
    },
  }));
});

after(() => closeDesktop({ display, home, driver }));

test('the reading is saved by the desktop program and the tab names the file', async () => {
  // A change of the page still waiting for its lock is written as the page unloads, over the record
  // set here behind its back; set it again until the reloaded page opens on Combine.
  await waitFor(
    async () => {
      await driver.eval(
        'main',
        `localStorage.setItem('korvan.settings.v1', JSON.stringify({ tab: 'combine' })); location.reload(); return null;`,
      );
      return waitFor(() => driver.eval('main', `return !!document.querySelector('#pane-combine [data-download]')`), {
        what: 'the Combine tab',
        timeoutMs: 30000,
      });
    },
    { what: 'the Combine tab after a reload', timeoutMs: 120000 },
  );
  await driver.eval('main', `await window.__KORVAN__.window('show', 'main'); return null;`);
  // painted once the window is shown: two frames later
  await driver.eval('main', `await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))); return null;`);
  await driver.eval('main', `document.querySelector('#pane-combine [data-download]').click(); return null;`);
  const said = await waitFor(
    () =>
      driver.eval(
        'main',
        `const t = document.getElementById('cb-said').textContent; return t.startsWith('saved to') || t === 'could not save' ? t : null`,
      ),
    { what: 'the save status' },
  );
  await screenshot(display, 'desktop-combine-saved');
  const saved = NAME.replace(/\.txt$/, ' (2).txt');
  assert.equal(said, `saved to ${saved}`);
  assert.equal(await readFile(join(home.path, 'Downloads', NAME), 'utf8'), 'an older reading');
  const text = await readFile(join(home.path, 'Downloads', saved), 'utf8');
  assert.deepEqual(text.split('\n').slice(0, 3), [
    'KORVAN · combination reading',
    '─'.repeat(60),
    'Surya and Shani in the same rashi in the 10th house in Hasta',
  ]);
  // the date is in the web view's own locale ("15 Dec 2026", "Dec 15, 2026")
  assert.match(text.split('\n')[3], /^No lagna set · \S.*\d{4}$/);
});
