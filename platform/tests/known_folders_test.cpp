/*
 * Checks which environment variable decides each folder, using fixed tables in place of the
 * process environment so that results do not depend on the machine. The data and config lookups
 * try the Windows name, then the XDG name, then a path below HOME.
 */
#include <korvan/platform/known_folders.hpp>

#include <gtest/gtest.h>

using namespace korvan::platform;

TEST(KnownFolders, WindowsNamesComeFirstThenXdgThenHome) {
  const auto windows = fixed_environment({{"USERPROFILE", "C:\\Users\\ana"},
                                          {"LOCALAPPDATA", "C:\\Users\\ana\\AppData\\Local"},
                                          {"APPDATA", "C:\\Users\\ana\\AppData\\Roaming"},
                                          {"TEMP", "C:\\Temp"},
                                          {"TMP", "C:\\Tmp"},
                                          {"HOME", "/home/ana"},
                                          {"XDG_CONFIG_HOME", "/cfg"},
                                          {"XDG_DATA_HOME", "/data"}});
  EXPECT_EQ(home_folder(windows), "C:\\Users\\ana");
  EXPECT_EQ(local_app_data_folder(windows), "C:\\Users\\ana\\AppData\\Local");
  EXPECT_EQ(app_data_folder(windows), "C:\\Users\\ana\\AppData\\Roaming");
  // TMP and TEMP are both set here, and TMP wins.
  EXPECT_EQ(temp_folder(windows), "C:\\Tmp");
  // This lookup goes by the XDG name even though APPDATA is set as well.
  EXPECT_EQ(xdg_config_folder(windows), "/cfg");

  const auto xdg = fixed_environment(
      {{"HOME", "/home/ana"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_DATA_HOME", "/data"}, {"TEMP", "/var/tmp"}});
  EXPECT_EQ(home_folder(xdg), "/home/ana");
  EXPECT_EQ(local_app_data_folder(xdg), "/data");
  EXPECT_EQ(app_data_folder(xdg), "/cfg");
  EXPECT_EQ(temp_folder(xdg), "/var/tmp");

  // The trailing slash must not be doubled when a subfolder is joined: "/home/ana/" gives
  // "/home/ana/.config".
  const auto bare = fixed_environment({{"HOME", "/home/ana/"}});
  EXPECT_EQ(local_app_data_folder(bare), "/home/ana/.local/share");
  EXPECT_EQ(app_data_folder(bare), "/home/ana/.config");
  EXPECT_EQ(temp_folder(bare), "/tmp");
}

TEST(KnownFolders, UnusableValuesAreSkipped) {
  // Empty, not UTF-8, and (for XDG) relative values count as not set.
  const auto env = fixed_environment({{"USERPROFILE", ""},
                                      {"HOME", "/home/ana"},
                                      {"APPDATA", "\xFF\xFE"},
                                      {"XDG_CONFIG_HOME", "relative/cfg"},
                                      {"LOCALAPPDATA", ""}});
  EXPECT_EQ(home_folder(env), "/home/ana");
  // Two candidates fall away in turn, APPDATA for its bytes and XDG_CONFIG_HOME for being
  // relative, which leaves the path below HOME.
  EXPECT_EQ(app_data_folder(env), "/home/ana/.config");
  EXPECT_EQ(local_app_data_folder(env), "/home/ana/.local/share");
  EXPECT_FALSE(home_folder(fixed_environment({})));
  // 0xC3 opens a two-byte UTF-8 sequence that never ends, so HOME is unusable and no fallback
  // remains.
  EXPECT_FALSE(app_data_folder(fixed_environment({{"HOME", "\xC3"}})));
}
