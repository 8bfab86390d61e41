/**
 * The notice that tells the user a change was not saved, and why. One
 * element in the page, shown on a failed write, hidden when the user
 * dismisses it or when a later write stores everything that waited.
 */
import { patch } from '../dom/patch';
import { html } from '../format/html';
import { noticeElement } from '../dom/notice';
import type { WriteFailure } from '../storage/storage';

/** Which record a failed write was for, as the notice names it. */
export type RecordName = 'settings' | 'journal';

const REASONS: Readonly<Record<WriteFailure, (record: RecordName) => string>> = Object.freeze({
  full: () => "this browser's storage is full",
  unavailable: () => 'this browser does not let the page store anything',
  unkept: (record: RecordName) => `the stored ${record} cannot be read and there is no room to keep a copy of it, so it is left as it was`,
  refused: () => 'the browser refused to store it',
});

/**
 * The notice's sentence for a failed write.
 * @param record the record that was not written
 * @param failure why not
 * @param held whether not even the change's waiting copy could be stored: it is in this window only
 */
export function saveFailureText(record: RecordName, failure: WriteFailure, held = false): string {
  const what = record === 'journal' ? 'Journal' : 'Settings';
  const after = held
    ? 'It is held in this window only until there is room: keep this window open.'
    : 'It stays in this window and is saved with your next change.';
  return `${what} change not saved: ${REASONS[failure](record)}. ${after}`;
}

const NOTICE_ID = 'save-notice';

/**
 * Shows the notice with the sentence for a failed write, made once per page
 * and placed before the status bar.
 * @param onRetry called by the notice's "Try again" button
 * @param held whether the change is in this window only (see saveFailureText)
 */
export function showSaveFailure(doc: Document, record: RecordName, failure: WriteFailure, onRetry: () => void, held = false): void {
  const el = noticeElement(doc, NOTICE_ID, 'save-notice', (e) => {
    const button = e.target instanceof Element ? e.target.closest<HTMLElement>('[data-notice]') : null;
    if (!button) return;
    hideSaveNotice(doc);
    if (button.dataset.notice === 'retry') retryOf.get(doc)?.();
  });
  retryOf.set(doc, onRetry);
  patch(
    el,
    html`<p class="save-notice-text">${saveFailureText(record, failure, held)}</p><button class="btn save-notice-retry" type="button" data-notice="retry">Try again</button><button class="icon-btn save-notice-close" type="button" data-notice="dismiss" title="Dismiss" aria-label="Dismiss">✕</button>`,
  );
  el.hidden = false;
}

const retryOf = new WeakMap<Document, () => void>();

/** Hides the notice, when there is one. */
export function hideSaveNotice(doc: Document): void {
  const el = doc.getElementById(NOTICE_ID);
  if (el) el.hidden = true;
}
