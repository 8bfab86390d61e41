/**
 * The main application of the windows "main" and "panel" and of a browser:
 * the settings and the journal of this page, the one selected date every tab
 * reads, the render loop with its timers, and the header.
 */
import { ayanamsa, GRAHA_KEYS, nextChanges, parseIsoDate, skyPositions, skySnapshot, transitClock, type GeoPoint } from '../engine';
import { profileReader } from '../analysis';
import { attachDatePicker } from '../dom/datePicker';
import { DEFAULT_PLACE, type Place } from '../places/places';
import { computerZone } from './computerZone';
import type { StoredRecord, WriteOutcome } from '../storage/record';
import { onStoredElsewhere, writesSettled } from '../storage/storage';
import { checkForUpdate, updateCheckDue, type VersionManifest } from '../update';
import {
  APP_VERSION,
  isTabId,
  SETTINGS_KEY,
  settingsOps,
  settingsRecord,
  settingsStored,
  type PageState,
  type SettingsChange,
  type SettingsOp,
  type TabId,
} from './settings';
import { DayCache, IngressCache, MonthCache, NextChangesCache, PanchangCache } from '../caches/searches';
import { StoredMonths, storedMonthKey } from '../caches/storedMonths';
import { StoredReadings, storedReadingKey } from '../caches/storedReadings';
import type { StoredTable } from '../caches/storedTable';
import { renderChrome, tickChrome } from './chrome';
import { isLive, readingInstant, shiftDays } from './dates';
import { quitProgram, showHostNotice, watchHostState } from '../desktop/hostState';
import type { AutostartInfo } from '../tabs/settings/settingsMarkup';
import { setupDesktopChrome, setupDesktopWidget, type DesktopHost } from './desktopChrome';
import { setupInstall, type InstallWiringHost } from './install';
import { installHint, isInstalled, type InstallFunction } from '../pwa';
import { JOURNAL_KEY, JournalBook, type JournalOp } from '../tabs/journal';
import { splitTopicKey } from '../format/topicKey';
import { openTopic } from './openTopic';
import { lazyField, type RenderContext } from './renderContext';
import { hideSaveNotice, showSaveFailure, type RecordName } from './saveNotice';
import type { PaneHost, SaveOptions } from './paneHost';
import { renderPane } from './tabs';
import { markTab, wireButtonKeys, wireTabKeys } from './tabRow';
import { SnapshotCaches, type TableStore } from '../tabs/snapshot';
import { listenProfiles } from './profileWiring';
import { drawSettingsTab, redrawSettingsTab, type InstallState, type SettingsHost } from './settingsTab';
import { BasisCache, personalReading } from './personalReading';
import { activeProfileOf } from '../profiles/profiles';
import { ACCOUNT_KEY, AccountController } from '../account';
import { afterPaint } from '../dom/afterPaint';

/** The clock's tick and the live view's redraw. */
export const TICK_MS = 1_000;
export const LIVE_RENDER_MS = 30_000;

/** Longest wait for an idle moment before the neighbouring months are computed anyway. */
const PREFETCH_WAIT_MS = 2_000;

/** Header date choices reach from 1900 to 2200. */
const HEADER_YEARS = { minYear: 1900, maxYear: 2200 } as const;

