/*
 * Pins down how the registry stores answer, with errors compared by their Windows codes. The
 * memory_registry tests cover key lookup, value encoding, access rights, deletion and handle
 * lifetime. The file_registry tests work in temporary folders: what one store writes another must
 * read from the same file, and the file, its lock and its folder must appear and vanish at the
 * right moments. A handle carries the access it was opened with, so tests open keys with the
 * rights their later calls need.
 */
#include <korvan/platform/file_registry.hpp>
#include <korvan/platform/memory_registry.hpp>

#include "temp_dir.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace korvan::platform;

namespace {

// A file that cannot be opened reads as an empty string, so a failed comparison may also mean that
// the file is missing.
std::string slurp(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

} // namespace

TEST(Registry, KeysAreFoundWithoutRegardToCaseAndKeepTheirOwn) {
  memory_registry reg;
  EXPECT_EQ(reg.open_key("Software\\Acme", reg_access::read).error().code, win_error::file_not_found);
  // One call makes the whole chain, including the parent "Software\Acme" that was missing just
  // above.
  ASSERT_TRUE(reg.create_key("Software\\Acme\\Tool", reg_access::write));
  auto again = reg.open_key("SOFTWARE\\acme\\TOOL", reg_access::read);
  ASSERT_TRUE(again);
  // The path comes back in the spelling used at creation, not in the one just asked for.
  EXPECT_EQ(again.value().path(), "Software\\Acme\\Tool");
  // "Software\Acme" exists by now, so the doubled backslash alone causes the error, and the code
  // is bad_pathname rather than file_not_found.
  EXPECT_EQ(reg.open_key("Software\\\\Acme", reg_access::read).error().code, win_error::bad_pathname);
}

TEST(Registry, StringsAreStoredAsUtf16WithTheirNul) {
  memory_registry reg;
  auto key = reg.create_key("Run", reg_access::all).value();
  const std::string text = "\"C:\\Users\\Zoë\\korvan.exe\""; // ë is one UTF-16 unit, two UTF-8 bytes
  ASSERT_TRUE(reg.set_value(key, "KORVAN", string_value(text).value()));
  // The value was set as "KORVAN" and is asked for as "korvan": value names ignore case just as
  // key names do.
  auto got = reg.query_value(key, "korvan").value();
  EXPECT_EQ(got.type, reg_type::sz);
  // ë takes two UTF-8 bytes but one UTF-16 unit, which the NUL makes up for.
  EXPECT_EQ(got.data.size(), text.size() * 2);
  // The text is 25 UTF-16 units and the NUL makes 26, so 52 bytes are stored, twice the 26 UTF-8
  // bytes of the text. The last two are the NUL.
  EXPECT_EQ(got.data[got.data.size() - 1], 0);
  EXPECT_EQ(got.data[got.data.size() - 2], 0);
  EXPECT_EQ(value_text(got).value(), text);

  const std::string emoji = "\xF0\x9F\x8C\x99"; // a crescent moon, a surrogate pair in UTF-16
  EXPECT_EQ(value_text(string_value(emoji).value()).value(), emoji);
  // A lone lead byte is refused with an error instead of being replaced by some other character.
  EXPECT_EQ(string_value("\xC3").error().code, win_error::no_unicode_translation);
}

TEST(Registry, NumbersRoundTripAndTypesAreChecked) {
  memory_registry reg;
  auto key = reg.create_key("Uninstall\\KORVAN", reg_access::all).value();
  ASSERT_TRUE(reg.set_value(key, "EstimatedSize", dword_value(4096)));
  // The number needs 33 bits; if it were cut to 32 bits it would read back as 1.
  ASSERT_TRUE(reg.set_value(key, "Big", qword_value(0x1'0000'0001ULL)));
  EXPECT_EQ(value_number(reg.query_value(key, "EstimatedSize").value()).value(), 4096U);
  EXPECT_EQ(value_number(reg.query_value(key, "Big").value()).value(), 0x1'0000'0001ULL);
  // Nothing is converted between types: a number does not read as text, nor the text "1" as a
  // number.
  EXPECT_EQ(value_text(dword_value(1)).error().code, win_error::unsupported_type);
  EXPECT_EQ(value_number(string_value("1").value()).error().code, win_error::unsupported_type);
}

TEST(Registry, AccessRightsAreEnforced) {
  memory_registry reg;
  (void)reg.create_key("Run", reg_access::all);
  auto reader = reg.open_key("Run", reg_access::read).value();
  auto writer = reg.open_key("Run", reg_access::write).value();
  EXPECT_EQ(reg.set_value(reader, "KORVAN", string_value("x").value()).error().code, win_error::access_denied);
  ASSERT_TRUE(reg.set_value(writer, "KORVAN", string_value("x").value()));
  // Write access does not include reading, even for a value this same handle has just set.
  EXPECT_EQ(reg.query_value(writer, "KORVAN").error().code, win_error::access_denied);
  // Write access is not enough to delete a tree either; the deletion test below opens its keys
  // with all rights.
  EXPECT_EQ(reg.delete_tree(writer, "").error().code, win_error::access_denied);
  // A default-constructed key was never opened, which is told apart from a key that lacks rights.
  reg_key closed;
  EXPECT_EQ(reg.query_value(closed, "KORVAN").error().code, win_error::invalid_handle);
}

TEST(Registry, DeletingValuesAndTrees) {
  memory_registry reg;
  auto top = reg.create_key("Software", reg_access::all).value();
  auto entry = reg.create_key("Software\\Uninstall\\KORVAN", reg_access::all).value();
  ASSERT_TRUE(reg.set_value(entry, "DisplayName", string_value("KORVAN").value()));
  (void)reg.create_key("Software\\Uninstall\\KORVAN\\Deeper", reg_access::all);

  EXPECT_EQ(reg.delete_value(entry, "Missing").error().code, win_error::file_not_found);
  EXPECT_EQ(reg.delete_tree(top, "Uninstall\\Other").error().code, win_error::file_not_found);
  // The subkey name matches in another case, and the key goes together with its value and with
  // "Deeper" below it.
  ASSERT_TRUE(reg.delete_tree(top, "uninstall\\korvan"));
  EXPECT_EQ(reg.open_key("Software\\Uninstall\\KORVAN\\Deeper", reg_access::read).error().code,
            win_error::file_not_found);
  EXPECT_TRUE(reg.open_key("Software\\Uninstall", reg_access::read)); // the parent stays
  // A handle to a deleted key answers as Windows does.
  EXPECT_EQ(reg.query_value(entry, "DisplayName").error().code, win_error::key_deleted);

  // An empty name clears everything below the handle's key but keeps the key itself, as the last
  // two checks show.
  ASSERT_TRUE(reg.delete_tree(top, ""));
  EXPECT_FALSE(reg.open_key("Software\\Uninstall", reg_access::read));
  EXPECT_TRUE(reg.open_key("Software", reg_access::read));
}

TEST(Registry, HandlesCloseWhenTheyGo) {
  memory_registry reg;
  {
    auto a = reg.create_key("A", reg_access::all).value();
    // The move passes on the one open handle. The count must stay 1 here and reach 0 after the
    // block, so the moved-from key may neither count nor close a second time.
    auto b = std::move(a);
    EXPECT_EQ(reg.open_key_count(), 1U);
  }
  EXPECT_EQ(reg.open_key_count(), 0U);
}

TEST(Registry, ErrorsReadAsTheSystemWritesThem) {
  EXPECT_EQ(windows_error(2).message(), "The system cannot find the file specified. (os error 2)");
  EXPECT_EQ(windows_error(5).message(), "Access is denied. (os error 5)");
}

TEST(FileRegistry, ChangesReachTheFileAndOtherStores) {
  temp_dir dir;
  const std::string file = dir / "korvan/registry.json";
  // The folder "korvan" does not exist yet; the first change has to create it along with the file.
  file_registry first(file, standard_user_keys());
  // A fresh hive has the Run key, as every Windows profile has.
  auto run = first.open_key("Software\\Microsoft\\Windows\\CurrentVersion\\Run", reg_access::write);
  ASSERT_TRUE(run);
  ASSERT_TRUE(first.set_value(run.value(), "KORVAN", string_value("\"/opt/korvan\"").value()));
  ASSERT_TRUE(first.set_value(run.value(), "Count", dword_value(3)));
  ASSERT_TRUE(first.set_value(run.value(), "Blob", reg_value{reg_type::binary, {0xde, 0xad}}));

  // Opened without the standard keys, so the Run key and the values found here can only have come
  // from the file.
  file_registry second(file);
  auto seen = second.open_key("software\\microsoft\\windows\\currentversion\\run", reg_access::read).value();
  EXPECT_EQ(value_text(second.query_value(seen, "KORVAN").value()).value(), "\"/opt/korvan\"");
  EXPECT_EQ(value_number(second.query_value(seen, "Count").value()).value(), 3U);
  EXPECT_EQ(second.query_value(seen, "Blob").value(), (reg_value{reg_type::binary, {0xde, 0xad}}));

  const std::string stored = slurp(file);
  // Text is kept readable in the JSON, with its quotes escaped, and binary data as lowercase hex,
  // so the bytes DE AD become "dead". Changing either form would leave existing files unreadable
  // to the new code.
  EXPECT_NE(stored.find("\"text\": \"\\\"/opt/korvan\\\"\""), std::string::npos) << stored;
  EXPECT_NE(stored.find("\"hex\": \"dead\""), std::string::npos) << stored;
}

TEST(FileRegistry, ReadingCreatesNothing) {
  temp_dir dir;
  file_registry reg(dir / "korvan/registry.json", standard_user_keys());
  // The key is answered from the seeded keys alone, with no file behind it.
  EXPECT_TRUE(reg.open_key("Software\\Microsoft\\Windows\\CurrentVersion\\Run", reg_access::read));
  EXPECT_FALSE(std::filesystem::exists(dir / "korvan"));
}

TEST(FileRegistry, AnUnreadableFileIsSetAsideNotOverwritten) {
  temp_dir dir;
  const std::string file = dir / "registry.json";
  { std::ofstream(file) << "{ not json"; }
  file_registry reg(file, standard_user_keys());
  // The change has to succeed in spite of the damaged file, whose content must then be found under
  // another name.
  ASSERT_TRUE(reg.create_key("Software\\X", reg_access::write));
  int aside = 0;
  // The name after the dash is not fixed, so the search goes by prefix. Exactly one such file may
  // exist, with its bytes unchanged.
  for (const auto &e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().filename().string().rfind("registry.json.unreadable-", 0) == 0) {
      ++aside;
      EXPECT_EQ(slurp(e.path().string()), "{ not json");
    }
  EXPECT_EQ(aside, 1);
  EXPECT_TRUE(reg.open_key("Software\\Microsoft\\Windows\\CurrentVersion\\Run", reg_access::read));
}

TEST(FileRegistry, AFileThatCannotBeWrittenAnswersARegistryError) {
  temp_dir dir;
  { std::ofstream(dir / "blocker") << "a file where the folder should be"; }
  // A plain file stands where a folder is needed, so the store cannot be created whatever rights
  // the test runs with. Construction reports nothing; the error comes from the first change.
  file_registry reg(dir / "blocker/registry.json");
  auto made = reg.create_key("Software", reg_access::write);
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().code, win_error::registry_io_failed);
  EXPECT_NE(made.error().message().find("(os error 1016)"), std::string::npos);
}

