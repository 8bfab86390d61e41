/**
 * The window buttons of the header. In an ordinary browser there is no
 * window to hide or expand, so both buttons go.
 */

/** True when the desktop program's script bridge is on the page. */
export function hasDesktopBridge(win: Window = window): boolean {
  return Object.prototype.hasOwnProperty.call(win, '__KORVAN__');
}

/**
 * Runs once at start. In a browser `#btn-close` and `#btn-expand` are hidden;
 * inside the desktop program they stay for the bridge's window wiring.
 * @returns whether the page runs inside the desktop program
 */
export function setupDesktopChrome(doc: Document = document): boolean {
  const desktop = hasDesktopBridge(doc.defaultView ?? window);
  if (!desktop) {
    for (const id of ['btn-close', 'btn-expand']) {
      const el = doc.getElementById(id);
      if (el) el.hidden = true;
    }
  }
  return desktop;
}
