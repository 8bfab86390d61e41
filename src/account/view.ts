/**
 * The account's views: the header button and the Account modal with its
 * card. Every text from the service or the stored sign-in is escaped.
 */
import { HOSTS } from '../config/hosts';
import { openLayer, type Layer } from '../dom/focusTrap';
import { listen, patch } from '../dom/patch';
import { html, type SafeHtml } from '../format/html';
import { ACCOUNT_MESSAGES as M } from './errors';
import type { AccountInfo } from './record';

/** What the card and the modal draw; kept by the main application. */
export interface AccountViewState {
  account: AccountInfo | null;
  /** an account action is running */
  busy: boolean;
  /** a sync is running, perhaps one the page started by itself */
  syncing: boolean;
  error: string | null;
  notice: string | null;
  /** signed in: which profiles are not synced and why, or null when all are */
  heldBack: string | null;
}

/** What the card's sign-in and sign-up buttons send. */
export interface Credentials {
  /** trimmed */
  email: string;
  /** as typed */
  password: string;
}

/** The five things the Account card asks of the main application. */
export interface AccountHandlers {
  onSignIn: (c: Credentials) => void;
  onSignUp: (c: Credentials) => void;
  onSignOut: () => void;
  onSyncNow: () => void;
  onDeleteAccount: () => void;
}

/** The maker's privacy page. */
export const PRIVACY_URL = `${HOSTS.web}/privacy`;

/**
 * Fills the header account button: signed in, a disc with the e-mail's
 * initial and "Synced"; signed out, "Sign in". The title is also its label.
 */
export function renderAccountButton(button: HTMLElement, account: AccountInfo | null): void {
  button.classList.toggle('is-in', account !== null);
  let title: string;
  if (account) {
    const initial = account.email.charAt(0).toUpperCase() || '?';
    patch(button, html`<span class="acc-dot" aria-hidden="true">${initial}</span><span class="acc-lbl">Synced</span>`);
    title = `Signed in as ${account.email}`;
  } else {
    patch(button, html`<span class="acc-lbl">Sign in</span>`);
    title = 'Sign in or create an account';
  }
  button.title = title;
  button.setAttribute('aria-label', title);
}

/** Whether the page has a network connection; a request that could not be sent then failed at the service. */
const online = (): boolean => typeof navigator === 'undefined' || navigator.onLine !== false;

/** The error as the modal words it: "No connection." only while the page is offline. */
function shownError(error: string | null): string | null {
  return error === M.offline && online() ? M.unreachable : error;
}

const messages = (s: AccountViewState) => {
  const error = shownError(s.error);
  return html`${s.heldBack ? html`<p class="acc-msg acc-held">${s.heldBack}</p>` : ''}${s.syncing && !s.busy ? html`<p class="acc-msg acc-running" role="status">A sync is running; Sync now waits for it.</p>` : ''}${s.notice ? html`<p class="acc-msg ss-ok" role="status">${s.notice}</p>` : ''}${error ? html`<p class="acc-msg ss-warn" role="alert">${error}</p>` : ''}`;
};

const disabled = (busy: boolean) => (busy ? html` disabled` : '');

/** The Account card's markup for a state. */
export function accountCardHtml(s: AccountViewState): SafeHtml {
  if (s.account) {
    return html`<section class="card acc-card"><div class="card-h"><span class="lbl">Account</span><span class="lbl">syncing</span></div>
<div class="ro-field"><span class="ro-val acc-email-val">${s.account.email}</span><span class="ro-note">signed in</span></div>
<p class="hint">Your profiles are copied to the KORVAN service, so the same ones open on your other devices. Charts are still worked out on this device: the server holds the birth details, never a reading.</p>
${messages(s)}<div class="row2 acc-actions"><button type="button" class="btn" id="acc-sync"${disabled(s.busy)}>${s.busy ? 'Syncing…' : 'Sync now'}</button><button type="button" class="btn ghost" id="acc-out"${disabled(s.busy)}>Sign out</button></div>
<details class="adv acc-danger"><summary>Delete this account</summary><p class="hint">This removes the account and everything stored under it on the server, for good. What is on this device stays here: signing out never meant losing it.</p><button type="button" class="btn ghost acc-del" id="acc-del"${disabled(s.busy)}>Delete account and its server copy</button></details></section>`;
  }
  return html`<section class="card acc-card"><div class="card-h"><span class="lbl">Account</span><span class="lbl">this device only</span></div>
<p class="hint">Everything works signed out, and nothing leaves this device. An account is for one thing: opening the same charts on your phone and your desktop.</p>
<div class="field"><label for="acc-email">Email</label><input type="email" id="acc-email" autocomplete="username" spellcheck="false" placeholder="you@example.com"></div>
<div class="field"><label for="acc-pass">Password</label><input type="password" id="acc-pass" autocomplete="current-password" placeholder="At least 10 characters"></div>
${messages({ ...s, notice: null })}<div class="row2 acc-actions"><button type="button" class="btn" id="acc-in"${disabled(s.busy)}>${s.busy ? 'Working…' : 'Sign in'}</button><button type="button" class="btn ghost" id="acc-up"${disabled(s.busy)}>Create account</button></div>
<p class="hint">Birth details stored on a server are personal data, and holding them is a commitment rather than a feature. What is kept, for how long, and how to delete all of it is written in the <a href="${PRIVACY_URL}" target="_blank" rel="noreferrer noopener">privacy policy</a>; it is worth the minute before you make an account.</p></section>`;
}

