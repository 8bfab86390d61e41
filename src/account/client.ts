/**
 * The client of the account and sync service: one JSON request at a time
 * under a deadline, sign-up, sign-in, sign-out and account deletion. The
 * bearer token travels only in the Authorization header of requests to the
 * configured service host, never anywhere else.
 */
import { HOSTS } from '../config/hosts';
import { ACCOUNT_MESSAGES as M, AccountError } from './errors';
import { changeAccount, readAccount, usableToken, writeAccount, type AccountInfo } from './record';
import { isObject } from '../lib/records';

/** How long one request may take, answer body included, before it counts as failed (ms). */
export const REQUEST_TIMEOUT_MS = 20_000;

/** The shortest password accepted, in characters as typed. */
export const MIN_PASSWORD_CHARS = 10;

/** The longest message of the service that is shown, in characters. */
const MAX_MESSAGE_CHARS = 300;

const LOOPBACK = new Set(['127.0.0.1', 'localhost', '[::1]']);

/**
 * The service's base address, its origin with the path "/api"; null when the
 * origin is neither HTTPS nor plain HTTP on this machine, so that credentials
 * never cross the network unencrypted.
 * @param origin the configured service origin
 */
export function apiBase(origin: string = HOSTS.api): string | null {
  let url: URL;
  try {
    url = new URL(origin);
  } catch {
    return null;
  }
  const safe = url.protocol === 'https:' || (url.protocol === 'http:' && LOOPBACK.has(url.hostname));
  return safe ? `${url.origin}/api` : null;
}

/** Options of one request. */
export interface RequestOptions {
  /** sent as JSON */
  body?: unknown;
  /** sends the stored token; without a stored sign-in nothing is sent */
  auth?: boolean;
  /** deadline in ms (default REQUEST_TIMEOUT_MS) */
  timeoutMs?: number;
  /** the largest answer body read, in bytes; a larger one throws too_large unread */
  maxBytes?: number;
  /** with `auth`, this token instead of the stored one (a sign-in that could not be stored) */
  bearer?: string;
}

function parseBody(text: string): unknown {
  if (!text) return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

const shortText = (v: unknown): string => (typeof v === 'string' ? v.trim().slice(0, MAX_MESSAGE_CHARS) : '');

/** Removes the stored sign-in of this token by its operation; a sign-in made anew meanwhile stays. */
const forget = (token: string | null): Promise<boolean> => changeAccount([{ op: 'signOut', token }]);

/**
 * One request to the service.
 * @param method HTTP method
 * @param path appended to the base address ("/sync")
 * @returns the answer's JSON body, an empty object when it had none
 * @throws AccountError: unsafe_host when the service's address is not safe
 *   (nothing sent), signed_out without a stored sign-in (nothing sent) or on
 *   a 401 to an authenticated call (the stored sign-in is removed first),
 *   offline when nothing could be sent, timeout past the deadline, else the
 *   answer's `error` (default server) with its `message`
 */
export async function apiRequest(method: string, path: string, opts: RequestOptions = {}): Promise<Record<string, unknown>> {
  const { body, auth = false, timeoutMs = REQUEST_TIMEOUT_MS, maxBytes = Infinity } = opts;
  const base = apiBase();
  if (!base) throw new AccountError('unsafe_host', M.unsafeHost);
  const headers: Record<string, string> = {};
  let token: string | null = null;
  if (auth) {
    token = opts.bearer ?? readAccount()?.token ?? null;
    if (token === null) throw new AccountError('signed_out', M.signedOut);
    headers.Authorization = `Bearer ${token}`;
  }
  if (body !== undefined) headers['Content-Type'] = 'application/json';
  const abort = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    abort.abort();
  }, timeoutMs);
  let status: number;
  let ok: boolean;
  let answer: unknown;
  try {
    let res: Response;
    try {
      res = await fetch(`${base}${path}`, {
        method,
        headers,
        body: body === undefined ? undefined : JSON.stringify(body),
        signal: abort.signal,
        // Our bearer header only: no cookies, no referrer, no cached answers,
        // and no redirect that could carry the request elsewhere.
        credentials: 'omit',
        referrerPolicy: 'no-referrer',
        cache: 'no-store',
        redirect: 'error',
      });
    } catch {
      throw timedOut ? new AccountError('timeout', M.timeout) : new AccountError('offline', M.offline);
    }
    status = res.status;
    ok = res.ok;
    if (Number(res.headers.get('content-length')) > maxBytes) {
      abort.abort();
      throw new AccountError('too_large', M.tooLarge);
    }
    let bytes: ArrayBuffer | null;
    try {
      bytes = await res.arrayBuffer();
    } catch {
      if (timedOut) throw new AccountError('timeout', M.timeout);
      bytes = null;
    }
    if (bytes && bytes.byteLength > maxBytes) throw new AccountError('too_large', M.tooLarge);
    answer = bytes ? parseBody(new TextDecoder().decode(bytes)) : undefined;
  } finally {
    clearTimeout(timer);
  }
  if (auth && status === 401) {
    // Only the sign-in that was refused goes: another window may have signed in anew meanwhile.
    if (opts.bearer === undefined && readAccount()?.token === token) await forget(token);
    throw new AccountError('signed_out', M.expired);
  }
  if (!ok) {
    const a = isObject(answer) ? answer : {};
    const code = typeof a.error === 'string' && /^[a-z][a-z0-9_]{0,40}$/.test(a.error) ? a.error : 'server';
    throw new AccountError(code, shortText(a.message) || M.server);
  }
  return isObject(answer) ? answer : {};
}

