/** The settings record changed outside a page, as another window's save would change it. */
import { settingsOps, settingsRecord, type PageState, type SettingsChange } from '../settings';

/**
 * Stores one change of the settings, applied to the record as stored at its
 * turn, so what another window stored meanwhile is kept. The caller makes
 * the answer its in-memory record.
 * @param change fields to set now, or operations
 * @returns the record as stored (as it would have been, when the write failed), once written
 */
export async function updateSettings(change: SettingsChange): Promise<PageState> {
  const record = settingsRecord();
  await record.update(settingsOps(change, record.current.changedAt));
  return record.current;
}
