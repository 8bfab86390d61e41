/*
 * Runs the uninstall worker against a fake_platform and checks what it recorded: events, stopped
 * programs, pauses, log and clean-up requests. Most tests install first, then uninstall and look
 * at the files left. The worker removes the program, shortcuts and registry entry itself but hands
 * its last files and the folder to a generated shell script, so those tests stop at the request
 * kept in p.cleanups. The CleanupScript test covers the other half: it runs the real script with
 * /bin/sh on real folders and waits for it.
 */
#include "commands.hpp"
#include "fake_platform.hpp"
#include "install.hpp"
#include "paths.hpp"
#include "uninstall.hpp"
#include "uninstall_entry.hpp"

#include <korvan/platform/autostart.hpp>
#include <korvan/platform/process.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

using namespace korvan::setup;
using namespace korvan::setup::testing;
using namespace korvan::platform;
namespace fs = std::filesystem;

TEST(Uninstall, RemovesWhatTheInstallWroteAndLeavesTheScriptToTakeTheFolder) {
  fake_platform p;
  // The folder name holds a space on purpose, so a path cut at a space anywhere on the way fails
  // the checks below.
  const std::string dir = p.home + "/My Apps/KORVAN";
  install_worker(p.services, dir, true);
  // An ASSERT, as nothing below means anything once the install has failed.
  ASSERT_EQ(p.events.back().name, "setup:done");
  // Start with the system: a value the uninstall must leave alone.
  auto run = p.registry.create_key(run_key_path, reg_access::all);
  ASSERT_TRUE(p.registry.set_value(run.value(), "KORVAN", string_value("\"" + dir + "/korvan.exe\"").value()));
  // Drops the install's events, so that the steps and percentages below are the uninstall's alone.
  p.events.clear();

  uninstall_worker(p.services);
  EXPECT_EQ(p.steps(), (std::vector<std::string>{"Closing KORVAN", "Removing shortcuts", "Removing the registry entry",
                                                 "Removing files", "Cleaning up", "Done"}));
  // One figure for each step above, in the same order: 10 goes with "Closing KORVAN", 100 with
  // "Done".
  EXPECT_EQ(p.percentages(), (std::vector<double>{10, 30, 55, 75, 95, 100}));
  ASSERT_EQ(p.events.back().name, "setup:done");
  // Empty although uninstall.exe is still there: what the script will take is not reported as
  // staying.
  EXPECT_EQ(p.events.back().payload, "");
  // Neither this list nor the pauses were cleared after the install, so one entry in each also
  // shows that an install into a new folder stopped nothing and did not pause.
  EXPECT_EQ(p.stopped, std::vector<std::string>{"korvan.exe"});
  EXPECT_EQ(p.paused, std::vector<int>{400});

  for (const auto &path : {start_menu_shortcut_path(p.services.env), desktop_shortcut_path(p.services.env),
                           menu_launcher_path(p.services.env), desktop_launcher_path(p.services.env)}) {
    EXPECT_FALSE(fs::exists(path)) << path;
  }
  EXPECT_FALSE(p.registry.open_key(uninstall_key_path, reg_access::read));
  EXPECT_TRUE(read_autostart(p.registry)) << "the Run value stays";
  EXPECT_FALSE(fs::exists(dir + "/korvan.exe"));
  EXPECT_TRUE(fs::exists(dir + "/uninstall.exe")) << "left for the script";

  // The size is asserted first because the next line indexes the list.
  ASSERT_EQ(p.cleanups.size(), 1u);
  const auto &[script, folder] = p.cleanups[0];
  EXPECT_EQ(folder, dir);
  EXPECT_EQ(fs::path(script).parent_path(), p.tmp);
  EXPECT_TRUE(fs::path(script).filename().string().starts_with("korvan-cleanup-")) << script;
  // Compared for equality, so a permission for group or others fails as surely as a missing
  // execute bit.
  EXPECT_EQ(fs::status(script).permissions(), fs::perms::owner_all);
  EXPECT_EQ(read_text(script), cleanup_script());
  const std::string log = p.log();
  // 14 is the length of "install: done\n", so reading starts on the line after the last such
  // entry.
  std::istringstream after(log.substr(log.rfind("install: done\n") + 14));
  for (std::string line; std::getline(after, line);) EXPECT_TRUE(line.starts_with("  ")) << "only progress: " << line;
}

