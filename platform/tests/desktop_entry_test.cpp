// The launcher and the login entry as GLib reads them: `gio launch` starts the
// very program they name, from folders whose names the entries must escape.
#include <korvan/platform/autostart.hpp>
#include <korvan/platform/process.hpp>
#include <korvan/platform/shell_link.hpp>

#include "temp_dir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

using namespace korvan::platform;
namespace fs = std::filesystem;

namespace {

/** `name` found on PATH; empty when it is not there. */
std::string on_path(const std::string &name) {
  const char *path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const fs::path candidate = fs::path(folder) / name;
    if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

std::string read_text(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/** Waits up to 60 s for `path` to hold text. */
std::string wait_for_text(const std::string &path) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until) {
    if (std::string text = read_text(path); !text.empty()) return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return {};
}

} // namespace

TEST(DesktopEntries, GioLaunchStartsTheNamedProgramFromAnyFolder) {
  const std::string gio = on_path("gio");
  if (gio.empty()) GTEST_SKIP() << "gio (libglib2.0-bin) is missing: the entries are not launched";
  temp_dir dir;
  const std::string folders[] = {"plain", "100% sure", "%U %f %% %", "a \"b\" $HOME `x` \\ c", "semi;colon=eq 'q'"};
  int n = 0;
  for (const auto &name : folders) {
    const std::string folder = dir / name;
    const std::string program = folder + "/korvan.exe";
    fs::create_directories(folder);
    // The program says how it was started: its own path, its argument count and its folder.
    const std::string marker = dir / ("started-" + std::to_string(n));
    std::ofstream(program) << "#!/bin/sh\nprintf '%s|%s|%s' \"$0\" \"$#\" \"$(pwd)\" > " << marker << "\n";
    fs::permissions(program, fs::perms::owner_all);
    const std::pair<std::string, std::string> entries[] = {
        {"launcher", launcher_desktop_entry("KORVAN", program, folder)},
        {"login entry", login_desktop_entry(program)},
    };
    for (const auto &[what, text] : entries) {
      fs::remove(marker);
      const std::string file = dir / ("entry-" + std::to_string(n) + ".desktop");
      std::ofstream(file) << text;
      auto launched = run_and_wait(gio, {"launch", file});
      ASSERT_TRUE(launched) << what;
      EXPECT_EQ(launched.value(), 0) << what << " of " << name << ":\n" << text;
      if (launched.value() != 0) continue;
      const std::string seen = wait_for_text(marker);
      const std::string want = program + "|0|";
      EXPECT_EQ(seen.substr(0, want.size()), want) << what << ":\n" << text;
      if (what == "launcher") {
        EXPECT_EQ(seen.substr(std::min(want.size(), seen.size())), folder) << text;
      }
    }
    ++n;
  }
}
