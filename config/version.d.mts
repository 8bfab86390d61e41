// Types for importers that name the file with its .mjs extension.
export * from './version';