export class MainApp implements PaneHost, DesktopHost, InstallWiringHost, SettingsHost {
  /** The stored settings record; `settings` is its current value with this window's open tab. */
  private readonly settingsStore: StoredRecord<PageState, SettingsOp>;
  settings: PageState;
  /** The tab this window shows: a tab opened in another window is stored, but not opened here. */
  private openTab: TabId;
  readonly journal: JournalBook;
  selected: Date;
  readonly days = new DayCache();
  readonly limbs = new PanchangCache();
  readonly bases = new BasisCache();
  /** The per-day tables kept across loads; like the months, they give way to a write that finds the storage full. */
  readonly storedReadings = new StoredReadings();
  readonly ingresses = new IngressCache(undefined, this.kept(this.storedReadings.ingresses, 'ingress'));
  /** The coming changes read each graha's next ingress from the transit clock's cache. */
  readonly changes = new NextChangesCache(
    (at) => nextChanges(at, GRAHA_KEYS, this.ingresses.exitOf),
    this.kept(this.storedReadings.changes, 'changes'),
  );
  /** Computed months kept across loads; they give way to any record's write that finds the storage full. */
  readonly storedMonths = new StoredMonths();
  readonly months = new MonthCache(undefined, {
    read: (year, month, place) => this.storedMonths.read(this.monthKey(year, month, place), year, month),
    // after the render that needed it: the write is no part of the drawing
    write: (year, month, place, m) => {
      const key = this.monthKey(year, month, place);
      setTimeout(() => this.storedMonths.write(key, m), 0);
    },
  });
  /** The Snapshot tab's outlook, area reading and show-all-contacts flag. */
  readonly snapshot = new SnapshotCaches(undefined, undefined, {
    outlook: this.kept(this.storedReadings.outlook, 'outlook'),
    areas: this.kept(this.storedReadings.areas, 'areas'),
  });
  /** whether the page runs inside the desktop program; fixed for the page's life */
  desktop = false;
  /** the start-at-login state last read from the desktop program */
  autostart = false;
  /** where start at login is written, from the desktop program, and why its last change was refused */
  autostartInfo: AutostartInfo = { entry: null, record: null, refused: null };
  /** browser only: the install function of the browser's current install offer */
  installPrompt: InstallFunction | null = null;
  /** the browser's install offer, filled in by the offline web app's wiring */
  install: InstallState = {};
  private tickTimer: ReturnType<typeof setInterval> | null = null;
  private renderTimer: ReturnType<typeof setInterval> | null = null;
  /** When the live render's timer is next due, ms; none while the clock is stopped. */
  private liveRenderDueMs = Infinity;
  /** The last drawn render was of today: such a page keeps following today past midnight. */
  private followsToday = false;
  private updateCheckRunning = false;
  /** A redraw for a burst of other windows' writes is queued once; `redrawSettings`: the Settings tab with it. */
  private redrawQueued = false;
  private redrawSettings = false;
  private prefetchPending = false;
  private finishPending = false;
  /** The sign-in, its actions and the sync timers. */
  readonly account: AccountController<PageState>;

  constructor(readonly doc: Document = document) {
    this.settingsStore = settingsRecord();
    this.settings = this.settingsStore.current;
    this.openTab = this.settings.tab;
    this.journal = new JournalBook();
    // Every write's outcome, a retry made from outside (see storage/backing) included, reaches the notice.
    this.settingsStore.onWritten = (failure) => this.settingsWritten(failure);
    this.journal.record.onWritten = (failure) => this.journalWritten(failure);
    this.selected = new Date(this.now());
    this.account = new AccountController<PageState>({
      doc,
      settings: () => this.settings,
      storeMerge: (change) => this.save(change, { sync: false }),
      drawSettingsTab: () => this.drawSettingsIfOpen(),
    });
  }

  now(): number {
    return Date.now();
  }

  place(): Place {
    return this.settings.place ?? DEFAULT_PLACE;
  }

  /** The place's zone; the computer's own when the place names none. */
  tz(): string {
    return this.place().tz || computerZone();
  }

  isLive(): boolean {
    return isLive(this.selected, new Date(this.now()));
  }

  readingInstant(): Date {
    return readingInstant(this.selected, new Date(this.now()));
  }

  /** The browser's install offer changed: the Settings tab's install card follows it. */
  installChanged(): void {
    this.setInstallState({
      installed: isInstalled(),
      canInstall: this.installPrompt !== null,
      installHint: installHint(),
      install: () => this.installPrompt?.(),
    });
  }

  setAutostartState(on: boolean, refused: string | null = null): void {
    this.autostart = on;
    this.autostartInfo = { ...this.autostartInfo, refused };
    this.drawSettingsIfOpen();
  }

  /** The install offer changed (the offline web app's wiring calls this): the open Settings tab shows it. */
  setInstallState(state: InstallState): void {
    this.install = state;
    this.drawSettingsIfOpen();
  }

  /** Draws the Settings tab again when it is the open one. */
  drawSettingsIfOpen(): void {
    if (this.settings.tab === 'settings') drawSettingsTab(this);
  }

