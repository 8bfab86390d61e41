/*
 * Lets install and uninstall code run in full inside a throwaway folder while a test steers and
 * watches it. The constructor fills a setup_services with pointers to its own registry and files
 * and with callbacks that append to public vectors. File operations ask the fault hook first and
 * go to the real file_system if it answers 0. A test sets its faults before the run, then reads
 * the vectors, the log and the disk; a hook may also look at the events while the run is still
 * going.
 */
#pragma once
// A fake platform for install and uninstall runs: a temporary home, an
// in-memory registry, the real files (any one operation can be made to fail),
// recorded processes, pauses and events.
#include "services.hpp"
#include "setup_log.hpp"

#include <korvan/platform/memory_registry.hpp>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace korvan::setup::testing {

// The payload's shape depends on the name: setup:progress carries an object with step and pct,
// setup:done the folder as a string and setup:error the message as a string.
struct event {
  std::string name;
  nlohmann::json payload;
};

/** Real files, with a hook that may answer an error for an operation on a path. */
class faulty_files final : public file_system {
public:
  /** (operation, path) -> errno to fail with, or 0. */
  std::function<int(std::string_view op, const std::string &path)> fault;
  /** Fails the n-th (1-based) write with that errno; 0: none. */
  int failing_write = 0;
  // The default makes a failing write look like a full disk.
  int failing_write_errno = ENOSPC;
  /** Added to every size of `size_path` while set. */
  std::string size_path;
  // Signed, so that -1 makes a file look one byte short.
  std::int64_t size_skew = 0;

  platform::os_status make_folders(const std::string &f) override {
    // The hook is asked before the real call, so an operation that is made to fail leaves the disk
    // as it was. The other overrides follow the same order.
    if (int e = hit("make_folders", f)) return platform::errno_error(e);
    return file_system::make_folders(f);
  }
  platform::os_result<std::uint64_t> file_size(const std::string &p) override {
    if (int e = hit("file_size", p)) return platform::errno_error(e);
    auto s = file_system::file_size(p);
    // Only a successful size of exactly this path is changed. The sum is unsigned and wraps, so
    // 5000 with a skew of -1 gives 4999.
    if (s && !size_path.empty() && p == size_path) return static_cast<std::uint64_t>(s.value() + size_skew);
    return s;
  }
  platform::os_result<std::string> canonical(const std::string &p) override {
    if (int e = hit("canonical", p)) return platform::errno_error(e);
    return file_system::canonical(p);
  }
  platform::os_result<int> create(const std::string &p, unsigned mode) override {
    if (int e = hit("create", p)) return platform::errno_error(e);
    return file_system::create(p, mode);
  }
  platform::os_result<unique_file> create_unique(const std::string &folder, std::string_view prefix,
                                                 std::string_view suffix, unsigned mode) override {
    // The hook sees the folder, because the file's name is not chosen yet.
    if (int e = hit("create_unique", folder)) return platform::errno_error(e);
    return file_system::create_unique(folder, prefix, suffix, mode);
  }
  platform::os_status write(int fd, std::span<const std::uint8_t> bytes) override {
    // Counts the write calls of this object across all its files, not per file. The counter is
    // raised before it is compared, so the first write is 1 and a failing_write of 0 never
    // matches.
    if (++m_writes == failing_write) return platform::errno_error(failing_write_errno);
    return file_system::write(fd, bytes);
  }
  platform::os_status rename(const std::string &from, const std::string &to) override {
    // The hook sees the destination, so a test names the final file and not the partial one.
    if (int e = hit("rename", to)) return platform::errno_error(e);
    return file_system::rename(from, to);
  }

private:
  // Calling an empty std::function throws, so a hook that was never set counts as "no fault".
  int hit(std::string_view op, const std::string &path) { return fault ? fault(op, path) : 0; }
  int m_writes = 0;
};

// A missing file reads as an empty string, so a test that must tell the two apart has to check
// that the file exists.
inline std::string read_text(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes the parent folders first and replaces what the file held before.
inline void write_text(const std::string &path, const std::string &text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class fake_platform {
public:
  // The order matters: the folders must exist and the environment must be set before the log is
  // created, because the log goes into TMPDIR.
  fake_platform() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvan-setup-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer; each platform gets a
    // folder of its own.
    root = ::mkdtemp(pattern.data());
    home = root + "/home";
    tmp = root + "/tmp";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(tmp);
    self = root + "/korvan_setup";
    write_text(self, std::string(5000, 'S'));
    services.env = platform::fixed_environment({{"HOME", home}, {"TMPDIR", tmp}});
    services.registry = &registry;
    services.files = &files;
    const setup_log log = create_setup_log(files, services.env);
    services.log_path = log.path;
    services.log_problem = log.problem;
    services.payload = embedded_payload();
    // Reads the member at the time of the call, so changing self later takes effect.
    services.self_path = [this]() -> platform::os_result<std::string> { return self; };
    services.stop_image = [this](std::string_view image) { stopped.emplace_back(image); };
    // Records the wait without sleeping, which keeps the tests fast.
    services.pause = [this](int ms) { paused.push_back(ms); };
    // The clean-up script is recorded and reported as started, but never run.
    services.start_cleanup = [this](const std::string &script, const std::string &folder,
                                    const std::vector<std::string> &above) {
      cleanups.emplace_back(script, folder);
      cleanup_above.push_back(above);
      return platform::os_ok();
    };
    services.emit = [this](std::string_view name, const nlohmann::json &payload) {
      events.push_back({std::string(name), payload});
    };
  }
  // The services hold the addresses of this object's registry and files, and the callbacks capture
  // this; a copy would still work on the original.
  fake_platform(const fake_platform &) = delete;
  fake_platform &operator=(const fake_platform &) = delete;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~fake_platform() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  /** The step texts of the progress events so far. */
  [[nodiscard]] std::vector<std::string> steps() const {
    std::vector<std::string> out;
    for (const auto &e : events) {
      if (e.name == "setup:progress") out.push_back(e.payload.at("step").get<std::string>());
    }
    return out;
  }
  [[nodiscard]] std::vector<double> percentages() const {
    std::vector<double> out;
    for (const auto &e : events) {
      if (e.name == "setup:progress") out.push_back(e.payload.at("pct").get<double>());
    }
    return out;
  }
  // Empty before the first progress event. Fault hooks use it to strike in one step of a run only.
  [[nodiscard]] std::string last_step() const {
    auto s = steps();
    return s.empty() ? std::string() : s.back();
  }
  [[nodiscard]] std::string log() const { return read_text(services.log_path); }
  [[nodiscard]] std::string default_dir() const { return home + "/.local/share/KORVAN"; }

  std::string root, home, tmp, self;
  platform::memory_registry registry;
  faulty_files files;
  setup_services services;
  std::vector<event> events;
  std::vector<std::string> stopped;
  std::vector<int> paused;
  std::vector<std::pair<std::string, std::string>> cleanups;
  /** The folders above the install folder that each clean-up was given. */
  std::vector<std::vector<std::string>> cleanup_above;
};

} // namespace korvan::setup::testing
