/*
 * An in-memory window layer for tests, with no display and no real event loop. Each fake_window
 * operation notes its name, then either fails on request or changes plain state that a test can
 * read back. The backend queues dispatched work and runs it on the calling thread when run_loop or
 * run_until drains the queue. Page messages, window events and asset requests go straight to the
 * host core that init stored, so init has to come first.
 */
#include <korvan/testing/fake_backend.hpp>

#include <algorithm>
#include <cmath>

namespace korvan::testing {

monitor fake_monitor(std::string name, physical_position pos, physical_size size, double scale) {
  return monitor{std::move(name), pos, size, scale};
}

fake_window::fake_window(const WindowDef &def) : m_label(def.label) {
  state.visible = def.visible;
  state.always_on_top = def.always_on_top;
  state.skip_taskbar = def.skip_taskbar;
  // Rounds to the nearest whole pixel, halves away from zero: a width of 800.5 becomes 801.
  state.inner = {static_cast<std::uint32_t>(std::lround(def.width)),
                 static_cast<std::uint32_t>(std::lround(def.height))};
}

// The name is recorded before the lookup, so calls also lists the operations that were made to
// fail.
bool fake_window::fails(const char *op) const {
  calls.emplace_back(op);
  return std::find(state.failing.begin(), state.failing.end(), op) != state.failing.end();
}

// Returns from the enclosing method before any state changes, so a failed operation leaves the
// window as it was.
#define KORVAN_FAKE_OP(op)                                                                                             \
  if (fails(op)) {                                                                                                     \
    return fail(state.fail_message);                                                                                   \
  }

status fake_window::show() {
  KORVAN_FAKE_OP("show");
  state.visible = true;
  state.minimized = false;
  return ok_status();
}
// Changes the same state as show, and neither touches focused; only the name recorded in calls
// tells them apart.
status fake_window::show_without_focus() {
  KORVAN_FAKE_OP("show_without_focus");
  state.visible = true;
  state.minimized = false;
  return ok_status();
}
status fake_window::hide() {
  KORVAN_FAKE_OP("hide");
  state.visible = false;
  state.focused = false;
  return ok_status();
}
status fake_window::unminimize() {
  KORVAN_FAKE_OP("unminimize");
  state.minimized = false;
  return ok_status();
}
status fake_window::minimize() {
  KORVAN_FAKE_OP("minimize");
  state.minimized = true;
  state.focused = false;
  return ok_status();
}
status fake_window::set_focus() {
  KORVAN_FAKE_OP("set_focus");
  state.focused = true;
  return ok_status();
}
result<bool> fake_window::is_visible() const {
  KORVAN_FAKE_OP("is_visible");
  return state.visible;
}
result<physical_position> fake_window::outer_position() const {
  KORVAN_FAKE_OP("outer_position");
  return state.position;
}
result<physical_size> fake_window::outer_size() const {
  KORVAN_FAKE_OP("outer_size");
  // The frame holds the total extra per axis, not per side: an inner 800x600 with a frame of 2x30
  // gives 802x630.
  return physical_size{state.inner.width + state.frame.width, state.inner.height + state.frame.height};
}
result<physical_size> fake_window::inner_size() const {
  KORVAN_FAKE_OP("inner_size");
  return state.inner;
}
status fake_window::set_position(physical_position pos) {
  KORVAN_FAKE_OP("set_position");
  state.position = pos;
  return ok_status();
}
status fake_window::set_size(physical_size size) {
  KORVAN_FAKE_OP("set_size");
  state.inner = size;
  return ok_status();
}
status fake_window::set_always_on_top(bool on) {
  KORVAN_FAKE_OP("set_always_on_top");
  state.always_on_top = on;
  // Top and bottom exclude each other, so turning one on clears the other. Turning one off leaves
  // the other alone.
  if (on) {
    state.always_on_bottom = false;
  }
  return ok_status();
}
status fake_window::set_always_on_bottom(bool on) {
  KORVAN_FAKE_OP("set_always_on_bottom");
  state.always_on_bottom = on;
  if (on) {
    state.always_on_top = false;
  }
  return ok_status();
}
status fake_window::set_skip_taskbar(bool skip) {
  KORVAN_FAKE_OP("set_skip_taskbar");
  state.skip_taskbar = skip;
  return ok_status();
}
result<std::optional<monitor>> fake_window::current_monitor() const {
  KORVAN_FAKE_OP("current_monitor");
  return state.current;
}
result<std::vector<monitor>> fake_window::available_monitors() const {
  KORVAN_FAKE_OP("available_monitors");
  return state.monitors;
}
status fake_window::start_dragging() {
  KORVAN_FAKE_OP("start_dragging");
  return ok_status();
}

#undef KORVAN_FAKE_OP

status fake_backend::init(detail::host_core &core, const context & /*ctx*/) {
  m_core = &core;
  return ok_status();
}

result<std::unique_ptr<window>> fake_backend::create_window(const WindowDef &def) {
  if (std::find(refuse_windows.begin(), refuse_windows.end(), def.label) != refuse_windows.end()) {
    return fail("the window layer refused " + def.label);
  }
  auto w = std::make_unique<fake_window>(def);
  // A non-owning pointer for tests to reach the window; the caller owns it through the returned
  // unique_ptr.
  windows.push_back(w.get());
  return std::unique_ptr<window>(std::move(w));
}

// Only records the label and drops the list entry. The window itself is not freed here, and has to
// be alive still for label() to be read.
void fake_backend::destroy_window(window &w) {
  destroyed.push_back(w.label());
  windows.erase(std::remove(windows.begin(), windows.end(), &w), windows.end());
}

status fake_backend::add_tray(app & /*owner*/, tray_spec spec) {
  if (refuse_tray) {
    return fail(*refuse_tray);
  }
  tray = std::move(spec);
  return ok_status();
}

int fake_backend::run_loop() {
  drain();
  // Read after the drain, so a quit made by queued work counts. Without any quit the code is 0.
  return exit_code.value_or(0);
}

// Nothing waits here: the hook runs first, so work it queues is drained too, then done is asked
// once. A false answer plays the part of the limit running out.
bool fake_backend::run_until(const std::function<bool()> &done, std::chrono::milliseconds /*limit*/) {
  if (on_run_until) {
    on_run_until(*this);
  }
  drain();
  return done();
}

// Stores the code without stopping the drain: work still queued runs all the same, and a later
// quit overwrites the code.
status fake_backend::quit(int code) {
  exit_code = code;
  return ok_status();
}

void fake_backend::page_gone(window &from) {
  if (m_core != nullptr) m_core->on_page_gone(from);
}

void fake_backend::stop_signal(int signo) {
  // A signal is dropped unless watching was turned on and init has run.
  if (watching_stop_signals && m_core != nullptr) m_core->on_stop_signal(signo);
}

void fake_backend::dispatch(std::function<void()> work) { m_queue.push_back(std::move(work)); }

void fake_backend::drain() {
  while (!m_queue.empty()) {
    // Taken off the queue before it runs, because work may dispatch more. What it adds runs in
    // this same drain, so work that always queues itself again would never let it end.
    auto work = std::move(m_queue.front());
    m_queue.pop_front();
    work();
  }
}

bool fake_backend::deliver(window &to, const std::string &message) {
  // A label listed in dead_pages acts as a page that cannot be reached: the message is not
  // recorded and the caller gets false.
  if (std::find(dead_pages.begin(), dead_pages.end(), to.label()) != dead_pages.end()) return false;
  delivered.emplace_back(to.label(), message);
  return true;
}

command_result fake_backend::page_message(window &from, const std::string &message, std::string_view uri) {
  return m_core->on_page_message(from, uri, message);
}

void fake_backend::raise(window &from, window_event &event) { m_core->on_window_event(from, event); }

result<served_asset> fake_backend::request(std::string_view path) { return m_core->on_asset_request(path); }

result<fake_app> start_fake(builder &b, context ctx) {
  auto backend = std::make_unique<fake_backend>();
  // Taken before the move, since the unique_ptr is empty afterwards and the test still needs the
  // backend.
  fake_backend *raw = backend.get();
  auto built = b.build(std::move(ctx), std::move(backend));
  if (!built) {
    return fail(built.message());
  }
  if (auto s = built.value()->start(); !s) {
    return fail(s.message());
  }
  return fake_app{std::move(built).value(), raw};
}

} // namespace korvan::testing