TEST(Uninstall, TakesWhatAnInterruptedInstallLeftAndSaysWhatStays) {
  // A reinstall ended while it wrote the program left its partial file: it goes too,
  // so the script can take the folder.
  fake_platform p;
  const std::string dir = p.default_dir();
  install_worker(p.services, dir, false);
  for (const char *name : {"korvan.exe.partial", "uninstall.exe.partial"}) write_text(dir + "/" + name, "half");
  p.events.clear();
  uninstall_worker(p.services);
  ASSERT_EQ(p.events.back().name, "setup:done");
  // The partial files have to be deleted by the worker: one left behind would count as a file that
  // keeps the folder.
  EXPECT_EQ(p.events.back().payload, "") << "everything goes";
  for (const char *name : {"korvan.exe.partial", "uninstall.exe.partial"}) EXPECT_FALSE(fs::exists(dir + "/" + name));

  // Files of the user's own keep the folder: the card is told which, never that KORVAN is removed.
  fake_platform q;
  // The folder is still the one under p: q brings its own events, while its install writes where
  // the first uninstall ran.
  install_worker(q.services, dir, false);
  write_text(dir + "/notes.txt", "the user's");
  // A file one level down: the message names the top entry, "old", and not the file inside it.
  write_text(dir + "/old/a.txt", "the user's");
  q.events.clear();
  uninstall_worker(q.services);
  ASSERT_EQ(q.events.back().name, "setup:done");
  EXPECT_EQ(q.events.back().payload, "KORVAN is uninstalled, but its folder " + dir +
                                         " stays: it holds files that are not KORVAN's (notes.txt and old).");
  write_text(dir + "/x", "");
  write_text(dir + "/y", "");
  // Asked directly, without another uninstall. Four entries now stay; three are named in
  // alphabetical order and the rest are counted, so y becomes "1 more".
  EXPECT_EQ(what_stays(q.files, dir),
            "KORVAN is uninstalled, but its folder " + dir +
                " stays: it holds files that are not KORVAN's (notes.txt, old, x and 1 more).");
}

TEST(Uninstall, WithoutAnEntryItWorksOnTheDefaultFolderAndFindingNothingIsNoFailure) {
  // Nothing was installed here, so there is neither an uninstall entry nor a folder.
  fake_platform p;
  uninstall_worker(p.services);
  EXPECT_EQ(p.steps().back(), "Done");
  EXPECT_EQ(p.events.back().name, "setup:done");
  EXPECT_TRUE(p.cleanups.empty()) << "no folder, no script";

  // The same fake again, now with an empty default folder: its existence alone is enough for a
  // script to be asked for. The list was empty until here, so its one item is this run's.
  fs::create_directories(p.default_dir());
  uninstall_worker(p.services);
  ASSERT_EQ(p.cleanups.size(), 1u);
  EXPECT_EQ(p.cleanups[0].second, p.default_dir());
}

