/**
 * The main application's account: the sign-in actions the Account card calls,
 * `runSync` (one exchange at a time, following `more` for as long as each
 * answer moves the cursor on), and the page's sync timers: one 3 seconds after the last stored
 * change, and one every 5 minutes while the clock runs.
 */
import type { ProfileFields } from '../profiles/profileOps';
import type { ProfileOp } from '../profiles/profileOps';
import type { WriteFailure } from '../storage/storage';
import { deleteAccount, signIn, signOut, signUp } from './client';
import { ACCOUNT_MESSAGES as M, AccountError, failureMessage, reachedService } from './errors';
import { accountInfo, isSignedIn, storedSignInUnusable } from './record';
import { syncProfiles } from './sync';
import { heldBackNote, syncMessage, type SyncCounts } from './syncMessage';
import type { SyncMerge } from './syncMerge';
import { heldBack, syncListsOf } from './syncRecords';
import {
  closeAccountModal,
  forgetSentPassword,
  openAccountModal,
  refreshAccountModal,
  renderAccountButton,
  type AccountHandlers,
  type AccountViewState,
  type Credentials,
} from './view';

/** The quiet time after the last stored change before a sync (ms). */
export const SYNC_DELAY_MS = 3_000;
/** The periodic sync while the clock runs (ms). */
export const SYNC_PERIOD_MS = 300_000;
/**
 * Most answers in a row that say `more` without moving the cursor forward;
 * reaching it is an error, and the next sync goes on. Answers that move it
 * are not counted: an account of any size arrives in one sync.
 */
export const MAX_STALLED_PAGES = 20;

/** What the account needs of the main application; S is its record (the settings). */
export interface AccountHost<S extends ProfileFields = ProfileFields> {
  readonly doc: Document;
  /** The page's in-memory record. */
  settings(): S;
  /**
   * Stores a sync merge's decision (operations on one profile each) in the
   * settings record's log of this window, drops caches and renders, without the
   * Settings tab and without scheduling another sync; answers why the write
   * failed (the page has told the user), or null when it is stored.
   */
  storeMerge(ops: readonly ProfileOp[]): WriteFailure | null | Promise<WriteFailure | null>;
  /** Draws the Settings tab when it is open. */
  drawSettingsTab(): void;
}

export { syncMessage } from './syncMessage';

/** Counts of one sync over all of its exchanges. */
interface SyncTotals extends SyncCounts {
  /** false when no exchange took place (signed out) */
  ran: boolean;
}

export class AccountController<S extends ProfileFields = ProfileFields> {
  readonly state: AccountViewState = { account: null, busy: false, syncing: false, error: null, notice: null, heldBack: null };
  private running: Promise<SyncTotals> | null = null;
  private queued: Promise<SyncTotals> | null = null;
  private pendingTimer: ReturnType<typeof setTimeout> | null = null;
  private periodicTimer: ReturnType<typeof setInterval> | null = null;
  private clockRunning = false;
  readonly handlers: AccountHandlers;

  constructor(private readonly host: AccountHost<S>) {
    // Each action shows its own outcome (notice or error) in the page, so the buttons need not wait for it.
    this.handlers = {
      onSignIn: (c) => void this.signInWith(signIn, c, 'Signed in.'),
      onSignUp: (c) => void this.signInWith(signUp, c, 'Account created.'),
      onSignOut: () =>
        void this.runAccountAction(
          () => signOut(),
          () => null,
        ),
      onSyncNow: () =>
        void this.runAccountAction(
          () => this.runSync({ loud: true }),
          (m) => m,
        ),
      onDeleteAccount: () =>
        void this.runAccountAction(
          () => deleteAccount(),
          () => null,
        ),
    };
  }

  /**
   * Syncs the record's profiles and deletions. A sync asked for while one runs
   * waits for it and then makes one more, shared by every such request: "Sync
   * now" always makes an exchange of its own, since the running one may have
   * been sent before the last change, or be ending without any request left.
   * @returns the message when loud ("Synced — …" or "Already up to date."), else null
   * @throws AccountError of the exchange (a 401 has signed out and redrawn the button)
   */
  async runSync({ loud = false }: { loud?: boolean } = {}): Promise<string | null> {
    if (!isSignedIn()) return null;
    const totals = await this.serialSync();
    return loud && totals.ran ? syncMessage(totals) : null;
  }

  private serialSync(): Promise<SyncTotals> {
    if (!this.running) {
      this.running = this.exchanges().finally(() => {
        this.running = null;
        this.state.syncing = false;
        this.refreshAccountViews();
      });
      this.state.syncing = true;
      this.refreshAccountViews();
      return this.running;
    }
    this.queued ??= this.running
      .then(
        () => null,
        (err: unknown) => err,
      )
      .then(async (before) => {
        this.queued = null;
        const totals = await this.serialSync();
        // Signed out by the sync it waited for (a 401): that is what the one asked for tells.
        if (!totals.ran && before instanceof AccountError && before.code === 'signed_out') throw before;
        return totals;
      });
    return this.queued;
  }

