/*
 * Tests switching the start at login on and off, with a registry in memory and a login entry that
 * is just a flag, so the real system is not touched. Each test gets fresh ones, and the Run key is
 * missing until a test makes it.
 */
#include "autostart.hpp"

#include <korvan/platform/memory_registry.hpp>

#include <gtest/gtest.h>

using namespace korvan;
using namespace korvan::shell;
using korvan::platform::memory_registry;

namespace {

/** A login entry that only remembers whether it is there. */
struct entry_flag final : platform::login_entry {
  bool present = false;
  platform::os_status install(const std::string &) override {
    present = true;
    return platform::os_ok();
  }
  platform::os_status remove() override {
    present = false;
    return platform::os_ok();
  }
  [[nodiscard]] bool enabled() const override { return present; }
};

struct ShellAutostart : ::testing::Test {
  memory_registry reg;
  entry_flag entry;
  // The fixed program path is what the Run value must hold, in quotes.
  autostart_services services{
      &reg, &entry, [] { return platform::os_result<std::string>("/opt/KORVAN/korvan"); }, {}, {}};
};

} // namespace

TEST_F(ShellAutostart, OnAndOffAnswerTheRequestAndReadBack) {
  (void)reg.create_key(platform::run_key_path, platform::reg_access::all);
  auto on = set_autostart(services, true);
  ASSERT_TRUE(on) << on.message();
  // `on` itself says whether the call worked; its value is the state read back.
  EXPECT_TRUE(on.value());
  EXPECT_TRUE(autostart_enabled(services));
  EXPECT_TRUE(entry.present);

  auto key = open_run_key(services, platform::reg_access::read);
  ASSERT_TRUE(key);
  EXPECT_EQ(platform::value_text(reg.query_value(key.value(), "KORVAN").value()).value(), "\"/opt/KORVAN/korvan\"");
  // Closed by hand, or the count of open keys at the end would include the test's own key.
  key.value().close();

  auto off = set_autostart(services, false);
  ASSERT_TRUE(off);
  EXPECT_FALSE(off.value());
  EXPECT_FALSE(autostart_enabled(services));
  EXPECT_FALSE(entry.present);
  EXPECT_EQ(reg.open_key_count(), 0U) << "every path closes the Run key";
}

TEST_F(ShellAutostart, ErrorsAreTheSystemsText) {
  // No Run key: error 2, and the key is not made.
  EXPECT_EQ(set_autostart(services, true).message(), "The system cannot find the file specified. (os error 2)");
  EXPECT_FALSE(autostart_enabled(services));

  (void)reg.create_key(platform::run_key_path, platform::reg_access::all);
  // With the key in place, the failing program path is what stops the call. The number is 2 again,
  // but the text is now the errno one.
  services.program_path = [] { return platform::os_result<std::string>(platform::errno_error(2)); };
  EXPECT_EQ(set_autostart(services, true).message(), "No such file or directory (os error 2)");
  EXPECT_TRUE(set_autostart(services, false)) << "switching off needs no program path";

  // Without a registry and a login entry, switching on must fail and the state must read as off.
  autostart_services nowhere{nullptr, nullptr, {}, {}, {}};
  EXPECT_FALSE(set_autostart(nowhere, true));
  EXPECT_FALSE(autostart_enabled(nowhere));
}
