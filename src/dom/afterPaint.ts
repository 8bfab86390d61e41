/** Runs work once the page has had a chance to paint what is on it now. */
export type AfterPaint = (work: () => void) => void;

/** After the next frame, in a task of its own; without frames (tests, a hidden page's fallback), in the next task. */
export const afterPaint: AfterPaint = (work) => {
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => setTimeout(work, 0));
  else setTimeout(work, 0);
};
