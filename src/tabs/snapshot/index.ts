/** The Snapshot tab, its forecast chart and bar sheet, the dasha strip and the day timeline. */
export { renderSnapshot, type OutlookView, type SnapshotOptions } from './snapshot';
export { forecastSeries } from './forecastSeries';
export { SnapshotCaches, type AreaReadingCache, type OutlookState, type SnapshotStores, type TableStore } from './caches';
export type { AfterPaint } from '../../dom/afterPaint';
export { areaByAreaCard, areaRow, lifeAreaBlock, type AnyAreaReading, type ReadingSpan } from './areasMarkup';
export {
  contactPairText,
  contactRow,
  contactsCard,
  ALL_CONTACTS,
  transitOnBirthCard,
  ASPECT_WORDS,
  CONTACT_LIST_SIZE,
  type ContactPrefs,
} from './contactsMarkup';
export { highlightsCard, nextRashiCard } from './sideCards';
export { barDateText, barIsNow, barLabel, forecastChart, OUTLOOK_RANGES, type OutlookRange } from './forecastChart';
export { areaMeter, closeBarSheet, driverBlock, openBarSheet, renderBarSheet, sheetRoot, signedFixed, stepBarSheet } from './barSheet';
export { dashaStripCard, placeDashaZoom } from './dashaStrip';
export { cutAround, hourTicks, todayTimelineCard, KAAL_TOPICS } from './timeline';
export { infoButton, joinAnd, pointAbbr, pointName } from './small';
