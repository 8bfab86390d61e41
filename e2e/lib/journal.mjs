// What the journal's browser tests share: the stored keys, a start on the
// Journal tab with a stored journal, and filing a note in the current hora.
import { JOURNAL, SETTINGS, settingsSeed } from './fixtures.mjs';

export { JOURNAL, SETTINGS };

/** Storage seed that opens the Journal tab, with the journal as given (an object, or a text as stored). */
export const onJournal = (journal) => ({
  ...settingsSeed({ tab: 'journal' }),
  ...(journal === undefined ? {} : { [JOURNAL]: typeof journal === 'string' ? journal : JSON.stringify(journal) }),
});

/** Types into the current hora's box and files it with Enter; answers that hora's index. */
export async function fileNow(page, text) {
  const box = page.locator('#pane-journal .jr.is-now textarea.jr-input');
  await box.click();
  await box.fill(text);
  await box.press('Enter');
  return Number(await page.getAttribute('#pane-journal .jr.is-now', 'data-slot'));
}
