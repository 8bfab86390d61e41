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

test('notes filed in both main-application windows just before Quit are all stored', async () => {
  const NOTES = 10;
  const labels = ['main', 'panel'];
  const first = await startDriver(display, home.path);
  let locks;
  try {
    for (const label of labels) await first.waitLoaded(label);
    locks = await first.eval('main', `return typeof navigator.locks?.request === 'function'`);
    for (const label of labels) {
      await first.eval(label, `document.querySelector('.tab[data-tab="journal"]').click(); return null;`);
    }
    // Each window files its notes at once, through the box and Enter; Quit follows straight away.
    await Promise.all(
      labels.map((label) =>
        first.eval(
          label,
          `for (let i = 0; i < ${NOTES}; i++) {
             const box = document.querySelector('#pane-journal .jr.is-now textarea.jr-input');
             box.value = '${label}-' + i;
             box.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
           }
           return null;`,
        ),
      ),
    );
  } finally {
    await first.quit();
  }
  const second = await startDriver(display, home.path);
  try {
    await second.waitLoaded('main');
    const texts = await second.eval(
      'main',
      `const j = JSON.parse(localStorage.getItem('korvan.journal.v1') || '{}');
       return Object.values(j).flatMap((list) => (Array.isArray(list) ? list.map((e) => e.text) : [])).sort();`,
    );
    const wanted = labels.flatMap((label) => Array.from({ length: NOTES }, (_, i) => `${label}-${i}`)).sort();
    assert.deepEqual(texts, wanted, `with${locks ? '' : 'out'} Web Locks`);
  } finally {
    await second.quit();
  }
});
