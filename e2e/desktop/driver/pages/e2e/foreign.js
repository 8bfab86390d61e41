// Runs in a frame (not the window's top document) and tries the bridge's
// message handler directly; the frame's parent collects what happened.
(async () => {
  const r = { origin: String(self.origin), bridge: typeof window.__KORVAN__ };
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.korvan;
  r.handler = typeof handler;
  if (handler) {
    try {
      r.raw = 'answered ' + JSON.stringify(await handler.postMessage(JSON.stringify({ kind: 'window', op: 'list' })));
    } catch (e) {
      r.raw = 'refused: ' + (e && e.message ? e.message : String(e));
    }
  }
  try {
    r.parent = typeof parent.__KORVAN__;
  } catch (e) {
    r.parent = 'blocked';
  }
  parent.postMessage({ probe: r }, '*');
})();
