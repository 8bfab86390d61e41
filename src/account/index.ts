/** The optional account and its profile sync. */
export { AccountController, MAX_STALLED_PAGES, SYNC_DELAY_MS, SYNC_PERIOD_MS, syncMessage, type AccountHost } from './controller';
export { ACCOUNT_KEY, accountInfo, isSignedIn, readAccount, writeAccount, type AccountInfo, type AccountRecord } from './record';
export { AccountError } from './errors';
export { accountCardHtml, renderAccountButton, type AccountViewState } from './view';
