/**
 * The page's side of the desktop program: widget mode, start at login, the
 * panel question and the panel's moves. Every function answers a safe value
 * outside the desktop or when the program refuses a command, so callers never
 * need their own error handling. The bridge chunks load on first use.
 */

/** The panel window's outer top-left corner, physical pixels. */
export interface WidgetPos {
  x: number;
  y: number;
}

/** A drag reports its position once, this long after the window stops moving. */
export const MOVE_SETTLE_MS = 400;
/** Coordinates at or beyond this are never a real screen position. */
const WIDGET_POS_LIMIT = 32000;

type Invoke = (cmd: string, args?: Record<string, unknown>) => Promise<unknown>;
interface CurrentWindowLike {
  readonly label: string;
  onMoved(handler: (pos: WidgetPos) => void): Promise<() => void>;
}

/** How the chunks are reached; tests pass their own. */
export interface BridgeChunks {
  invoke(): Promise<Invoke>;
  currentWindow(): Promise<CurrentWindowLike>;
  /** Runs `wait` before the program ends, which waits for it; answers the function that stops that. */
  onSettle(wait: () => Promise<unknown>): () => void;
}

const CHUNKS: BridgeChunks = {
  invoke: async () => (await import('../bridge/core')).invoke,
  currentWindow: async () => (await import('../bridge/window')).getCurrentWindow(),
  onSettle: (wait) => {
    const stop = window.__KORVAN__?.onSettle?.(wait);
    return () => void stop?.();
  },
};

/** True when the page runs inside the desktop program (its bridge object is on the window). */
export function isDesktop(): boolean {
  return typeof window !== 'undefined' && window.__KORVAN__ != null;
}

/** True when `pos` is present with finite coordinates both under 32000 in absolute value. */
export function isSaneWidgetPos(pos: unknown): pos is WidgetPos {
  if (pos == null || typeof pos !== 'object') return false;
  const { x, y } = pos as Record<string, unknown>;
  return (
    typeof x === 'number' &&
    typeof y === 'number' &&
    Number.isFinite(x) &&
    Number.isFinite(y) &&
    Math.abs(x) < WIDGET_POS_LIMIT &&
    Math.abs(y) < WIDGET_POS_LIMIT
  );
}

/**
 * Pins (on) or releases the panel as a desktop widget, moving it to `pos`
 * when pinning with a usable position (a refused position leaves it in place).
 * @returns the mode now in force: `on` when the program accepted it, else false
 */
export async function setWidgetMode(on: boolean, pos: WidgetPos | null = null, chunks = CHUNKS): Promise<boolean> {
  if (!isDesktop()) return false;
  const invoke = await chunks.invoke();
  try {
    await invoke('set_widget_mode', { on });
  } catch {
    return false;
  }
  if (on && isSaneWidgetPos(pos)) {
    try {
      await invoke('set_widget_position', { x: pos.x, y: pos.y });
    } catch {
      // off every monitor, or no panel: the panel stays where it is
    }
  }
  return on;
}

/** Whether the program starts at login; false outside the desktop or on any refusal. */
export async function isAutostartEnabled(chunks = CHUNKS): Promise<boolean> {
  if (!isDesktop()) return false;
  const invoke = await chunks.invoke();
  try {
    return (await invoke('autostart_enabled')) === true;
  } catch {
    return false;
  }
}

/**
 * Switches start at login and answers the state read back afterwards, so what
 * the page shows is always what the system holds (also after a refusal).
 */
export async function setAutostart(on: boolean, chunks = CHUNKS): Promise<boolean> {
  return (await switchAutostart(on, chunks)).on;
}

/**
 * As setAutostart, with the system's reason when the program refused the change.
 * @returns `on`: the state read back; `refused`: the refusal's text, or null
 */
export async function switchAutostart(on: boolean, chunks = CHUNKS): Promise<{ on: boolean; refused: string | null }> {
  if (!isDesktop()) return { on: false, refused: null };
  const invoke = await chunks.invoke();
  let refused: string | null = null;
  try {
    await invoke('set_autostart', { on });
  } catch (err) {
    refused = typeof err === 'string' && err !== '' ? err : 'the change was refused';
  }
  return { on: await isAutostartEnabled(chunks), refused };
}

/** True when the page runs in the window labelled "panel"; any failure answers false. */
export async function isPanelWindow(chunks = CHUNKS): Promise<boolean> {
  if (!isDesktop()) return false;
  try {
    return (await chunks.currentWindow()).label === 'panel';
  } catch {
    return false;
  }
}

/**
 * Reports the window's position once it has settled 400 ms after its last move,
 * or at once when the program is about to end, so a move just made is not lost.
 * @param callback receives the last reported {x, y}
 * @returns a function that cancels a pending report and stops listening
 */
export async function onPanelMoved(callback: (pos: WidgetPos) => void, chunks = CHUNKS): Promise<() => void> {
  if (!isDesktop()) return () => {};
  const win = await chunks.currentWindow();
  let timer: ReturnType<typeof setTimeout> | undefined;
  let pending: WidgetPos | null = null;
  const report = () => {
    clearTimeout(timer);
    const pos = pending;
    pending = null;
    if (pos) callback(pos);
  };
  const stopListening = await win.onMoved((pos) => {
    clearTimeout(timer);
    pending = { x: pos.x, y: pos.y };
    timer = setTimeout(report, MOVE_SETTLE_MS);
  });
  const stopSettling = chunks.onSettle(async () => report());
  return () => {
    clearTimeout(timer);
    pending = null;
    stopListening();
    stopSettling();
  };
}
