#include "start_anew.hpp"

#include "host_state.hpp"
#include "panel.hpp"
#include "quit.hpp"

#include <korvan/log.hpp>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvan::shell {
namespace {

bool asked = false;
/** The labels of the windows shown when the loop was ended for a start anew. */
std::string shown_labels;

/** How long the web view's processes may take to end after the application went. */
constexpr std::chrono::milliseconds helpers_limit{10000};

/** Whether a process other than a zombie has this one as its parent. */
bool helpers_running() {
  // Ended ones are reaped here: nobody else waits for them any more.
  while (::waitpid(-1, nullptr, WNOHANG) > 0) {
  }
  DIR *proc = ::opendir("/proc");
  if (proc == nullptr) return false;
  const std::string self = std::to_string(::getpid());
  bool found = false;
  while (const dirent *e = ::readdir(proc)) {
    if (found || e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
    const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    std::string parent;
    rest >> state >> parent;
    found = parent == self && state != "Z" && state != "X";
  }
  ::closedir(proc);
  return found;
}

/** This process's arguments, as it was started. */
std::vector<std::string> own_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> out;
  for (std::string arg; std::getline(in, arg, '\0');) out.push_back(arg);
  return out;
}

} // namespace

anew_start take_start_anew_mark() {
  anew_start out;
  const char *mark = std::getenv(start_anew_mark);
  if (mark == nullptr) return out;
  out.anew = true;
  std::istringstream labels{std::string(mark)};
  for (std::string label; std::getline(labels, label, ',');)
    if (!label.empty()) out.shown.push_back(label);
  ::unsetenv(start_anew_mark);
  return out;
}

void consider_start_anew(app &application) {
  const auto *state = application.state<HostState>();
  if (asked || state == nullptr || !state->held_aside || state->started_anew || !state->store_folder ||
      quit_under_way() || state->held_records() > 0 || probe_store_writes(*state->store_folder).failure)
    return;
  shown_labels.clear();
  for (const auto *w : application.windows())
    if (answers_visible(*w)) shown_labels += (shown_labels.empty() ? "" : ",") + w->label();
  if (!log_if_failed(application.exit(0), "starting anew to read the stored data: ending the event loop")) return;
  asked = true;
  std::fprintf(stderr, "korvan: the disk takes writes again: starting anew to read what is stored\n");
}

bool start_anew_asked() { return asked; }

void show_again(app &application, std::vector<std::string> shown) {
  if (shown.empty()) return;
  // Queued behind the making of the windows, which run() queues first.
  application.dispatch([shown = std::move(shown)](app &a) {
    a.dispatch([shown](app &later) {
      for (const auto &label : shown) {
        if (label == "panel") {
          show_panel(later);
        } else if (window *w = later.get_window(label)) {
          log_if_failed(w->show(), "starting anew: showing the window " + label);
          log_if_failed(w->set_focus(), "starting anew: focusing the window " + label);
        }
      }
    });
  });
}

void start_anew(std::unique_ptr<platform::instance_lock> &lock) {
  // The old processes keep the store open; the new start must find it as they left it.
  const auto until = std::chrono::steady_clock::now() + helpers_limit;
  while (helpers_running()) {
    if (std::chrono::steady_clock::now() >= until) {
      log_failure("starting anew", "the web view's processes did not end; what is stored comes back at the next start");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  auto args = own_arguments();
  if (args.empty()) {
    log_failure("starting anew", "cannot read how this program was started");
    return;
  }
  std::vector<char *> argv;
  for (auto &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The new start claims the one copy again.
  lock.reset();
  ::setenv(start_anew_mark, shown_labels.c_str(), 1);
  // The new start begins with the standard streams only, as a start from a menu does; an old kernel leaves the rest.
  ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  ::execv("/proc/self/exe", argv.data());
  log_failure("starting anew", std::string("cannot run this program again: ") + std::strerror(errno));
  ::unsetenv(start_anew_mark);
}

} // namespace korvan::shell