  /**
   * A kind of table kept across loads, as a cache names its tables: each key
   * is the cache's own, in this page's place, reckoning and computer's zone.
   */
  private kept<T>(table: StoredTable<T>, kind: string): TableStore<T> {
    const key = (k: string) => storedReadingKey(APP_VERSION, computerZone(), this.settings.horaMode, this.place(), `${kind}|${k}`);
    return {
      read: (k) => table.read(key(k)),
      // after the render that needed it: the write is no part of the drawing
      write: (k, value) => {
        const at = key(k);
        setTimeout(() => table.write(at, value), 0);
      },
    };
  }

  /** The stored months' key of a month at a place in this page's reckoning and the computer's zone. */
  private monthKey(year: number, month: number, place: GeoPoint): string {
    return storedMonthKey(year, month, place, this.settings.horaMode, computerZone(), APP_VERSION);
  }

  /** A write of the settings was made: the page shows the record as stored, and the notice the outcome. */
  private settingsWritten(failure: WriteOutcome): void {
    this.adoptSettings();
    this.reportWrite('settings', failure);
  }

  /** `settings` becomes the stored record with this page's changes, showing this window's tab. */
  private adoptSettings(): void {
    const current = this.settingsStore.current;
    this.settings = current.tab === this.openTab ? current : { ...current, tab: this.openTab };
  }

  /** Shows a change of the journal at once, stores it in this window's log of the journal, and renders. */
  changeJournal(op: JournalOp): void {
    void this.journal.apply(op);
    this.render();
  }

  /** A write of the journal was made: notes not saved are marked so, and lose the mark once they are. */
  private journalWritten(failure: WriteOutcome): void {
    this.reportWrite('journal', failure);
    this.render();
  }

  /**
   * Tells the user of a refused write of this page; once nothing waits for a
   * write any more, takes the notice away.
   */
  private reportWrite(record: RecordName, failure: WriteOutcome): void {
    const held = record === 'settings' ? this.settingsStore.unsaved : this.journal.unsaved;
    // the cache gives way to the user's records
    if (failure === 'full' && [this.storedMonths.clear(), this.storedReadings.clear()].some(Boolean)) {
      void this.retryWrites();
      return;
    }
    if (failure) showSaveFailure(this.doc, record, failure, () => void this.retryWrites(), held);
    else if (!this.settingsStore.unsaved && !this.journal.unsaved) hideSaveNotice(this.doc);
  }

  /** Writes again every change that waits for a refused write, then renders. */
  private async retryWrites(): Promise<void> {
    const settings = this.settingsStore.unsaved ? this.settingsStore.update() : null;
    const journal = this.journal.unsaved ? this.journal.retry() : null;
    await Promise.all([settings, journal]);
    this.render();
  }

  /**
   * Another window changed a stored record (`key`; null: storage was
   * cleared), which the page's records have read again, its own unsaved
   * changes laid over it: this page redraws what shows it, keeping what is
   * being typed here.
   */
  private storedElsewhere(key: string | null): void {
    const settings = key === null || key === SETTINGS_KEY;
    const journal = key === null || key === JOURNAL_KEY;
    if (settings) {
      const before = this.settings;
      this.adoptSettings();
      this.dropMonthsIfMoved(before);
    }
    // A sign-in or sign-out in another window.
    if (key === null || key === ACCOUNT_KEY) this.account.refreshAccountViews();
    if (!settings && !journal) return;
    this.redrawSettings ||= settings;
    if (this.redrawQueued) return;
    // One redraw for a burst of writes.
    this.redrawQueued = true;
    setTimeout(() => {
      this.redrawQueued = false;
      if (this.redrawSettings && this.settings.tab === 'settings') redrawSettingsTab(this);
      this.redrawSettings = false;
      this.render();
    }, 0);
  }

