/*
 * Runs install_worker from start to end on a fake platform and checks what it leaves behind:
 * events, files, shortcuts, uninstall entry and log. A run unpacks the gzip payload, writes it to
 * korvan.exe by way of a .partial file, copies setup as uninstall.exe, makes the shortcuts,
 * registers and verifies. It reports progress on the way and closes with one setup:done or
 * setup:error. Further tests break one step at a time, leave remains of an earlier run in the
 * folder, or feed in payloads packed here. The last one holds one run in the middle of its write
 * on one thread while a second starts on another.
 */
#include "fake_platform.hpp"
#include "install.hpp"
#include "package_version.hpp"
#include "paths.hpp"
#include "uninstall_entry.hpp"

#include <korvan/platform/shell_link.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <zlib.h>

using namespace korvan::setup;
using namespace korvan::setup::testing;
using namespace korvan::platform;
namespace fs = std::filesystem;

namespace {

// The file the embedded payload was packed from, and so the bytes a normal install must reproduce.
std::string built_program() { return read_text(KORVAN_PAYLOAD_FILE); }

/** One gzip member of `bytes`. */
std::vector<unsigned char> gzip(const std::string &bytes) {
  // The zeroed struct leaves the allocator fields null, which tells zlib to use its own.
  z_stream z{};
  // 15 selects the 32 KiB window; adding 16 asks for a gzip header and trailer in place of the
  // zlib ones.
  deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives the worst case for this stream, so it has to follow deflateInit2. With that
  // much room a single deflate call with Z_FINISH can complete.
  std::vector<unsigned char> out(deflateBound(&z, static_cast<uLong>(bytes.size())) + 64);
  // zlib's input pointer is not const by default, though deflate only reads through it.
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  // Cuts off the unused room. Left in, those bytes would count as data after the end of the
  // stream, and unpacking would refuse the payload.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Rounds up to whole 64 KiB chunks: 65536 bytes make 1, 65537 make 2, and 0 bytes make none.
std::size_t chunks_of(std::size_t bytes) { return (bytes + 65535) / 65536; }

/** The events after the write steps: the fixed step list of a run. */
std::vector<std::string> fixed_steps(const fake_platform &p) {
  // The number of write steps depends on the size of the built program, so they are taken out to
  // leave a list that can be written down.
  auto steps = p.steps();
  steps.erase(std::remove(steps.begin(), steps.end(), "Writing KORVAN"), steps.end());
  return steps;
}

// Checks the stored type as well as the text, because value_text also accepts other string types.
// It opens the key anew for each value.
std::string reg_text(registry &store, std::string_view name) {
  auto key = store.open_key(uninstall_key_path, reg_access::read);
  auto v = store.query_value(key.value(), name);
  EXPECT_TRUE(v) << name;
  EXPECT_EQ(v.value().type, reg_type::sz) << name;
  return value_text(v.value()).value();
}

// The counterpart for numbers: the value must be stored as REG_DWORD.
std::uint64_t reg_number(registry &store, std::string_view name) {
  auto key = store.open_key(uninstall_key_path, reg_access::read);
  auto v = store.query_value(key.value(), name);
  EXPECT_TRUE(v) << name;
  EXPECT_EQ(v.value().type, reg_type::dword) << name;
  return value_number(v.value()).value();
}

} // namespace

TEST(Install, AFirstInstallRunsEveryStepInOrderAndWritesTheBuiltProgram) {
  fake_platform p;
  const std::string dir = p.default_dir();
  install_worker(p.services, dir, true);

  EXPECT_EQ(fixed_steps(p), (std::vector<std::string>{"Unpacking", "Preparing the folder", "Installing the uninstaller",
                                                      "Start Menu shortcut", "Desktop shortcut",
                                                      "Registering with Windows", "Verifying", "Done"}));
  // With greater_equal, adjacent_find looks for a neighbour that does not rise, so reaching the
  // end means that no two percentages are equal or fall.
  const auto pct = p.percentages();
  EXPECT_TRUE(std::adjacent_find(pct.begin(), pct.end(), std::greater_equal<>()) == pct.end()) << "strictly increasing";
  const std::string program = built_program();
  const auto all_steps = p.steps();
  const auto writes = std::count(all_steps.begin(), all_steps.end(), std::string("Writing KORVAN"));
  EXPECT_EQ(static_cast<std::size_t>(writes), chunks_of(program.size()));
  // The write steps run from just over 10 to exactly 68, one per 64 KiB chunk.
  EXPECT_DOUBLE_EQ(pct[2], 10 + 58 * 65536.0 / static_cast<double>(program.size()));
  // Places 0 and 1 hold the steps at 2 and 6 percent, so the write steps fill places 2 to 1 +
  // writes. With three chunks, for example, the last one is pct[4].
  EXPECT_DOUBLE_EQ(pct[1 + writes], 68);
  EXPECT_EQ(std::vector<double>(pct.end() - 6, pct.end()), (std::vector<double>{72, 82, 88, 93, 97, 100}));
  EXPECT_EQ(std::vector<double>(pct.begin(), pct.begin() + 2), (std::vector<double>{2, 6}));
  ASSERT_EQ(p.events.back().name, "setup:done");
  EXPECT_EQ(p.events.back().payload, dir);
  // Only the closing event may be something other than progress, so neither a second end nor an
  // error can hide among the steps.
  EXPECT_EQ(std::count_if(p.events.begin(), p.events.end(), [](const event &e) { return e.name != "setup:progress"; }),
            1);
  EXPECT_TRUE(p.stopped.empty()) << "no running copy to close in a new folder";

  EXPECT_EQ(read_text(dir + "/korvan.exe"), program) << "byte-identical to the built program";
  // The installed program needs the owner's execute bit, which a plain copy of its bytes would not
  // show.
  EXPECT_EQ(fs::status(dir + "/korvan.exe").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  EXPECT_EQ(read_text(dir + "/uninstall.exe"), read_text(p.self));
  EXPECT_FALSE(fs::exists(dir + "/korvan.exe.partial"));

  // Both shortcuts must have the same content; only their places differ.
  for (const auto &path : {start_menu_shortcut_path(p.services.env), desktop_shortcut_path(p.services.env)}) {
    const std::string bytes = read_text(path);
    auto link = read_shell_link(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_TRUE(link) << path;
    // The target and the working folder are canonical paths, while the icon keeps the folder as it
    // was given. The two spellings can differ when the path runs through a symbolic link.
    EXPECT_EQ(link.value().target, fs::canonical(dir + "/korvan.exe").string());
    EXPECT_EQ(link.value().name, "KORVAN");
    EXPECT_EQ(link.value().relative_path, "./korvan.exe");
    EXPECT_EQ(link.value().working_dir, fs::canonical(dir).string());
    EXPECT_EQ(link.value().icon_location, dir + "/korvan.exe");
    // The link stores the size of its target, so the program must be complete on disk before a
    // shortcut is made.
    EXPECT_EQ(link.value().file_size, program.size());
  }
  EXPECT_EQ(start_menu_shortcut_path(p.services.env),
            p.home + "/.config/Microsoft/Windows/Start Menu/Programs/KORVAN.lnk");
  EXPECT_EQ(desktop_shortcut_path(p.services.env), p.home + "/Desktop/KORVAN.lnk");
  // The path after Exec= stands in quotes, which keeps a folder with blanks in its name in one
  // piece.
  EXPECT_NE(
      read_text(menu_launcher_path(p.services.env)).find("Exec=\"" + fs::canonical(dir).string() + "/korvan.exe\""),
      std::string::npos);
  EXPECT_TRUE(fs::exists(desktop_launcher_path(p.services.env)));

  // The log repeats the progress events as text, and the closing line must follow directly after
  // the last step.
  const std::string log = p.log();
  EXPECT_NE(log.find("    2.0%  Unpacking\n"), std::string::npos) << log;
  EXPECT_NE(log.find("   68.0%  Writing KORVAN\n"), std::string::npos) << log;
  EXPECT_NE(log.find("  100.0%  Done\ninstall: done\n"), std::string::npos) << log;
}

TEST(Install, TheUninstallEntryHoldsItsNineValues) {
  fake_platform p;
  // The folder has a blank and a character outside ASCII in its name, so its path must survive the
  // way into UTF-16 registry text and back.
  const std::string dir = p.home + "/Apps/KORVAN \xe2\x9c\xa6";
  install_worker(p.services, dir, false);
  ASSERT_EQ(p.events.back().name, "setup:done") << p.events.back().payload;
  auto key = p.registry.open_key(uninstall_key_path, reg_access::read);
  ASSERT_TRUE(key);
  EXPECT_EQ(reg_text(p.registry, "DisplayName"), "KORVAN");
  EXPECT_EQ(reg_text(p.registry, "DisplayVersion"), package_version());
  EXPECT_EQ(reg_text(p.registry, "Publisher"), "BRENVALE");
  EXPECT_EQ(reg_text(p.registry, "InstallLocation"), dir);
  EXPECT_EQ(reg_text(p.registry, "DisplayIcon"), dir + "/korvan.exe");
  // The program's path is quoted inside the value, since the folder may contain blanks; the flag
  // stands outside the quotes.
  EXPECT_EQ(reg_text(p.registry, "UninstallString"), "\"" + dir + "/uninstall.exe\" --uninstall");
  EXPECT_EQ(reg_number(p.registry, "NoModify"), 1u);
  EXPECT_EQ(reg_number(p.registry, "NoRepair"), 1u);
  // The size is in KiB, rounded down, and covers both installed programs: the 5000 bytes of the
  // fake setup and the app. An app of 200000 bytes would give 205000 >> 10 = 200.
  EXPECT_EQ(reg_number(p.registry, "EstimatedSize"), (5000 + built_program().size()) >> 10);
  // REG_SZ data: UTF-16LE with the terminating NUL counted.
  auto name = p.registry.query_value(key.value(), "DisplayName");
  // Six letters and the NUL make seven units of two bytes, 14 in all.
  EXPECT_EQ(name.value().data.size(), (6 + 1) * 2u);
  EXPECT_EQ(read_uninstall_entry(p.registry).install_location, dir);
}

// The second run finds korvan.exe in the folder, and that is what brings in the step that closes
// the running copy.
TEST(Install, AReinstallClosesTheRunningCopyAndKeepsAnEarlierDesktopShortcut) {
  fake_platform p;
  const std::string dir = p.default_dir();
  install_worker(p.services, dir, true);
  // Only the events are cleared. stopped and paused can stay, because a first install into a new
  // folder closes nothing.
  p.events.clear();
  // Other bytes than the built program's, so the comparison below shows that the file was really
  // replaced.
  write_text(dir + "/korvan.exe", "an older program");
  // Passes the folder in quotes and blanks and asks for no desktop shortcut; the one from the
  // first run must survive that.
  install_worker(p.services, "  \"" + dir + "\"  ", false);
  auto steps = fixed_steps(p);
  EXPECT_EQ(steps, (std::vector<std::string>{"Unpacking", "Preparing the folder", "Closing the running copy",
                                             "Installing the uninstaller", "Start Menu shortcut",
                                             "Registering with Windows", "Verifying", "Done"}));
  // The closing step comes at 8 percent, between preparing the folder at 6 and the writes, which
  // begin above 10.
  EXPECT_EQ(p.percentages()[2], 8);
  EXPECT_EQ(p.stopped, std::vector<std::string>{"korvan.exe"});
  EXPECT_EQ(p.paused, std::vector<int>{400});
  EXPECT_EQ(read_text(dir + "/korvan.exe"), built_program());
  EXPECT_TRUE(fs::exists(desktop_shortcut_path(p.services.env))) << "left from the first install";
  EXPECT_EQ(p.events.back().payload, dir) << "the folder inside the quotes";
}

TEST(Install, EachFailingStepSendsItsOneMessageAndNoDone) {
  // One way to make a run fail. arrange is called before the run, message after it; both get the
  // platform because many paths lie below its temporary home.
  struct failure {
    const char *what;
    std::function<void(fake_platform &, const std::string &dir)> arrange;
    std::function<std::string(const fake_platform &, const std::string &dir)> message;
  };
  // Some of the cases hold this by reference, so it must live as long as the list does.
  const auto app_of = [](const std::string &dir) { return dir + "/korvan.exe"; };
  // The cases follow the order of the steps in a run, so each one also shows that the steps before
  // it went through.
  const std::vector<failure> cases = {
      {"unpacking",
       [](fake_platform &p, const std::string &) {
         // Static, because the payload holds only a pointer and the run reads the bytes after this
         // function has returned.
         static const unsigned char garbage[] = "not a gzip stream at all";
         p.services.payload = {garbage, sizeof garbage, "24"};
       },
       [](const fake_platform &, const std::string &) {
         return std::string("the embedded payload is unreadable: incorrect header check");
       }},
      {"a truncated payload", [](fake_platform &p, const std::string &) { p.services.payload.size /= 2; },
       [](const fake_platform &, const std::string &) {
         return std::string("the embedded payload is unreadable: the stream ends early");
       }},
      {"the folder",
       [](fake_platform &p, const std::string &) { write_text(p.home + "/blocked", "a file where a folder goes"); },
       [](const fake_platform &, const std::string &dir) {
         return "cannot create " + dir + ": Not a directory (os error 20)";
       }},
      {"creating the app file",
       [](fake_platform &p, const std::string &) {
         // The fault hits the .partial file, since that is the one created, yet the message must
         // name the final korvan.exe.
         p.files.fault = [](std::string_view op, const std::string &path) {
           return op == "create" && path.ends_with("korvan.exe.partial") ? ETXTBSY : 0;
         };
       },
       [&](const fake_platform &, const std::string &dir) {
         return "cannot write " + app_of(dir) + ": Text file busy (os error 26)";
       }},
      {"a chunk", [](fake_platform &p, const std::string &) { p.files.failing_write = 3; },
       [&](const fake_platform &, const std::string &dir) {
         return "cannot write " + app_of(dir) + ": No space left on device (os error 28)";
       }},
      {"locating setup",
       [](fake_platform &p, const std::string &) {
         // Fails when setup asks for its own path, which it needs for the copy that becomes
         // uninstall.exe.
         p.services.self_path = [] { return korvan::platform::os_result<std::string>(errno_error(ENOENT)); };
       },
       [](const fake_platform &, const std::string &) {
         return std::string("cannot locate setup: No such file or directory (os error 2)");
       }},
      {"the uninstaller",
       [](fake_platform &p, const std::string &) {
         p.files.fault = [](std::string_view op, const std::string &path) {
           return op == "create" && path.ends_with("uninstall.exe.partial") ? EACCES : 0;
         };
       },
       [](const fake_platform &, const std::string &) {
         return std::string("cannot write the uninstaller: Permission denied (os error 13)");
       }},
      {"reading the shortcut's target",
       [](fake_platform &p, const std::string &) {
         p.files.fault = [](std::string_view op, const std::string &) { return op == "canonical" ? EIO : 0; };
       },
       [&](const fake_platform &, const std::string &dir) {
         return "cannot build a shortcut for " + app_of(dir) + ": Input/output error (os error 5)";
       }},
      // The first error is told with its own reason, not the missing folder that follows from it.
      {"the Start Menu folder",
       [](fake_platform &p, const std::string &) { write_text(p.home + "/.config/Microsoft", "in the way"); },
       [](const fake_platform &p, const std::string &) {
         return "cannot create " + folder_of(start_menu_shortcut_path(p.services.env)) +
                ": Not a directory (os error 20)";
       }},
      {"a read-only configuration folder",
       [](fake_platform &p, const std::string &) {
         // Fails every folder below .config, so the run cannot get round the fault by making a
         // parent first. The message must still name the whole Start Menu folder.
         p.files.fault = [&p](std::string_view op, const std::string &path) {
           return op == "make_folders" && path.starts_with(p.home + "/.config") ? EROFS : 0;
         };
       },
       [](const fake_platform &p, const std::string &) {
         return "cannot create " + folder_of(start_menu_shortcut_path(p.services.env)) +
                ": Read-only file system (os error 30)";
       }},
      {"the Start Menu link",
       [](fake_platform &p, const std::string &) {
         p.files.fault = [](std::string_view op, const std::string &path) {
           return op == "create" && path.ends_with("KORVAN.lnk") ? EACCES : 0;
         };
       },
       [](const fake_platform &p, const std::string &) {
         return "cannot create " + start_menu_shortcut_path(p.services.env) + ": Permission denied (os error 13)";
       }},
      {"the Desktop folder",
       [](fake_platform &p, const std::string &) { write_text(p.home + "/Desktop", "in the way"); },
       [](const fake_platform &p, const std::string &) {
         return "cannot create " + folder_of(desktop_shortcut_path(p.services.env)) + ": Not a directory (os error 20)";
       }},
      {"the uninstall key", [](fake_platform &p, const std::string &) { p.registry.deny_changes(true); },
       [](const fake_platform &, const std::string &) {
         return std::string("cannot open the uninstall key: Access is denied. (os error 5)");
       }},
      {"reading the app's size",
       [](fake_platform &p, const std::string &) {
         // Strikes only once the last reported step is "Verifying", so any size read earlier in
         // the run gives its true answer.
         p.files.fault = [&p](std::string_view op, const std::string &) {
           return op == "file_size" && p.last_step() == "Verifying" ? EIO : 0;
         };
       },
       [](const fake_platform &, const std::string &) {
         return std::string("cannot stat the app: Input/output error (os error 5)");
       }},
      {"a short app file",
       [](fake_platform &p, const std::string &dir) {
         p.files.size_path = dir + "/korvan.exe";
         // This hook never fails anything; it is used for its side effect. file_size asks the hook
         // before it adds the skew, so the -1 set here already applies to the same call.
         p.files.fault = [&p](std::string_view, const std::string &) {
           p.files.size_skew = p.last_step() == "Verifying" ? -1 : 0;
           return 0;
         };
       },
       [](const fake_platform &, const std::string &) {
         const auto n = built_program().size();
         return "the app did not land intact \u2014 " + std::to_string(n - 1) + " bytes on disk, " + std::to_string(n) +
                " expected";
       }},
  };
  for (const auto &c : cases) {
    fake_platform p;
    // The folder case needs a target below the file that its arrange step puts in the way; the
    // others use the default folder.
    const std::string dir = std::string(c.what) == "the folder" ? p.home + "/blocked/KORVAN" : p.default_dir();
    c.arrange(p, dir);
    install_worker(p.services, dir, true);
    // Worked out after the run, and before any check, so that each check can print it or compare
    // with it.
    const std::string expected = c.message(p, dir);
    ASSERT_FALSE(p.events.empty()) << c.what;
    EXPECT_EQ(p.events.back().name, "setup:error") << c.what;
    EXPECT_EQ(p.events.back().payload, expected) << c.what;
    // An error must be the only closing event: neither a setup:done nor a second error may stand
    // beside it.
    EXPECT_EQ(
        std::count_if(p.events.begin(), p.events.end(), [](const event &e) { return e.name != "setup:progress"; }), 1)
        << c.what;
    auto steps = p.steps();
    EXPECT_EQ(std::find(steps.begin(), steps.end(), "Done"), steps.end()) << c.what;
    EXPECT_NE(p.log().find("install FAILED: " + expected + "\n"), std::string::npos) << c.what << "\n" << p.log();
  }
}

TEST(Install, AFailedWriteLeavesTheWorkingProgramInPlace) {
  fake_platform p;
  const std::string dir = p.default_dir();
  write_text(dir + "/korvan.exe", "the working program");
  // The new bytes go to the .partial file and take the program's name only when complete, so a
  // write that fails halfway never touches the old program.
  p.files.failing_write = 4;
  install_worker(p.services, dir, false);
  EXPECT_EQ(p.events.back().name, "setup:error");
  EXPECT_EQ(read_text(dir + "/korvan.exe"), "the working program");
  EXPECT_FALSE(fs::exists(dir + "/korvan.exe.partial"));

  // A move that fails after a whole write changes nothing either.
  fake_platform q;
  // The second platform installs into the first one's folder, which exists as long as p does. Only
  // q has the fault.
  write_text(dir + "/korvan.exe", "the working program");
  // The hook sees the destination of a rename, so this stops the one move that would replace the
  // program.
  q.files.fault = [&](std::string_view op, const std::string &path) {
    return op == "rename" && path == dir + "/korvan.exe" ? EXDEV : 0;
  };
  install_worker(q.services, dir, false);
  EXPECT_EQ(q.events.back().payload, "cannot write " + dir + "/korvan.exe: Invalid cross-device link (os error 18)");
  EXPECT_EQ(read_text(dir + "/korvan.exe"), "the working program");
  EXPECT_FALSE(fs::exists(dir + "/korvan.exe.partial"));
}

TEST(Install, AFailureLeavesWhatWasDoneInPlaceButNoPartialFile) {
  // A failure after the program was written leaves it: nothing is rolled back.
  fake_platform p;
  // Registering comes after the files and the shortcuts, so refusing registry changes fails the
  // run with all of those already on disk.
  p.registry.deny_changes(true);
  install_worker(p.services, p.default_dir(), false);
  EXPECT_EQ(p.events.back().name, "setup:error");
  EXPECT_EQ(read_text(p.default_dir() + "/korvan.exe"), built_program());
  EXPECT_TRUE(fs::exists(p.default_dir() + "/uninstall.exe"));
  EXPECT_TRUE(fs::exists(start_menu_shortcut_path(p.services.env)));
  for (const char *name : {"korvan.exe.partial", "uninstall.exe.partial"})
    EXPECT_FALSE(fs::exists(p.default_dir() + "/" + name)) << name;

  // What an interrupted run left half-written goes with the next install, even one that fails early.
  fake_platform q;
  // Plants the remains of an interrupted run. Because write_text makes the folder as well, this
  // install starts in one that already exists.
  for (const char *name : {"korvan.exe.partial", "uninstall.exe.partial"})
    write_text(q.default_dir() + "/" + name, "half of a program");
  // This failure comes before the uninstaller is written, so the old uninstall.exe.partial must be
  // removed even though the run never gets to write that file itself.
  q.services.self_path = [] { return korvan::platform::os_result<std::string>(errno_error(ENOENT)); };
  install_worker(q.services, q.default_dir(), false);
  EXPECT_EQ(q.events.back().name, "setup:error");
  EXPECT_EQ(read_text(q.default_dir() + "/korvan.exe"), built_program()) << "the program written stays";
  for (const char *name : {"korvan.exe.partial", "uninstall.exe.partial"})
    EXPECT_FALSE(fs::exists(q.default_dir() + "/" + name)) << name;

  // A lost log changes nothing.
  fake_platform r;
  r.services.env = fixed_environment({{"HOME", r.home}, {"TMPDIR", r.root + "/no such folder"}});
  install_worker(r.services, r.default_dir(), false);
  EXPECT_EQ(r.events.back().name, "setup:done");
}

TEST(Install, TheFolderIsTrimmedOfBlanksAndQuotes) {
  // Blanks and quotes are stripped from both ends in any mixture, as in the second case, while a
  // blank inside the path stays. Input with nothing else in it gives an empty string.
  for (const auto &[given, folder] : std::vector<std::pair<std::string, std::string>>{
           {"  \"/a b/K\"  ", "/a b/K"}, {"\"\" /x \"", "/x"}, {"/plain", "/plain"}, {" \t\n", ""}}) {
    EXPECT_EQ(install_folder_from(given), folder) << given;
  }
}

TEST(Install, TheWrittenBytesNotTheStoredSizeTextDecide) {
  // An empty program: nothing to write, no write step, and it verifies.
  fake_platform p;
  // Even an empty program has a gzip header and trailer, so the payload itself is not empty. The
  // vector must outlive the run, since the payload points into it.
  const auto empty = gzip("");
  p.services.payload = {empty.data(), empty.size(), "0"};
  install_worker(p.services, p.default_dir(), false);
  EXPECT_EQ(p.events.back().name, "setup:done") << p.events.back().payload;
  const auto steps = p.steps();
  EXPECT_EQ(std::count(steps.begin(), steps.end(), std::string("Writing KORVAN")), 0);
  EXPECT_EQ(fs::file_size(p.default_dir() + "/korvan.exe"), 0u);

  // A size text that is wrong (or no number) only sizes the buffer.
  for (const char *text : {"5", "not a number", "99999999999999999999"}) {
    fake_platform q;
    // 200000 bytes make four chunks: three full ones, 196608 bytes together, and a last one of
    // 3392.
    const std::string program(200000, 'k');
    const auto packed = gzip(program);
    q.services.payload = {packed.data(), packed.size(), text};
    install_worker(q.services, q.default_dir(), false);
    EXPECT_EQ(q.events.back().name, "setup:done") << text;
    EXPECT_EQ(read_text(q.default_dir() + "/korvan.exe"), program) << text;
    const auto pct = q.percentages();
    // The share is taken from the unpacked length, not from the size text: the first chunk gives
    // 10 + 58 * 65536 / 200000, about 29.005. With "5" as the total it would shoot far past 68.
    EXPECT_DOUBLE_EQ(pct[2], 10 + 58 * 65536.0 / 200000) << text;
  }
}

TEST(Install, ASecondRunIntoTheSameFolderWaitsForTheFirstAndBothEndWell) {
  // Two setup programs at once: each its own card, both on the one folder. The
  // first stops in the middle of its write until the second has had its say.
  fake_platform first;
  fake_platform second;
  // The shared folder lies below the first platform's root, which has to exist until both runs
  // have ended.
  const std::string dir = first.root + "/shared/KORVAN";
  std::mutex m;
  std::condition_variable changed;
  // Both flags are guarded by m. writing says that the first run has reached its write, waited
  // that the second has reported that it is waiting.
  bool writing = false;
  bool waited = false;
  // Wraps a platform's emit so that a test step runs inside the worker's thread, right after the
  // event was recorded. While the step blocks, the install stands still at that point.
  const auto hold = [&](fake_platform &p, auto &&step) {
    const auto emit = p.services.emit;
    // The old emit and the step are captured by value, because both are locals of hold and are
    // gone once it returns.
    p.services.emit = [&, emit, step](std::string_view name, const nlohmann::json &payload) {
      emit(name, payload);
      if (name == "setup:progress") step(payload.at("step").get<std::string>());
    };
  };
  hold(first, [&](const std::string &step) {
    std::unique_lock lock(m);
    // Stops at the first write event only; writing stays true, so the later chunks pass straight
    // through.
    if (step != "Writing KORVAN" || writing) return;
    writing = true;
    changed.notify_all();
    // Without a wait in the second run this ends after its 10 s, and the runs meet.
    changed.wait_for(lock, std::chrono::seconds(10), [&] { return waited; });
  });
  // The second run's own report that it waits is what releases the first one, so the two are sure
  // to overlap.
  hold(second, [&](const std::string &step) {
    if (step != "Waiting for another setup") return;
    std::lock_guard lock(m);
    waited = true;
    changed.notify_all();
  });
  std::thread one([&] { install_worker(first.services, dir, false); });
  {
    std::unique_lock lock(m);
    // Starts the second run only when the first is in the middle of its write. The predicate
    // covers a notification sent before this wait began, and a spurious wake-up.
    changed.wait(lock, [&] { return writing; });
  }
  std::thread two([&] { install_worker(second.services, dir, false); });
  // The event vectors have no lock, so they may be read only after both threads have ended.
  one.join();
  two.join();

  for (auto *p : {&first, &second}) {
    ASSERT_EQ(p->events.back().name, "setup:done") << p->events.back().payload;
  }
  const auto steps = second.steps();
  EXPECT_NE(std::find(steps.begin(), steps.end(), "Waiting for another setup"), steps.end());
  EXPECT_EQ(read_text(dir + "/korvan.exe"), built_program());
  EXPECT_FALSE(fs::exists(dir + "/korvan.exe.partial"));
  // Here equal neighbours are allowed, unlike in the first install test; the percentage must only
  // never fall.
  const auto pcts = second.percentages();
  EXPECT_TRUE(std::is_sorted(pcts.begin(), pcts.end())) << "still rising";
}
