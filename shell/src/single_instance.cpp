#include "single_instance.hpp"

#include "store_check.hpp"

#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace korvan::shell {

std::vector<std::string> instance_folders(const platform::environment &env, unsigned uid) {
  std::vector<std::string> out;
  if (auto store = store_folder(env)) out.push_back(*store);
  if (auto run = env("XDG_RUNTIME_DIR"); run && !run->empty() && run->front() == '/' && platform::valid_utf8(*run))
    out.push_back(platform::join_path(*run, "korvan"));
  out.push_back("/tmp/korvan-" + std::to_string(uid));
  return out;
}

namespace {

/** A folder under /tmp must be ours and no link, or anyone could hold our lock. */
bool owned_folder(const std::string &folder) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return true; // made by the claim, 0700
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

} // namespace

instance_claim claim_instance_or_hand_over(const std::vector<std::string> &folders, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  instance_claim out;
  for (;;) {
    std::string holder; // the folder where another copy holds the lock
    std::string errors;
    for (const auto &folder : folders) {
      if (!owned_folder(folder)) {
        errors += folder + ": not a folder of this user; ";
        continue;
      }
      auto claimed = platform::claim_instance(folder);
      if (!claimed) {
        errors += folder + ": " + claimed.error().message() + "; ";
        continue;
      }
      if (claimed.value()) {
        out.lock = std::move(claimed.value());
        return out;
      }
      holder = folder;
      break;
    }
    if (holder.empty()) {
      out.error = "no folder can hold the lock of the running copy (" + errors.substr(0, errors.size() - 2) + ")";
      return out;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    auto knocked = platform::knock_instance(holder, std::min(left, std::chrono::milliseconds(1000)));
    if (knocked) {
      out.handed_over = true;
      return out;
    }
    // The holder may be ending (its listener gone, its lock not yet): try again.
    if (std::chrono::steady_clock::now() >= until) {
      out.error = "KORVAN is already running but does not answer (" + knocked.error().message() + ")";
      out.holder = holder;
      return out;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

std::shared_ptr<knocking> keep_knocking(const std::string &folder) {
  auto state = std::make_shared<knocking>();
  // Left to run: a knock may wait seconds on a frozen copy, and nobody waits for it.
  std::thread([state, folder] {
    while (!state->stop.load()) {
      if (platform::knock_instance(folder, std::chrono::milliseconds(1000))) {
        state->answered.store(true);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }).detach();
  return state;
}

} // namespace korvan::shell
