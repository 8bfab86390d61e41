// The bridge object injected at document start into every page of our origin.
// Pages reach it as window.__KORVAN__; src/bridge/*.ts wrap it. The backend
// places these statements in a function scope that defines `send(text)`, its
// way of posting a message and getting a promise of the reply.
#include <korvan/app.hpp>

#include <nlohmann/json.hpp>

namespace korvan {
namespace {

// Page half of the protocol in app.cpp: post sends the requests that on_page_message reads, and
// deliver takes the envelopes that deliver_event, on_window_event and settle_pages build, so
// kinds, types and field names must match on both sides. The first return needs the surrounding
// function scope and keeps a second injection from replacing the listeners. deliver copies the
// listener sets before calling them, so a listener may unsubscribe during the call. A held event
// goes to its listener in a microtask, after listen has returned its stop function, and is dropped
// if the listener was removed by then.
constexpr std::string_view script_body = R"JS(
  if (window.__KORVAN__) return;
  const asError = (e) => (typeof e === 'string' ? e : e && e.message ? String(e.message) : String(e));
  const post = (msg) =>
    send(JSON.stringify(msg)).then(
      (v) => (v === undefined ? null : v),
      (e) => Promise.reject(asError(e)),
    );
  const listeners = new Map();
  // An event that arrives before its page listens (a window's page still
  // loading its script) is held, the latest one per name, for the first
  // listener of that name; after 10 s it is stale and dropped, so a listener
  // that starts late never acts on an old request.
  const held = new Map();
  const HOLD_MS = 10000;
  const windowListeners = { moved: new Set(), focus: new Set() };
  const subscribe = (set, fn) => {
    set.add(fn);
    return () => set.delete(fn);
  };
  const call = (fn, arg) => {
    try {
      fn(arg);
    } catch (e) {
      console.error(e);
    }
  };
  // Before the program ends the host asks each page to settle: first the
  // page's own waits (writes still queued for their lock) are let finish, then
  // a storage request travels to the process that keeps local storage behind
  // the page's earlier writes, so its answer means those writes have arrived there.
  const settleWaits = new Set();
  const settle = async () => {
    await Promise.allSettled(
      [...settleWaits].map(async (wait) => {
        await wait();
      }),
    );
    try {
      if (window.caches) await window.caches.keys();
    } catch (e) {
      // No cache storage here: nothing to wait behind.
    }
  };
  const bridge = Object.freeze({
    label: LABEL,
    invoke: (cmd, args) => post({ kind: 'invoke', cmd: String(cmd), args: args === undefined ? {} : args }),
    emit: (event, payload, target) =>
      post({ kind: 'emit', event: String(event), payload: payload === undefined ? null : payload, target: target == null ? null : String(target) }),
    window: (op, label, args) => post({ kind: 'window', op: String(op), label: label == null ? null : String(label), args: args || {} }),
    listen: (event, fn) => {
      if (!listeners.has(event)) listeners.set(event, new Set());
      const stop = subscribe(listeners.get(event), fn);
      const kept = held.get(event);
      held.delete(event);
      if (kept && performance.now() - kept.at <= HOLD_MS) {
        queueMicrotask(() => listeners.get(event).has(fn) && call(fn, { event, payload: kept.payload }));
      }
      return stop;
    },
    onWindow: (what, fn) => (windowListeners[what] ? subscribe(windowListeners[what], fn) : () => false),
    onSettle: (wait) => subscribe(settleWaits, wait),
    deliver: (text) => {
      const m = JSON.parse(text);
      if (m.type === 'settle') {
        settle().then(() => post({ kind: 'settled', id: m.id }).catch(() => {}));
      } else if (m.type === 'event') {
        const fns = [...(listeners.get(m.event) || [])];
        if (fns.length === 0) held.set(m.event, { payload: m.payload, at: performance.now() });
        for (const fn of fns) call(fn, { event: m.event, payload: m.payload });
      } else if (m.type === 'window' && windowListeners[m.what]) {
        for (const fn of [...windowListeners[m.what]]) call(fn, m.payload);
      }
    },
  });
  Object.defineProperty(window, '__KORVAN__', { value: bridge, writable: false, configurable: false, enumerable: false });
  // Frameless windows move by their marked elements: a press on an element that
  // carries data-drag-region, or on the plain text runs inside one (a brand's
  // spans), starts a move. Anything else inside (buttons, fields, chips in a
  // box of their own) keeps its press.
  const TEXT_RUNS = new Set(['SPAN', 'B', 'STRONG', 'I', 'EM', 'SMALL', 'SUB', 'SUP', 'MARK', 'ABBR', 'TIME']);
  const inDragRegion = (t) => {
    for (let el = t; el instanceof Element; el = el.parentElement) {
      if (el.hasAttribute('data-drag-region')) return true;
      if (!TEXT_RUNS.has(el.tagName) || el.hasAttribute('role') || el.hasAttribute('tabindex') || el.isContentEditable)
        return false;
    }
    return false;
  };
  document.addEventListener(
    'mousedown',
    (e) => {
      if (e.button !== 0 || e.detail > 1 || !inDragRegion(e.target)) return;
      e.preventDefault();
      bridge.window('start_dragging').catch(() => {});
    },
    true,
  );
)JS";

} // namespace

// The script differs between windows just in the label, so it has to be built for the window whose
// page will run it; the page reads the value back as the bridge's label.
std::string app::bridge_script(const window &w) const {
  std::string body(script_body);
  // dump yields a quoted and escaped literal that is valid as a JavaScript expression: the label
  // main becomes "main" with its quotes, and a quote or backslash inside a label does not end the
  // string early.
  const std::string label = nlohmann::json(w.label()).dump();
  // Finds the first LABEL in the text, so the word must not appear in script_body before the label
  // field, not even in a script comment.
  const auto at = body.find("LABEL");
  // The 5 is the length of LABEL. If the placeholder were missing, at would be npos and replace
  // would throw std::out_of_range.
  body.replace(at, 5, label);
  return body;
}

} // namespace korvan
