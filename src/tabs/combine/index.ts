/** The Combine tab: the combination composer, its tables, the tab's view and the reading's text file. */
export * from './tables';
export * from './words';
export * from './dignity';
export * from './notes';
export * from './reading';
export * from './compose';
export * from './exportText';
export * from './selection';
export * from './combineMarkup';
export * from './exportActions';
export * from './combine';
