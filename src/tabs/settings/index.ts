/** The Settings tab. */
export { renderSettings, typedPlace } from './settings';
export { AGREEMENT_TEXT, HORA_MODES, settingsMarkup, type SettingsOptions, type SettingsTabRecord } from './settingsMarkup';