TEST(Uninstall, TheScriptAndTheLogAreFilesOfTheirOwnThatNothingLeftInTheFolderCanTake) {
  fake_platform p;
  // What others left in a shared folder under the names these files once had.
  const std::string victim = p.root + "/victim";
  write_text(victim, "someone's file");
  // A script written to this fixed name would go through the link and change the victim file,
  // which is read back below.
  fs::create_symlink(victim, p.tmp + "/korvan-cleanup.sh");
  write_text(p.tmp + "/korvan-setup.log", "someone's log");
  install_worker(p.services, p.default_dir(), false);
  uninstall_worker(p.services);
  // On failure the last event carries the error text, so it is printed with the assertion.
  ASSERT_EQ(p.events.back().name, "setup:done") << p.events.back().payload;
  EXPECT_EQ(read_text(victim), "someone's file");
  EXPECT_EQ(read_text(p.tmp + "/korvan-setup.log"), "someone's log");
  ASSERT_EQ(p.cleanups.size(), 1u);
  EXPECT_EQ(read_text(p.cleanups[0].first), cleanup_script());
  // Pins the layout of a progress line as well: one decimal, and two spaces on either side of the
  // percentage.
  EXPECT_NE(p.log().find("  100.0%  Done\n"), std::string::npos);
  EXPECT_EQ(fs::status(p.services.log_path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(fs::path(p.services.log_path).filename().string().starts_with("korvan-setup-"));
}

TEST(Uninstall, AScriptThatCannotBeMadeOrStartedIsToldNotReportedAsRemoved) {
  struct row {
    const char *what;
    bool refuse_folder;
    std::string message;
  };
  // Each message is only the start of what is told; the path or the system's own error text
  // follows it.
  const row rows[] = {
      {"a folder that takes no file", true, "cannot create the clean-up script in "},
      {"a script that does not start", false, "cannot start the clean-up script: "},
  };
  for (const auto &r : rows) {
    fake_platform p;
    install_worker(p.services, p.default_dir(), false);
    // The hook gets the operation's name and answers an errno, 0 letting it go ahead. Only
    // create_unique fails, so the worker can still delete the program, and it is set after the
    // install so that run is not disturbed.
    if (r.refuse_folder)
      p.files.fault = [](std::string_view op, const std::string &) { return op == "create_unique" ? EACCES : 0; };
    // Set for both rows; the expected message shows which of the two failures ended the run.
    p.services.start_cleanup = [](const std::string &, const std::string &,
                                  const std::vector<std::string> &) -> os_status { return errno_error(ENOEXEC); };
    uninstall_worker(p.services);
    ASSERT_EQ(p.events.back().name, "setup:error") << r.what;
    const std::string told = p.events.back().payload.get<std::string>();
    EXPECT_TRUE(told.starts_with("KORVAN is removed, but " + p.default_dir() +
                                 "/uninstall.exe and its folder stay: " + r.message))
        << told;
    // The program is deleted before the script is made, so it is gone in both rows, which is why
    // the message can say it is removed.
    EXPECT_FALSE(fs::exists(p.default_dir() + "/korvan.exe")) << r.what;
    std::vector<std::string> scripts;
    // Script names differ from run to run, so leftovers are looked for by their prefix.
    for (const auto &f : fs::directory_iterator(p.tmp)) {
      if (f.path().filename().string().starts_with("korvan-cleanup-")) scripts.push_back(f.path());
    }
    EXPECT_TRUE(scripts.empty()) << r.what << ": a script that never ran is not left behind";
  }
}

TEST(Uninstall, RemovesTheFoldersTheInstallsMadeOnceEmptyAndNoOther) {
  fake_platform p;
  const std::string desktop = p.home + "/Desktop";
  // Made before the install, so it must not be recorded as a folder the install created.
  fs::create_directories(desktop); // the user's, empty
  const std::string dir = p.home + "/apps/sub/KORVAN";
  install_worker(p.services, dir, true);
  // A reinstall finds every folder there: the first install's stay recorded.
  install_worker(p.services, dir, true);
  ASSERT_EQ(p.events.back().name, "setup:done");
  const std::string applications = p.home + "/.local/share/applications";
  // Keeps this folder even though the install made it: a recorded folder goes only when it is
  // empty.
  write_text(applications + "/other.desktop", "the user's own");

  uninstall_worker(p.services);
  ASSERT_EQ(p.events.back().name, "setup:done");
  EXPECT_FALSE(fs::exists(p.home + "/.config/Microsoft")) << "the Start Menu folders, up to the one that was there";
  EXPECT_TRUE(fs::exists(applications + "/other.desktop"));
  EXPECT_TRUE(fs::is_directory(desktop)) << "a folder that was there stays, empty or not";
  ASSERT_EQ(p.cleanup_above.size(), 1u);
  // Deepest first, as apps can only be empty once apps/sub is gone. The install folder itself is
  // not listed; the script gets it separately.
  EXPECT_EQ(p.cleanup_above[0], (std::vector<std::string>{p.home + "/apps/sub", p.home + "/apps"}))
      << "the folders above the install's, left for the script";
}

TEST(Uninstall, AnInstallEndedBeforeItsEntryIsKnownToTheCardAndItsFoldersGo) {
  // The run ends (the process is killed) as it reaches each of these steps, before its entry is whole.
  for (const char *at : {"Closing the running copy", "Installing the uninstaller", "Registering with Windows"}) {
    fake_platform p;
    const std::string dir = p.default_dir();
    // Over a program that was there (its folders too), or into a new home.
    const bool over = std::string(at) == "Closing the running copy";
    if (over) write_text(dir + "/korvan.exe", "an older program");
    // Not derived from std::exception, so a handler for that type inside the run cannot turn it
    // into an ordinary error.
    struct ended {};
    const auto emit = p.services.emit;
    p.services.emit = [&](std::string_view name, const nlohmann::json &payload) {
      // Thrown from inside the run's own progress call, before the event is passed on, so whatever
      // the run does after that call does not happen.
      if (name == "setup:progress" && payload.at("step") == at) throw ended{};
      emit(name, payload);
    };
    EXPECT_THROW((void)run_install(p.services, dir, true), ended) << at;
    // The uninstall below needs the real emit again: the replacement would go on throwing at the
    // chosen step.
    p.services.emit = emit;

    command_services card;
    card.run = p.services;
    // This path lies outside the install folder, so the probe can't have worked the folder out
    // from where its own program is.
    card.arguments = {"/opt/korvan_setup"};
    const nlohmann::json probe = probe_result(card);
    EXPECT_EQ(probe.at("installed_at"), dir) << at << ": the next card offers to reinstall";

    uninstall_worker(p.services);
    ASSERT_EQ(p.events.back().name, "setup:done") << at;
    // Desktop is among them here because nobody made it before the install, unlike in the test
    // above.
    for (const char *f : {"/.config/Microsoft", "/.local/share/applications", "/Desktop"})
      EXPECT_FALSE(fs::exists(p.home + f)) << at << ": " << f;
    EXPECT_FALSE(fs::exists(dir + "/korvan.exe")) << at;
    ASSERT_EQ(p.cleanup_above.size(), 1u) << at;
    const std::vector<std::string> above{p.home + "/.local/share", p.home + "/.local"};
    // With an older program in place the folders above were there before the run, so none is
    // handed to the script. In a new home the run made .local and .local/share, and both are.
    EXPECT_EQ(p.cleanup_above[0], over ? std::vector<std::string>{} : above) << at;
  }
}

TEST(CleanupScript, RemovesHostileFoldersLiterallyAndTouchesNothingElse) {
  fake_platform p;
  // Names full of characters that a shell would expand, split at or run. Were one evaluated,
  // "touch pwned" or ">out" would leave a file, which the last checks look for.
  const std::vector<std::string> names = {
      "With spaces",
      "a&b & calc",
      "100% %PATH% %%",
      "caret^^^",
      "bang!!x!",
      "K\xc3\xb8rv\xc3\xa5n \xe2\x9c\xa6",
      "$(touch pwned) `touch pwned2`",
      "quote\"d 'single'",
      "-rf",
      "paren(s) ;semi|pipe>out",
  };
  const std::string parent = p.root + "/installs";
  const std::string script = p.root + "/korvan-cleanup.sh";
  write_text(script, cleanup_script());
  std::vector<std::string> folders;
  for (const auto &name : names) {
    const std::string dir = parent + "/" + name;
    write_text(dir + "/korvan.exe", "x");
    write_text(dir + "/uninstall.exe", "x");
    folders.push_back(dir);
  }
  // A user's own file keeps the folder; its neighbour's files stay too.
  const std::string mine = parent + "/mine";
  write_text(mine + "/korvan.exe", "x");
  write_text(mine + "/uninstall.exe", "x");
  write_text(mine + "/notes.txt", "keep me");
  // It has the name of a file the script deletes, one folder up, and so shows a run that worked in
  // the wrong place.
  write_text(parent + "/korvan.exe", "the parent's own");
  for (const auto &dir : folders) {
    // Each run gets its own copy, as each deletes itself at its end.
    const std::string copy = dir + ".sh";
    fs::copy_file(script, copy);
    // Returns without waiting for the script, so all the runs overlap and the result has to be
    // polled for.
    ASSERT_TRUE(start_detached("/bin/sh", {copy, dir}));
  }
  ASSERT_TRUE(start_detached("/bin/sh", {script, mine}));
  // The limit makes a stuck script fail the checks below instead of hanging the test; a steady
  // clock is not moved by changes to the system time.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  auto all_gone = [&] {
    // Each script removes itself after its folder, so wait for both.
    return std::none_of(folders.begin(), folders.end(),
                        [](const std::string &d) { return fs::exists(d) || fs::exists(d + ".sh"); }) &&
           !fs::exists(mine + "/korvan.exe") && !fs::exists(mine + "/uninstall.exe");
  };
  while (!all_gone() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (const auto &dir : folders) {
    EXPECT_FALSE(fs::exists(dir)) << dir;
    EXPECT_FALSE(fs::exists(dir + ".sh")) << "the script deleted itself: " << dir;
  }
  EXPECT_FALSE(fs::exists(mine + "/korvan.exe"));
  EXPECT_FALSE(fs::exists(mine + "/uninstall.exe"));
  EXPECT_EQ(read_text(mine + "/notes.txt"), "keep me");
  EXPECT_EQ(read_text(parent + "/korvan.exe"), "the parent's own");
  // Looked for under the test's root and in the current folder, as a relative name lands wherever
  // the shell happens to run.
  EXPECT_FALSE(fs::exists(p.root + "/pwned"));
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
  EXPECT_FALSE(fs::exists(fs::current_path() / "out"));
  // The run for "mine" keeps trying for its 30 rounds; stop it with its folder.
  fs::remove_all(mine);
}
