#pragma once
// Starting the program anew once the stored data it held aside at start can
// be read: the web view keeps the empty store it made in its processes, and
// only new ones read the file again. The new start brings the held data back
// with what was done meanwhile added, and shows the windows that were shown.
#include <korvan/app.hpp>
#include <korvan/platform/instance_lock.hpp>

#include <memory>
#include <string>
#include <vector>

namespace korvan::shell {

/** The environment's mark of a start anew: the labels of the windows to show, comma-separated. */
inline constexpr const char *start_anew_mark = "KORVAN_STARTED_ANEW";

/** What the mark said; it is taken from the environment, so the web view's processes never see it. */
struct anew_start {
  bool anew = false;
  std::vector<std::string> shown;
};
anew_start take_start_anew_mark();

/**
 * Ends the loop for a start anew when a store is held aside, this process
 * is no start anew itself (one per held store: a store that still does not
 * read stays held), no Quit is waiting or asking and no stop is on its way,
 * no page holds a change that is not on the disk, and the store takes
 * writes. Call on the loop, after a page's question or word.
 */
void consider_start_anew(app &application);

/** Whether consider_start_anew ended the loop. */
bool start_anew_asked();

/** Shows the windows of `shown` once the application has made its windows (a start anew). */
void show_again(app &application, std::vector<std::string> shown);

/**
 * Once the application is gone (its pages settled, its views torn down):
 * waits for the web view's processes to end, lets go of `lock` and runs this
 * program again with the mark. Answers only when it cannot (said on the
 * error output); the held data then comes back at the next start.
 */
void start_anew(std::unique_ptr<platform::instance_lock> &lock);

} // namespace korvan::shell
