/** Telling stored and received values apart before they are read. */

/** Whether a stored or received value is a plain record (an object that is not a list). */
export const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
