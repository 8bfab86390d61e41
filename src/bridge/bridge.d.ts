// The object the desktop program injects into its pages at document start, as
// window.__KORVAN__. Absent in an ordinary browser. Type declarations only.

/** A window operation the pages may ask for. */
type KorvanWindowOp =
  'list' | 'is_visible' | 'outer_position' | 'inner_size' | 'show' | 'hide' | 'set_focus' | 'close' | 'set_position' | 'start_dragging';

interface KorvanBridge {
  /** The label of the window this page runs in ("main", "panel", "learn", "profiles"). */
  readonly label: string;
  /** Calls a native command; rejects with the error string. */
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Sends an event to the window labelled `target`, or to every window when it is null. */
  emit(event: string, payload: unknown, target: string | null): Promise<unknown>;
  /** Runs a window operation on the window `label` (this window when null). */
  window(op: KorvanWindowOp, label?: string | null, args?: Record<string, unknown>): Promise<unknown>;
  /** Listens for a named event; answers the function that stops listening. */
  listen(event: string, handler: (e: { event: string; payload: unknown }) => void): () => boolean;
  /** Listens for this window's own moves ({x, y}, physical pixels) or focus changes (boolean). */
  onWindow(what: 'moved' | 'focus', handler: (payload: unknown) => void): () => boolean;
  /**
   * Runs `wait` when the program is about to end and answers only once the
   * promises of every such function have settled (writes still to be made).
   * Absent in older programs.
   */
  onSettle?(wait: () => Promise<unknown>): () => boolean;
}

interface Window {
  readonly __KORVAN__?: KorvanBridge;
}
