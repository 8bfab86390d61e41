// An init script for pages whose timers and visibility a test drives.

/**
 * Counts the page's running intervals by their delay (`window.__intervals()`,
 * sorted), and lets a test hide and show the page (`window.__setVisible(on)`):
 * the visibility state is the test's to set. Runs in the page, so it uses
 * nothing from outside itself.
 */
export function instrument() {
  const live = new Map();
  const set = window.setInterval;
  const clear = window.clearInterval;
  window.setInterval = (fn, ms, ...rest) => {
    const id = set(fn, ms, ...rest);
    live.set(id, ms);
    return id;
  };
  window.clearInterval = (id) => {
    live.delete(id);
    return clear(id);
  };
  window.__intervals = () => [...live.values()].sort((a, b) => a - b);
  let state = 'visible';
  Object.defineProperty(document, 'visibilityState', { get: () => state, configurable: true });
  Object.defineProperty(document, 'hidden', { get: () => state === 'hidden', configurable: true });
  window.__setVisible = (on) => {
    state = on ? 'visible' : 'hidden';
    document.dispatchEvent(new Event('visibilitychange'));
  };
}
