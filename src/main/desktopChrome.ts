/**
 * The header's window buttons and the panel's desktop behaviour. In an
 * ordinary browser there is no window to hide or expand, so both buttons go;
 * inside the desktop program the buttons drive the windows, the panel's clock
 * follows its focus, and the panel pins itself again as a widget at start.
 */
import { isAutostartEnabled, isPanelWindow, isSaneWidgetPos, onPanelMoved, setWidgetMode, type WidgetPos } from '../desktop/bridge';
import type { WriteOutcome } from '../storage/record';
import type { SaveOptions } from './paneHost';
import { settingsRecord, type PageState, type SettingsChange } from './settings';

/** True when the desktop program's script bridge is on the page. */
export function hasDesktopBridge(win: Window = window): boolean {
  return Object.prototype.hasOwnProperty.call(win, '__KORVAN__');
}

/** What the desktop wiring needs of the main application. */
export interface DesktopHost {
  readonly settings: PageState;
  /** Saves a change of the settings (see MainApp.save). */
  save(change: SettingsChange, options?: SaveOptions): Promise<WriteOutcome>;
  startClock(): void;
  stopClock(): void;
  /** Called with the start-at-login state once it has been read. */
  setAutostartState(on: boolean): void;
}

/**
 * Whether the panel is pinned as a widget, read again as stored with every
 * window's logged changes: the main window may have switched it since this
 * page loaded.
 */
function widgetPinned(): boolean {
  return settingsRecord().current.widget === true;
}

/**
 * Runs once at start. In a browser `#btn-close` and `#btn-expand` are hidden.
 * On the desktop the wiring completes once the bridge chunks have loaded:
 * close hides this window, expand opens the main window (panel only; hidden
 * elsewhere), and the panel's clock starts with the focus and stops without
 * it — except while it is pinned as a widget, which almost never holds the
 * focus and would otherwise show a stale time as live.
 * @returns whether the page runs inside the desktop program
 */
export function setupDesktopChrome(host: DesktopHost, doc: Document = document): boolean {
  const desktop = hasDesktopBridge(doc.defaultView ?? window);
  if (!desktop) {
    for (const id of ['btn-close', 'btn-expand']) {
      const el = doc.getElementById(id);
      if (el) el.hidden = true;
    }
    return false;
  }
  void wireDesktopWindow(host, doc).catch((err) => console.warn('korvan: window controls unavailable', err));
  return true;
}

async function wireDesktopWindow(host: DesktopHost, doc: Document): Promise<void> {
  const [{ getCurrentWindow }, { invoke }] = await Promise.all([import('../bridge/window'), import('../bridge/core')]);
  const win = getCurrentWindow();
  doc.getElementById('btn-close')?.addEventListener('click', () => {
    win.hide().catch(() => {});
  });
  const expand = doc.getElementById('btn-expand');
  if (win.label !== 'panel') {
    if (expand) expand.hidden = true;
    return;
  }
  expand?.addEventListener('click', () => {
    invoke('open_main_window').catch(() => {});
  });
  await win.onFocusChanged((focused) => {
    if (focused) host.startClock();
    else if (!widgetPinned()) host.stopClock();
  });
}

/**
 * Desktop only, once at start: reads the start-at-login state; in the panel,
 * pins the widget again at its stored position when it was left pinned
 * (storing the mode the program answered), and stores every usable position
 * the panel reports after a move.
 */
export async function setupDesktopWidget(host: DesktopHost): Promise<void> {
  host.setAutostartState(await isAutostartEnabled());
  if (!(await isPanelWindow())) return;
  const { widget, widgetPos } = host.settings;
  if (widget) {
    const on = await setWidgetMode(true, widgetPos);
    if (on !== widget) void host.save({ widget: on }, { render: false });
  }
  await onPanelMoved((pos: WidgetPos) => {
    if (isSaneWidgetPos(pos)) void host.save({ widgetPos: { x: pos.x, y: pos.y } }, { render: false });
  });
}
