#include "services.hpp"

#include "paths.hpp"
#include "setup_log.hpp"

#include <korvan/platform/autostart.hpp>
#include <korvan/platform/file_registry.hpp>
#include <korvan/platform/process.hpp>

#include <chrono>
#include <memory>
#include <thread>

namespace korvan::setup {

setup_services process_services() {
  static std::unique_ptr<platform::registry> store = platform::open_user_registry();
  setup_services s;
  s.env = platform::process_environment();
  s.registry = store.get();
  s.files = &real_files();
  s.payload = embedded_payload();
  s.self_path = &platform::current_program_path;
  s.stop_image = [](std::string_view image) { (void)platform::stop_by_image_name(image); };
  s.pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  s.start_cleanup = [](const std::string &script, const std::string &folder) {
    // The folder travels as an argument: the script never holds its text.
    return platform::start_detached("/bin/sh", {script, folder});
  };
  return s;
}

void emit_progress(const setup_services &services, double pct, std::string_view step) {
  log_line(setup_log_path(services.env), progress_line(pct, step));
  if (services.emit) services.emit("setup:progress", nlohmann::json{{"pct", pct}, {"step", step}});
}

} // namespace korvan::setup
