#include "config.hpp"

#include "identity.hpp"

namespace korvan::setup {

namespace generated {
const asset_table &card_assets();
}

korvan::identity setup_identity() {
  return {"KORVAN Setup", std::string(setup_version), "com.brenvale.korvan.setup",
          "korvan-setup", "KORVAN installer",         "brenvale"};
}

WindowDef setup_window() {
  WindowDef w;
  w.label = "main";
  w.url = "index.html";
  w.title = "KORVAN Setup";
  w.width = 560;
  w.height = 360;
  w.center = true;
  w.resizable = false;   // and so never maximised
  w.decorations = false; // the card draws its own title bar, which drags the window
  w.always_on_top = false;
  w.skip_taskbar = false;
  w.visible = true;
  return w;
}

capability setup_capability() {
  return {"setup",
          {"main"},
          {"app:default", "event:default", "image:default", "menu:default", "path:default", "resources:default",
           "tray:default", "webview:default", "window:default", "window:close", "window:minimize", "window:set_focus",
           "window:start_dragging"}};
}

result<context> build_setup_context() {
  context ctx;
  ctx.identity = setup_identity();
  ctx.windows = {setup_window()};
  ctx.security_policy = std::string(setup_security_policy);
  ctx.capabilities = {setup_capability()};
  ctx.assets = &generated::card_assets();
  // The card stores nothing, and an uninstall must leave no folder of the setup's own behind.
  ctx.ephemeral_web_data = true;
  for (const char *path : {"/index.html", "/setup.js", "/setup.css", "/dev-stub.js"}) {
    if (ctx.assets->find == nullptr || ctx.assets->find(path) == nullptr) {
      return fail(std::string("the card's files lack ") + path);
    }
  }
  return ctx;
}

} // namespace korvan::setup
