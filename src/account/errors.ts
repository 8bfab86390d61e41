/**
 * The failures of the account and its sync: a short code and the English
 * message the page shows as it stands.
 */
import { MAX_ANSWER_BYTES, MAX_ANSWER_RECORDS } from './syncRecords';

/** Codes of account failures; a service may answer codes of its own. */
export type AccountErrorCode =
  'bad_email' | 'weak_password' | 'signed_out' | 'offline' | 'timeout' | 'unsafe_host' | 'server' | (string & {});

/** The messages of the client's own failures. */
export const ACCOUNT_MESSAGES = Object.freeze({
  badEmail: 'That does not look like an email address.',
  weakPassword: 'Use at least 10 characters.',
  signedOut: 'You are signed out.',
  expired: 'That session expired. Sign in again.',
  offline: 'No connection. Your charts are safe on this device.',
  /** What the Account modal shows for `offline` while the page itself is online. */
  unreachable: 'The account service could not be reached. What you typed is kept; your charts are safe on this device.',
  timeout: 'The server did not answer in time. Your charts are safe on this device.',
  server: 'The server could not do that.',
  noSession: 'The server did not start a session. Try again.',
  unsafeHost: 'The account service is not on a secure address, so nothing was sent.',
  unreadable: 'The service answered something this version cannot read. Your charts are safe on this device.',
  tooLarge: `The service sent more than one answer may hold (${MAX_ANSWER_RECORDS.toLocaleString('en')} profiles or ${MAX_ANSWER_BYTES / 2 ** 20} MB), so none of it was taken. Your charts are safe on this device.`,
  endless: 'The service kept saying it had more to send. What arrived is kept; the next sync goes on from there.',
  notStored: 'The received profiles could not be saved on this device, so the next sync brings them again.',
  signInNotStored: 'Signed in, but this browser would not store the sign-in (its storage may be full), so you are still signed out here.',
  unusableToken: 'The sign-in stored on this device cannot be used any more. Sign in again.',
  /** What an action shows for a failure that carries no message. */
  fallback: 'That did not work.',
});

/** An account or sync failure: `code` for the program, `message` for the user. */
export class AccountError extends Error {
  constructor(
    readonly code: AccountErrorCode,
    message: string,
  ) {
    super(message);
    this.name = 'AccountError';
  }
}

/** Failures at which nothing reached the service (a request past its deadline may not have). */
const UNSENT: ReadonlySet<AccountErrorCode> = new Set(['bad_email', 'weak_password', 'offline', 'timeout', 'unsafe_host']);

/**
 * Whether a failure of a request came from the service: what was sent
 * reached it and was answered. A failure of another kind (not an
 * AccountError) is not known to have.
 */
export function reachedService(err: unknown): boolean {
  return err instanceof AccountError && !UNSENT.has(err.code);
}

/** The text an account action shows for a failure: its message, else "That did not work.". */
export function failureMessage(err: unknown): string {
  const message = err instanceof Error ? err.message : '';
  return message || ACCOUNT_MESSAGES.fallback;
}
