// One local storage for every window, kept across a restart.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { fileNotes, keptRecords, waitFor } from '../lib/desktop.mjs';
import { closeDesktop, openDesktop, startDriverIn } from '../lib/desktopFixture.mjs';

let desk;

before(async () => {
  desk = await openDesktop({ driver: false });
});

after(() => closeDesktop(desk));

test('a value stored by one window is read by another and survives a restart', async () => {
  const first = await startDriverIn(desk, { windows: ['main', 'learn'] });
  try {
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
  const second = await startDriverIn(desk, { windows: ['panel'] });
  try {
    assert.equal(await second.eval('panel', `return localStorage.getItem('korvan.e2e.v1')`), '{"n":42}');
  } finally {
    await second.quit();
  }
});

test('notes filed in both main-application windows just before Quit are all stored', async () => {
  const NOTES = 10;
  const labels = ['main', 'panel'];
  const first = await startDriverIn(desk, { windows: labels });
  let locks;
  try {
    locks = await first.eval('main', `return typeof navigator.locks?.request === 'function'`);
    // Each window files its notes at once, through the box and Enter; Quit follows straight away.
    await Promise.all(labels.map((label) => fileNotes(first, label, label, NOTES)));
  } finally {
    await first.quit();
  }
  const second = await startDriverIn(desk);
  try {
    const texts = (await keptRecords(second)).notes;
    const wanted = labels.flatMap((label) => Array.from({ length: NOTES }, (_, i) => `${label}-${i}`)).sort();
    assert.deepEqual(texts, wanted, `with${locks ? '' : 'out'} Web Locks`);
  } finally {
    await second.quit();
  }
});
