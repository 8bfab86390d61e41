// One local storage for every window, kept across a restart.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startDisplay, tempHome, startDriver, sleep } from '../lib/desktop.mjs';

let display;
let home;

before(async () => {
  display = await startDisplay();
  home = await tempHome();
});

after(async () => {
  await home?.remove();
  await display?.close();
});

test('a value stored by one window is read by another and survives a restart', async () => {
  const first = await startDriver(display, home.path);
  try {
    await first.waitLoaded('main');
    await first.waitLoaded('learn');
    await first.eval('main', `localStorage.setItem('korvan.e2e.v1', JSON.stringify({ n: 42 })); return null;`);
    // another window's web process sees the write a moment later, not at once
    let seen = null;
    for (const deadline = Date.now() + 10_000; seen !== '{"n":42}' && Date.now() < deadline; await sleep(100)) {
      seen = await first.eval('learn', `return localStorage.getItem('korvan.e2e.v1')`);
    }
    assert.equal(seen, '{"n":42}');
    await sleep(1500); // the web view writes storage to disk shortly after a change
  } finally {
    await first.quit();
  }
  const second = await startDriver(display, home.path);
  try {
    await second.waitLoaded('panel');
    assert.equal(await second.eval('panel', `return localStorage.getItem('korvan.e2e.v1')`), '{"n":42}');
  } finally {
    await second.quit();
  }
});