  /**
   * The one save path of the settings: adopts the change at once and stores
   * it in this window's log of the record, which the writer folds into it;
   * the outcome reaches the save notice. Then, unless
   * `render` is false (a tab's small callbacks, which draw themselves), it
   * drops the months when the place or the hora reckoning changed, schedules
   * a sync unless `sync` is false (what a sync itself received), draws the
   * Settings tab when `redrawSettings` asks, and renders.
   * @returns why the write failed once it is done (the page has told the user), or null when it is stored
   */
  save(change: SettingsChange, { render = true, redrawSettings = false, sync = true }: SaveOptions = {}): Promise<WriteOutcome> {
    const before = this.settings;
    const written = this.settingsStore.update(settingsOps(change, this.settingsStore.current.changedAt, this.now()));
    this.adoptSettings();
    if (!render) return written;
    this.dropMonthsIfMoved(before);
    if (sync) this.account.scheduleSync();
    if (redrawSettings && this.settings.tab === 'settings') drawSettingsTab(this);
    this.render();
    return written;
  }

  /**
   * Drops the cached months and the stored tables after a change of the
   * place (its zone included) or of the hora reckoning; any other stored
   * change keeps them. The coming sign changes kept in this page depend on
   * the instant alone and are never dropped here.
   */
  private dropMonthsIfMoved(before: PageState): void {
    const a = before.place;
    const b = this.settings.place;
    const moved = a?.lat !== b?.lat || a?.lon !== b?.lon || a?.tz !== b?.tz;
    if (moved || before.horaMode !== this.settings.horaMode) {
      this.months.clear();
      this.storedMonths.clear();
      this.storedReadings.clear();
    }
  }

  renderContext(): RenderContext {
    const nowMs = this.now();
    const now = new Date(nowMs);
    const live = isLive(this.selected, now);
    const at = readingInstant(this.selected, now);
    const place = this.place();
    const d = this.days.get(at, place, this.settings.horaMode);
    // The day's readings sample the sky 6 hours apart from the instant: their snapshots share longitudes.
    const positions = skyPositions();
    // the sky is defined at once below, computed on its first read: the Kaala tab and the journal never read it
    const ctx = { now: at, present: now, tz: this.tz(), live, ayanamsa: ayanamsa(at), dayTimes: d } as RenderContext;
    lazyField(ctx, 'snap', () => skySnapshot(at, positions));
    const tab = this.settings.tab;
    const selected = this.selected;
    if (tab === 'personal' || tab === 'snapshot') {
      lazyField(ctx, 'clock', () => transitClock(at, GRAHA_KEYS, this.ingresses.exitOf, ctx.snap));
      lazyField(ctx, 'changes', () => this.changes.get(at, nowMs));
      // One reading serves both fields and the reader at the instant: the first of them read computes it.
      let person: ReturnType<typeof personalReading> | null = null;
      const read = () => (person ??= personalReading(activeProfileOf(this.settings), ctx.snap, at, this.bases.get));
      lazyField(ctx, 'reader', () => {
        const profile = activeProfileOf(this.settings);
        const skyAt = (t: Date) => (t.getTime() === at.getTime() ? ctx.snap : skySnapshot(t, positions));
        const own = (t: Date) =>
          t.getTime() === at.getTime() && read().reading?.profile === profile ? (read().reading ?? undefined) : undefined;
        return profile ? profileReader(profile, { basisOf: () => this.bases.get(profile), skyAt, readingAt: own }) : null;
      });
      lazyField(ctx, 'reading', () => read().reading);
      lazyField(ctx, 'generic', () => read().generic);
    } else if (tab === 'kaala') {
      lazyField(ctx, 'panchang', () => this.limbs.get(at, d.day.sunrise));
      lazyField(ctx, 'month', () => this.months.get(selected, place));
    }
    return ctx;
  }

  /** One render: the context, the header, then the active tab. A failure stops this render only. */
  render(): void {
    let ctx: RenderContext;
    try {
      ctx = this.renderContext();
    } catch (err) {
      console.error('korvan: the view could not be computed', err);
      return;
    }
    renderChrome(ctx, this.selected, this.place(), this.doc);
    this.followsToday = ctx.live;
    try {
      renderPane(this, ctx, this.doc);
    } catch (err) {
      console.error('korvan: the view could not be drawn', err);
    }
    if (this.settings.tab === 'kaala') {
      this.finishMonth();
      this.prefetchMonths();
    }
  }

  /**
   * A month drawn with only its days through the selected one gets the rest
   * after that frame, in one task, and is drawn again.
   */
  private finishMonth(): void {
    if (this.finishPending || !this.months.pending(this.selected, this.place())) return;
    this.finishPending = true;
    afterPaint(() => {
      this.finishPending = false;
      if (this.settings.tab !== 'kaala') return;
      try {
        if (this.months.finish(this.selected, this.place())) this.render();
      } catch (err) {
        console.warn('korvan: the month could not be computed', err);
      }
    });
  }

