#pragma once
// One copy of the desktop program per user. Two copies would each keep their
// own view of the pages' stored data and write over each other at Quit, so a
// second start hands over to the running copy, which shows its panel.
#include <korvan/platform/instance_lock.hpp>
#include <korvan/platform/known_folders.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace korvan::shell {

/** How long a second start tries to reach the running copy before it gives up. */
inline constexpr std::chrono::milliseconds hand_over_limit{10000};

/**
 * Where the lock may live, in order: the store folder itself (what the lock
 * guards), then XDG_RUNTIME_DIR/korvan, then /tmp/korvan-<uid> (a home that
 * cannot be written still gets one copy). No session bus is needed.
 */
std::vector<std::string> instance_folders(const platform::environment &env, unsigned uid);

/** What claim_instance_or_hand_over found. */
struct instance_claim {
  std::unique_ptr<platform::instance_lock> lock; // held: this is the one copy
  bool handed_over = false;                      // another copy was told to show its panel
  std::string error;                             // neither: why not
  std::string holder;                            // the folder where a copy that did not answer holds the lock
};

/**
 * Takes the lock in the first folder of `folders` that can hold it; where
 * another copy holds it, knocks until that copy answers (taking the lock
 * when it ended meanwhile), for at most `limit`.
 */
instance_claim claim_instance_or_hand_over(const std::vector<std::string> &folders, std::chrono::milliseconds limit);

/** A copy that did not answer, knocked on until it does (see keep_knocking). */
struct knocking {
  std::atomic<bool> answered{false}; // it was told to show its panel
  std::atomic<bool> stop{false};     // give up: the user closed the notice
};

/**
 * Knocks on the copy that holds the lock in `folder` on a thread of its own,
 * again and again, until it answers (a copy frozen for a while comes back)
 * or `stop` is set.
 */
std::shared_ptr<knocking> keep_knocking(const std::string &folder);

} // namespace korvan::shell
