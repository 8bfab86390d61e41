/** The Kaala tab and its panchang month calendar. */
export { renderKaala } from './kaala';
export { renderCalendar } from './calendar';
export { dialCaption, kaalaMarkup, type KaalaOptions } from './kaalaMarkup';
export { calendarMarkup, moonIcon, moonLitFraction, moonLitPath, moonPhaseName, tithiCode, type CalendarOptions } from './calendarMarkup';
export { DIAL_MODES, DIAL_TITLES, WEEKDAY_HEADS } from './tables';
