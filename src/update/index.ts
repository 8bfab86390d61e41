/** The version check's public surface. */
export * from './update';
