#pragma once
// Internal to the GTK backend: ownership of GObject references and signal
// handlers, and the one guard that keeps a C++ exception out of the toolkit.
#include <korvan/log.hpp>

#include <gtk/gtk.h>

#include <string_view>
#include <utility>

namespace korvan::detail::gtk {

/** An owned GObject reference. */
template <typename T> class gobject_ptr {
public:
  gobject_ptr() noexcept = default;
  /** Takes ownership of `p` (a full reference, or a floating one it sinks). */
  explicit gobject_ptr(T *p) noexcept : m_p(p) {
    if (m_p != nullptr && g_object_is_floating(m_p)) {
      g_object_ref_sink(m_p);
    }
  }
  gobject_ptr(const gobject_ptr &) = delete;
  gobject_ptr &operator=(const gobject_ptr &) = delete;
  gobject_ptr(gobject_ptr &&o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
  gobject_ptr &operator=(gobject_ptr &&o) noexcept {
    if (this != &o) {
      reset();
      m_p = std::exchange(o.m_p, nullptr);
    }
    return *this;
  }
  ~gobject_ptr() { reset(); }
  void reset() noexcept {
    if (m_p != nullptr) {
      g_object_unref(std::exchange(m_p, nullptr));
    }
  }
  [[nodiscard]] T *get() const noexcept { return m_p; }
  explicit operator bool() const noexcept { return m_p != nullptr; }

private:
  T *m_p = nullptr;
};

/** A signal handler, disconnected when this goes. */
class signal_connection {
public:
  signal_connection(gpointer instance, const char *signal, GCallback cb, gpointer data) noexcept
      : m_instance(G_OBJECT(instance)), m_id(g_signal_connect(instance, signal, cb, data)) {
    g_object_add_weak_pointer(m_instance, reinterpret_cast<gpointer *>(&m_instance));
  }
  signal_connection(const signal_connection &) = delete;
  signal_connection &operator=(const signal_connection &) = delete;
  signal_connection(signal_connection &&) = delete;
  signal_connection &operator=(signal_connection &&) = delete;
  ~signal_connection() {
    if (m_instance != nullptr) {
      g_signal_handler_disconnect(m_instance, m_id);
      g_object_remove_weak_pointer(m_instance, reinterpret_cast<gpointer *>(&m_instance));
    }
  }

private:
  GObject *m_instance;
  gulong m_id;
};

/**
 * Runs `work` inside a toolkit callback: an exception must not unwind into
 * GLib, so it is logged with `doing` and dropped there.
 */
template <typename F> void guarded(std::string_view doing, F &&work) noexcept {
  try {
    std::forward<F>(work)();
  } catch (...) {
    log_current_exception(doing);
  }
}

} // namespace korvan::detail::gtk