  /**
   * Once the page is idle, the months before and after the selected one are
   * computed, one per idle moment, so that stepping into them draws at once.
   */
  private prefetchMonths(): void {
    if (this.prefetchPending) return;
    const idle = (fn: () => void) =>
      typeof requestIdleCallback === 'function' ? requestIdleCallback(fn, { timeout: PREFETCH_WAIT_MS }) : setTimeout(fn, PREFETCH_WAIT_MS);
    this.prefetchPending = true;
    idle(() => {
      this.prefetchPending = false;
      // the shown month's own last days come first; the render that draws them asks again
      if (this.settings.tab !== 'kaala' || this.months.pending(this.selected, this.place())) return;
      try {
        if (this.months.prefetch(this.selected, this.place())) this.prefetchMonths();
      } catch (err) {
        console.warn('korvan: a neighbouring month could not be computed', err);
      }
    });
  }

  /** Selects a date and renders; a missing or invalid date changes nothing. */
  selectDate(date: Date | null | undefined): void {
    if (!(date instanceof Date) || !Number.isFinite(date.getTime())) return;
    this.selected = new Date(date.getTime());
    this.render();
  }

  /** @param store whether the tab is stored, to open at the next start (not at a start that shows the stored tab) */
  switchTab(id: string, store = true): void {
    if (!isTabId(id)) return;
    this.openTab = id;
    if (store) void this.save({ tab: id }, { render: false });
    markTab(this.doc, id);
    // The Settings pane is drawn from the settings record alone, never by a render.
    if (id === 'settings') drawSettingsTab(this);
    else this.render();
  }

  /**
   * A page that was showing today keeps showing today: once the clock has
   * run past local midnight the selected date moves on to the new day.
   * @returns whether it moved
   */
  private followToday(): boolean {
    if (!this.followsToday || this.isLive()) return false;
    this.selected = new Date(this.now());
    return true;
  }

  clockTick(): void {
    if (this.followToday()) {
      this.render();
      return;
    }
    if (!this.isLive()) return;
    const nowMs = this.now();
    // The live render, due with this tick, draws the clock as well: one frame rather than two.
    if (nowMs >= this.liveRenderDueMs) return;
    tickChrome(nowMs, this.tz(), this.doc);
  }

  /** Starts the tick and the live render; `drawn`: the page was rendered just now, so the first render is skipped. */
  startClock(drawn = false): void {
    if (this.tickTimer !== null) return;
    if (this.followToday() || !drawn) this.render();
    this.tickTimer = setInterval(() => this.clockTick(), TICK_MS);
    this.liveRenderDueMs = this.now() + LIVE_RENDER_MS;
    this.renderTimer = setInterval(() => {
      this.liveRenderDueMs = this.now() + LIVE_RENDER_MS;
      if (this.isLive()) this.render();
    }, LIVE_RENDER_MS);
    this.account.clockStarted();
    void this.runUpdateCheck();
  }

  stopClock(): void {
    if (this.tickTimer !== null) clearInterval(this.tickTimer);
    if (this.renderTimer !== null) clearInterval(this.renderTimer);
    this.tickTimer = null;
    this.renderTimer = null;
    this.liveRenderDueMs = Infinity;
    this.account.clockStopped();
  }

  /** Asks for a newer version when a day has passed since the last check; shows the badge when there is one. */
  async runUpdateCheck(): Promise<void> {
    const badge = this.doc.getElementById('hud-update') as HTMLAnchorElement | null;
    const { updateUrl, updateLastCheck } = this.settings;
    if (!badge || !updateUrl || this.updateCheckRunning || !updateCheckDue(updateLastCheck, this.now())) return;
    this.updateCheckRunning = true;
    let manifest: VersionManifest | null;
    try {
      manifest = await checkForUpdate({ url: updateUrl, current: APP_VERSION });
    } finally {
      this.updateCheckRunning = false;
      void this.save({ updateLastCheck: this.now() }, { render: false });
    }
    if (manifest) showUpdateBadge(badge, manifest);
  }

