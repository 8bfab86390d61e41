/** The Settings tab. */
export { renderSettings, typedPlace } from './settings';
export { activeProfileOf, AGREEMENT_TEXT, HORA_MODES, settingsMarkup, type SettingsOptions, type SettingsTabRecord } from './settingsMarkup';