interface Modal {
  layer: HTMLElement;
  body: HTMLElement;
  handlers: AccountHandlers;
  /** holds the focus while the modal is open */
  focus: Layer | null;
}

/** The page's one Account modal, made on first use and kept for the next opening. */
let modal: Modal | null = null;

function makeModal(doc: Document, handlers: AccountHandlers): Modal {
  const layer = doc.createElement('div');
  layer.className = 'modal acc-layer';
  patch(
    layer,
    html`<div class="modal-card is-form acc-modal" role="dialog" aria-modal="true" aria-label="Account"><div class="modal-bar"><span>Account</span><span class="modal-sub"></span><button type="button" class="icon-btn" data-acc-close aria-label="Close" title="Close">✕</button></div><div class="modal-body"></div></div>`,
  );
  doc.body.appendChild(layer);
  const made: Modal = { layer, body: layer.querySelector<HTMLElement>('.modal-body')!, handlers, focus: null };
  layer.querySelector('[data-acc-close]')?.addEventListener('click', closeAccountModal);
  layer.addEventListener('click', (e) => {
    if (e.target === layer) closeAccountModal();
  });
  return made;
}

function credentials(body: HTMLElement): Credentials {
  return {
    email: body.querySelector<HTMLInputElement>('#acc-email')?.value.trim() ?? '',
    password: body.querySelector<HTMLInputElement>('#acc-pass')?.value ?? '',
  };
}

/** Draws the card into the modal's body and wires its buttons and inputs. */
function fillAccountModal(m: Modal, s: AccountViewState): void {
  patch(m.body, accountCardHtml(s));
  const on = (id: string, run: () => void) => listen(m.body.querySelector(`#${id}`), 'click', run);
  on('acc-in', () => m.handlers.onSignIn(credentials(m.body)));
  on('acc-up', () => m.handlers.onSignUp(credentials(m.body)));
  on('acc-sync', () => m.handlers.onSyncNow());
  on('acc-out', () => m.handlers.onSignOut());
  on('acc-del', () => m.handlers.onDeleteAccount());
  for (const input of m.body.querySelectorAll<HTMLInputElement>('#acc-email, #acc-pass')) {
    listen<KeyboardEvent>(input, 'keydown', (e) => {
      if (e.key === 'Enter' && !s.busy) m.handlers.onSignIn(credentials(m.body));
    });
  }
}

/** Opens the Account modal on a state; the header button calls it. */
export function openAccountModal(s: AccountViewState, handlers: AccountHandlers, doc: Document = document): void {
  if (!modal || !modal.layer.isConnected) modal = makeModal(doc, handlers);
  modal.handlers = handlers;
  fillAccountModal(modal, s);
  const wasOpen = modal.layer.classList.contains('is-open');
  modal.layer.classList.add('is-open');
  const first = modal.body.querySelector<HTMLElement>('#acc-email') ?? modal.layer.querySelector<HTMLElement>('[data-acc-close]');
  if (wasOpen) first?.focus();
  else
    modal.focus = openLayer(modal.layer.querySelector<HTMLElement>('.modal-card')!, {
      modal: true,
      onEscape: closeAccountModal,
      initial: first,
    });
}

/**
 * Redraws an open Account modal, keeping what was typed into it: a redraw
 * (another window's change, a sync ending) never takes away what the user
 * is about to send. Only `forgetSentPassword` empties the password.
 */
export function refreshAccountModal(s: AccountViewState): void {
  if (!modal || !modal.layer.classList.contains('is-open')) return;
  const typed = credentialsTyped(modal.body);
  const focused = modal.body.contains(document.activeElement) ? document.activeElement?.id : undefined;
  fillAccountModal(modal, s);
  // What was typed stays, whatever the card's new markup says.
  for (const [id, value] of typed) {
    const input = modal.body.querySelector<HTMLInputElement>(`#${id}`);
    if (input) input.value = value;
  }
  // Keep the focus in the dialog across the redraw.
  const again = focused ? modal.body.querySelector<HTMLElement>(`#${focused}`) : null;
  if (again && !(again as HTMLButtonElement).disabled) again.focus();
  else if (focused) modal.layer.querySelector<HTMLElement>('[data-acc-close]')?.focus();
}

/** The values of the card's inputs, by id. */
function credentialsTyped(body: HTMLElement): [string, string][] {
  return [...body.querySelectorAll<HTMLInputElement>('#acc-email, #acc-pass')].map((input) => [input.id, input.value]);
}

/**
 * Empties the password field after an attempt that reached the service,
 * unless it holds something else by now (typed while the attempt ran).
 * @param sent the password the attempt sent
 */
export function forgetSentPassword(sent: string): void {
  const password = modal?.body.querySelector<HTMLInputElement>('#acc-pass');
  if (password && password.value === sent) password.value = '';
}

/** Closes the Account modal (it stays made for the next opening). */
export function closeAccountModal(): void {
  if (!modal?.layer.classList.contains('is-open')) return;
  modal.layer.classList.remove('is-open');
  modal.focus?.release();
  modal.focus = null;
}