/**
 * Signs up or in: checks the e-mail and password before any request, posts
 * them, and stores the new sign-in with cursor 0.
 * @param path "/signup" or "/signin"
 * @param email as typed; trimmed and lower-cased
 * @param password as typed, never trimmed and never stored
 * @param nowMs the sign-in's time, ms since 1970 (default now)
 * @throws AccountError bad_email, weak_password, any of apiRequest's,
 *   server when the answer holds no usable token, or not_stored when the
 *   sign-in could not be stored (nothing is stored then)
 */
export async function authenticate(path: string, email: unknown, password: unknown, nowMs: number = Date.now()): Promise<AccountInfo> {
  const mail = (typeof email === 'string' ? email : '').trim().toLowerCase();
  if (!mail.includes('@')) throw new AccountError('bad_email', M.badEmail);
  const pass = typeof password === 'string' ? password : '';
  if (pass.length < MIN_PASSWORD_CHARS) throw new AccountError('weak_password', M.weakPassword);
  const answer = await apiRequest('POST', path, { body: { email: mail, password: pass } });
  if (!usableToken(answer.token)) throw new AccountError('server', M.noSession);
  const user = isObject(answer.user) ? answer.user : {};
  const answered = typeof user.email === 'string' && user.email.trim() ? user.email.trim() : mail;
  const record = { token: answer.token, email: answered, since: nowMs, cursor: 0, synced: {} };
  if (!(await writeAccount(record))) {
    // A session this device cannot keep is ended again, so no token is left behind on the service.
    await apiRequest('POST', '/signout', { auth: true, bearer: answer.token }).catch(() => undefined);
    throw new AccountError('not_stored', M.signInNotStored);
  }
  return { email: record.email, since: record.since, cursor: 0 };
}

/** Creates an account and signs in to it; see `authenticate`. */
export function signUp(email: unknown, password: unknown): Promise<AccountInfo> {
  return authenticate('/signup', email, password);
}

/** Signs in to an existing account; see `authenticate`. */
export function signIn(email: unknown, password: unknown): Promise<AccountInfo> {
  return authenticate('/signin', email, password);
}

/**
 * Tells the service (every failure ignored), then removes the stored sign-in
 * that was signed out of (one made anew in another window meanwhile stays).
 */
export async function signOut(): Promise<void> {
  const token = readAccount()?.token ?? null;
  try {
    await apiRequest('POST', '/signout', { auth: true });
  } catch {
    // Signing out never depends on the service.
  }
  await forget(token);
}

/**
 * Deletes the account and everything stored under it on the service; only
 * then is the stored sign-in removed.
 * @throws AccountError of the request (a 401 has signed out already)
 */
export async function deleteAccount(): Promise<void> {
  const token = readAccount()?.token ?? null;
  await apiRequest('DELETE', '/account', { auth: true });
  await forget(token);
}
