/*
 * Collects the program's commands and hooks and turns them, with a configuration and a backend,
 * into an app. The setters replace what was set before and return the builder for chaining. A
 * build that gets past its checks moves the collected parts out, so they must be set again before
 * another one.
 */
#include <korvan/builder.hpp>

namespace korvan {

builder &builder::invoke_handler(std::vector<command_spec> commands, command_handler handler) {
  m_commands = std::move(commands);
  m_handler = std::move(handler);
  return *this;
}

builder &builder::setup(setup_hook hook) {
  m_setup = std::move(hook);
  return *this;
}

builder &builder::on_window_event(window_event_handler handler) {
  m_on_event = std::move(handler);
  return *this;
}

builder &builder::on_stop_signal(stop_signal_handler handler) {
  m_on_stop = std::move(handler);
  return *this;
}

result<std::unique_ptr<app>> builder::build(context ctx, std::unique_ptr<detail::backend> backend) {
  if (!backend) {
    return fail("no window backend for this platform");
  }
  // Labels must be present and unique, since get_window finds windows by them. The inner loop
  // compares with earlier entries, which covers every pair once.
  for (std::size_t i = 0; i < ctx.windows.size(); ++i) {
    if (ctx.windows[i].label.empty()) {
      return fail("a window has no label");
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (ctx.windows[j].label == ctx.windows[i].label) {
        return fail("two windows are labelled " + ctx.windows[i].label);
      }
    }
  }
  if (ctx.assets == nullptr) {
    return fail("the configuration carries no assets");
  }
  std::unique_ptr<app> built(new app(std::move(ctx), std::move(m_state), std::move(m_commands), std::move(m_handler),
                                     std::move(m_setup), std::move(m_on_event), std::move(m_on_stop),
                                     std::move(backend)));
  // init gets the application's own context because ctx was moved from above. On failure, built
  // destroys the application together with its backend.
  if (auto s = built->m_backend->init(*built, built->m_context); !s) {
    return fail(s.message());
  }
  m_state = {};
  return built;
}

} // namespace korvan