  private wireHeader(): void {
    const doc = this.doc;
    for (const b of doc.querySelectorAll<HTMLElement>('.tab[data-tab]')) {
      b.addEventListener('click', () => this.switchTab(b.dataset.tab ?? ''));
    }
    wireTabKeys(doc);
    wireButtonKeys(doc);
    doc
      .getElementById('btn-combine')
      ?.addEventListener('click', () => this.switchTab(this.settings.tab === 'combine' ? 'personal' : 'combine'));
    doc
      .getElementById('btn-setup')
      ?.addEventListener('click', () => this.switchTab(this.settings.tab === 'settings' ? 'personal' : 'settings'));
    const input = doc.getElementById('hud-date-input') as HTMLInputElement | null;
    if (input) {
      input.addEventListener('change', () => this.selectDate(parseIsoDate(input.value)));
      attachDatePicker(input, HEADER_YEARS);
    }
    doc.getElementById('btn-prev-day')?.addEventListener('click', () => this.selectDate(shiftDays(this.selected, -1)));
    doc.getElementById('btn-next-day')?.addEventListener('click', () => this.selectDate(shiftDays(this.selected, 1)));
    doc.getElementById('btn-today')?.addEventListener('click', () => this.selectDate(new Date(this.now())));
    const live = doc.getElementById('hud-live');
    live?.addEventListener('click', (e) => {
      const el = e.target instanceof Element ? e.target.closest('[data-learn]') : null;
      if (!el || !live.contains(el)) return;
      const key = splitTopicKey(el.getAttribute('data-learn'));
      if (key) openTopic(key[0], key[1]);
    });
    const account = doc.getElementById('btn-account');
    account?.addEventListener('click', () => this.account.openModal());
    this.account.refreshAccountViews();
    listenProfiles(this);
  }

  /** The start, in order: listeners, header, window buttons, the stored tab, the clock, the desktop widget or the browser's install wiring. */
  start(): this {
    const doc = this.doc;
    // Another window's write: every tab here redraws from the records as stored now.
    onStoredElsewhere((key) => this.storedElsewhere(key));
    doc.addEventListener('visibilitychange', () => {
      if (doc.visibilityState === 'hidden') this.stopClock();
      else this.startClock();
    });
    this.wireHeader();
    // Where the browser has no locks, one window of the address saves for all.
    this.desktop = setupDesktopChrome(this, doc);
    if (this.desktop)
      watchHostState((lines, state) => {
        // With no tray, nothing else can end the program.
        showHostNotice(doc, lines, state.tray ? quitProgram : null);
        this.autostartInfo = { ...this.autostartInfo, entry: state.autostartEntry, record: state.autostartRecord };
      });
    // A first start stores its defaults, and the tab the address asks for (?tab=) is stored; the
    // stored one is not stored again, so a window opened on a full storage has nothing to tell.
    this.switchTab(this.settings.tab, !settingsStored() || new URLSearchParams(doc.defaultView?.location.search ?? '').has('tab'));
    // switchTab has rendered every tab but Settings (whose header the clock's first render draws)
    if (doc.visibilityState !== 'hidden') this.startClock(this.settings.tab !== 'settings');
    // At Quit the desktop program waits for the writes still waiting for their lock.
    if (this.desktop) doc.defaultView?.__KORVAN__?.onSettle?.(writesSettled);
    if (this.desktop) void setupDesktopWidget(this).catch((err) => console.warn('korvan: desktop widget unavailable', err));
    else setupInstall(this, doc);
    return this;
  }
}

/** The version badge: "↑ " and the version, its notes as the title, linked to its page when it names one. */
export function showUpdateBadge(badge: HTMLAnchorElement, m: VersionManifest): void {
  badge.textContent = `↑ ${m.version}`;
  badge.title = m.notes ? `Version ${m.version} is available — ${m.notes}` : `Version ${m.version} is available. You have ${APP_VERSION}.`;
  if (m.url) badge.href = m.url;
  else badge.removeAttribute('href');
  badge.hidden = false;
}

/** Starts the main application of this page. */
export function mainApp(doc: Document = document): MainApp {
  return new MainApp(doc).start();
}
