// Test-only: script evaluation and a stdin/stdout control channel for the
// end-to-end driver. Never part of a shipped program.
#include "gtk_window.hpp"

#include <korvan/log.hpp>
#include <korvan/testing/script.hpp>

#include <cstdio>
#include <memory>

namespace korvan::testing {
namespace {

using detail::gtk::gtk_window;

// Carries the callback across the asynchronous call: evaluate() allocates it, and on_evaluated()
// takes ownership and frees it on each path.
struct pending_eval {
  std::function<void(command_result)> done;
};

void on_evaluated(GObject *source, GAsyncResult *res, gpointer data) noexcept {
  std::unique_ptr<pending_eval> p(static_cast<pending_eval *>(data));
  GError *err = nullptr;
  JSCValue *value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), res, &err);
  try {
    // A null value means the script threw or could not run, and the error then carries the reason.
    if (value == nullptr) {
      p->done(fail(err != nullptr ? err->message : "evaluation failed"));
    } else {
      // A script that returns undefined answers null, as JSON has no form for undefined.
      nlohmann::json out = nullptr;
      if (!jsc_value_is_undefined(value)) {
        gchar *text = jsc_value_to_json(value, 0);
        out = text != nullptr ? nlohmann::json::parse(text, nullptr, false) : nlohmann::json(nullptr);
        g_free(text);
      }
      p->done(out);
    }
  } catch (...) {
    log_current_exception("answering a script evaluation");
  }
  // Released after the try block, so a callback that throws does not leak the error or the value.
  if (err != nullptr) {
    g_error_free(err);
  }
  if (value != nullptr) {
    g_object_unref(value);
  }
}

// One message is one line: dump() without indentation escapes newlines inside strings, so a raw
// newline only ends a message. The flush matters because stdout into a pipe is block-buffered, and
// the driver would wait for an answer still held here.
void write_line(const nlohmann::json &j) {
  const std::string line = j.dump() + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

// The buffer keeps the start of a line whose newline has not arrived yet.
struct channel_state {
  app *application;
  std::string buffer;
  more_ops more;
};

// The id is echoed because an eval answers later, possibly after requests that came in behind it;
// the driver matches answers by id and not by order.
void answer(const nlohmann::json &id, const command_result &r) {
  if (r) {
    write_line({{"id", id}, {"ok", true}, {"value", r.value()}});
  } else {
    write_line({{"id", id}, {"ok", false}, {"error", r.message()}});
  }
}

void handle_request(app &a, const more_ops &more, const std::string &line) {
  const auto req = nlohmann::json::parse(line, nullptr, false);
  if (req.is_discarded() || !req.is_object()) {
    write_line({{"ok", false}, {"error", "malformed request"}});
    return;
  }
  // A request without an id is still served, and its answer carries a null id.
  const auto id = req.value("id", nlohmann::json(nullptr));
  const auto op = req.value("op", std::string());
  if (op == "windows") {
    nlohmann::json list = nlohmann::json::array();
    for (window *w : a.windows()) {
      const auto visible = w->is_visible();
      // A window whose visibility cannot be read is listed as not visible.
      list.push_back({{"label", w->label()}, {"visible", visible && visible.value()}, {"uri", document_uri(*w)}});
    }
    answer(id, list);
    return;
  }
  if (op == "eval") {
    window *w = a.get_window(req.value("label", std::string()));
    if (w == nullptr) {
      answer(id, fail("no such window"));
      return;
    }
    // The id is captured by value, since the answer usually comes after this function has
    // returned.
    evaluate(*w, req.value("body", std::string()), [id](command_result r) { answer(id, r); });
    return;
  }
  if (op == "quit") {
    // Answered before exit() is called, so the driver has its reply before the shutdown begins.
    answer(id, nlohmann::json(nullptr));
    log_if_failed(a.exit(req.value("code", 0)), "quitting on the control channel's request");
    return;
  }
  // The extension is asked after the built-in operations, so it cannot replace them; an empty
  // result means it does not know the operation either.
  if (more) {
    if (auto r = more(a, op, req)) {
      answer(id, *r);
      return;
    }
  }
  answer(id, fail("unknown op " + op));
}

gboolean on_stdin(GIOChannel *channel, GIOCondition cond, gpointer data) noexcept {
  auto *state = static_cast<channel_state *>(data);
  try {
    // When data and a hang-up are signalled together, the data is read first; a hang-up or error
    // alone goes on to the exit at the end.
    if ((cond & G_IO_IN) != 0) {
      gchar buf[4096];
      gsize n = 0;
      const GIOStatus st = g_io_channel_read_chars(channel, buf, sizeof buf, &n, nullptr);
      // A read may stop in the middle of a line. After {"op":"win and then dows"} with its
      // newline, the first call handles nothing and the second handles one whole request.
      state->buffer.append(buf, n);
      std::size_t at = 0;
      while ((at = state->buffer.find('\n')) != std::string::npos) {
        const std::string line = state->buffer.substr(0, at);
        state->buffer.erase(0, at + 1);
        if (!line.empty()) {
          handle_request(*state->application, state->more, line);
        }
      }
      // Checked after the loop, so complete requests that are already buffered are handled before
      // the program quits.
      if (st == G_IO_STATUS_EOF) {
        log_if_failed(state->application->exit(0), "quitting at the end of the control channel");
        return G_SOURCE_REMOVE;
      }
      return G_SOURCE_CONTINUE;
    }
  } catch (...) {
    // An exception from handling a request arrives here as well, and then ends the program through
    // the exit below.
    log_current_exception("reading the control channel");
  }
  // A broken channel ends the driver.
  log_if_failed(state->application->exit(0), "quitting after the control channel broke");
  return G_SOURCE_REMOVE;
}

} // namespace

// The body is that of an async function, so it hands back its value with return. Without a view
// the callback runs before this returns, otherwise later from the main loop.
void evaluate(window &w, const std::string &body, std::function<void(command_result)> done) {
  auto &gw = static_cast<gtk_window &>(w);
  if (gw.view() == nullptr) {
    done(fail("the window has no web view"));
    return;
  }
  webkit_web_view_call_async_javascript_function(gw.view(), body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                 &on_evaluated, new pending_eval{std::move(done)});
}

std::string document_uri(window &w) {
  auto &gw = static_cast<gtk_window &>(w);
  const char *uri = gw.view() != nullptr ? webkit_web_view_get_uri(gw.view()) : nullptr;
  return uri != nullptr ? uri : "";
}

void serve_stdio(app &application, more_ops more) {
  auto *state = new channel_state{&application, {}, std::move(more)}; // lives as long as the process
  GIOChannel *channel = g_io_channel_unix_new(0);
  // Without an encoding the channel passes raw bytes on and does not check or convert them.
  g_io_channel_set_encoding(channel, nullptr, nullptr);
  // A blocking channel would hold the main loop until the whole 4096-byte request of on_stdin()
  // was filled.
  g_io_channel_set_flags(channel, static_cast<GIOFlags>(g_io_channel_get_flags(channel) | G_IO_FLAG_NONBLOCK), nullptr);
  g_io_add_watch(channel, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), &on_stdin, state);
  // The watch holds a reference of its own, so the channel lives until on_stdin() returns
  // G_SOURCE_REMOVE.
  g_io_channel_unref(channel);
}

} // namespace korvan::testing
