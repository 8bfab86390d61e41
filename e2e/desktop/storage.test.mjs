// One local storage for every window, kept across a restart.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startDisplay, tempHome, startDriver, waitFor } from '../lib/desktop.mjs';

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
    await waitFor(async () => (await first.eval('learn', `return localStorage.getItem('korvan.e2e.v1')`)) === '{"n":42}', {
      timeoutMs: 10_000,
      what: 'the write seen by the other window',
    });
  } finally {
    // Quit itself puts the write on disk.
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