  private async exchanges(): Promise<SyncTotals> {
    const totals: SyncTotals = { pushed: 0, sent: 0, resend: 0, pulled: 0, unreadable: 0, ran: false };
    try {
      let more = true;
      let stalled = 0;
      while (more) {
        if (stalled === MAX_STALLED_PAGES) throw new AccountError('endless', M.endless);
        const r = await syncProfiles(
          () => syncListsOf(this.host.settings()),
          (merge) => this.storeMerge(merge),
        );
        if (r.skipped) return totals;
        totals.ran = true;
        totals.pushed += r.pushed;
        totals.sent += r.sent;
        totals.resend += r.resend;
        totals.pulled += r.pulled;
        totals.unreadable += r.unreadable;
        more = r.more;
        stalled = r.advanced ? 0 : stalled + 1;
      }
    } catch (err) {
      if (err instanceof AccountError && err.code === 'signed_out') this.signedOutMeanwhile();
      throw err;
    }
    return totals;
  }

  /** Stores a merge's decision on the record as stored now; answers whether that was written. */
  private async storeMerge(merge: SyncMerge): Promise<boolean> {
    // What the service sent is already on it: storing it is no change to send back.
    return (await this.host.storeMerge(merge.ops)) === null;
  }

  /** A 401 removed the sign-in: no more periodic syncs, and the button says so. */
  private signedOutMeanwhile(): void {
    this.stopPeriodic();
    this.refreshAccountViews();
  }

  /** After every stored change: while signed in, one sync 3 seconds after the last of a burst. */
  scheduleSync(): void {
    if (!isSignedIn()) return;
    if (this.pendingTimer !== null) clearTimeout(this.pendingTimer);
    this.pendingTimer = setTimeout(() => {
      this.pendingTimer = null;
      this.runSync().catch(() => undefined);
    }, SYNC_DELAY_MS);
  }

  /** The clock started: while signed in, a sync now and one every 5 minutes until it stops. */
  clockStarted(): void {
    this.clockRunning = true;
    if (!isSignedIn()) return;
    this.runSync().catch(() => undefined);
    this.startPeriodic();
  }

  /** The clock stopped: so does the periodic sync. */
  clockStopped(): void {
    this.clockRunning = false;
    this.stopPeriodic();
  }

  private startPeriodic(): void {
    if (this.periodicTimer !== null) return;
    this.periodicTimer = setInterval(() => {
      this.runSync().catch(() => undefined);
    }, SYNC_PERIOD_MS);
  }

  private stopPeriodic(): void {
    if (this.periodicTimer !== null) clearInterval(this.periodicTimer);
    this.periodicTimer = null;
  }

  private signInWith(action: (email: string, password: string) => Promise<unknown>, c: Credentials, done: string): Promise<void> {
    return this.runAccountAction(
      async () => {
        try {
          await action(c.email, c.password);
        } catch (err) {
          // Answered by the service: that password was tried. Else it is still what the user means to send.
          if (reachedService(err)) forgetSentPassword(c.password);
          throw err;
        }
        forgetSentPassword(c.password);
        this.refreshAccountViews();
        if (this.clockRunning) this.startPeriodic();
        return this.runSync({ loud: true });
      },
      (message) => message ?? done,
    );
  }

  /**
   * One account action: busy while it runs, then its notice or its error;
   * the views are drawn before and after. A second action while one runs is ignored.
   * @param notice the notice for the action's result, or null for none
   */
  async runAccountAction<T>(action: () => Promise<T>, notice: (result: T) => string | null): Promise<void> {
    if (this.state.busy) return;
    Object.assign(this.state, { busy: true, error: null, notice: null });
    this.host.drawSettingsTab();
    this.refreshAccountViews();
    try {
      this.state.notice = notice(await action());
    } catch (err) {
      this.state.error = failureMessage(err);
    } finally {
      this.state.busy = false;
      if (!isSignedIn()) this.stopPeriodic();
      this.host.drawSettingsTab();
      this.refreshAccountViews();
    }
  }

  /** Redraws the header button and an open Account modal from the stored sign-in. */
  refreshAccountViews(): void {
    this.updateAccountState();
    const button = this.host.doc.getElementById('btn-account');
    if (button) renderAccountButton(button, this.state.account);
    refreshAccountModal(this.state);
  }

  /**
   * The stored sign-in into the view state, with the profiles that stay on
   * this device; a sign-in that can never be sent asks for a new one.
   */
  private updateAccountState(): void {
    this.state.account = accountInfo();
    this.state.heldBack = this.state.account ? heldBackNote(heldBack(syncListsOf(this.host.settings()))) : null;
    if (!this.state.account && !this.state.busy && this.state.error === null && storedSignInUnusable()) this.state.error = M.unusableToken;
  }

  /** The header button: opens the Account modal. */
  openModal(): void {
    this.updateAccountState();
    openAccountModal(this.state, this.handlers, this.host.doc);
  }

  /** Closes the Account modal. */
  closeModal(): void {
    closeAccountModal();
  }
}