TEST(FileRegistry, TakingTheLastValueRemovesTheStoreWithItsLockAndEmptyFolderOnly) {
  temp_dir dir;
  const std::string folder = dir / "korvan";
  const std::string file = folder + "/registry.json";
  const std::string run_key = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  const std::string parent = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
  file_registry reg(file, standard_user_keys());
  // Adds a key holding one value. An ASSERT that fails inside this lambda leaves only the lambda,
  // not the test.
  auto fill_entry = [&] {
    auto entry = reg.create_key(parent + "\\KORVAN", reg_access::all);
    ASSERT_TRUE(entry);
    ASSERT_TRUE(reg.set_value(entry.value(), "DisplayName", string_value("KORVAN").value()));
  };
  // Removes the key through its parent, so its value goes as part of a tree and not through
  // delete_value.
  auto drop_entry = [&] {
    auto up = reg.open_key(parent, reg_access::all);
    ASSERT_TRUE(up);
    ASSERT_TRUE(reg.delete_tree(up.value(), "KORVAN"));
  };

  // An empty key made on its own is kept: only taking a value away empties a store.
  ASSERT_TRUE(reg.create_key("Software\\Empty", reg_access::all));
  EXPECT_TRUE(reg.open_key("Software\\Empty", reg_access::read));
  fill_entry();
  drop_entry();
  // DisplayName was the only value in the store, so dropping its tree leaves none and the whole
  // store goes, the key "Software\Empty" included.
  EXPECT_FALSE(std::filesystem::exists(folder)) << "file, lock and folder";
  EXPECT_TRUE(reg.open_key(run_key, reg_access::read)) << "a fresh store has its seeded keys";
  EXPECT_FALSE(std::filesystem::exists(folder)) << "reading makes no lock";

  // A value of someone else's keeps the store, whole.
  auto run = reg.open_key(run_key, reg_access::write);
  // With this value present, dropping the uninstall entry no longer empties the store.
  ASSERT_TRUE(reg.set_value(run.value(), "Other", string_value("x").value()));
  fill_entry();
  drop_entry();
  auto kept = reg.open_key(run_key, reg_access::read);
  ASSERT_TRUE(kept);
  EXPECT_EQ(value_text(reg.query_value(kept.value(), "Other").value()).value(), "x");

  // Emptied beside a file of another's, the folder stays with that file.
  { std::ofstream(folder + "/notes.txt") << "mine"; }
  // The handle was opened before the entry came and went, and it still works because the store was
  // kept. Deleting through it takes the last value, so this time delete_value triggers the
  // clean-up.
  ASSERT_TRUE(reg.delete_value(run.value(), "Other"));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(std::filesystem::exists(file + ".lock"));
  EXPECT_EQ(slurp(folder + "/notes.txt"), "mine");
}
