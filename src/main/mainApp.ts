import { loadSettings, updateSettings, type Settings } from './settings';

/**
 * Starts the main application of this page: loads the settings record once and
 * stores it with the open tab, the start's first write (a first start thereby
 * stores the defaults with the detected place).
 * @returns the page's in-memory settings record
 */
export function mainApp(): Settings {
  const loaded = loadSettings();
  return updateSettings({ tab: loaded.tab });
}
