// The system dialogs on GTK.
#include <korvan/dialog.hpp>

#include <gtk/gtk.h>

#include <algorithm>

namespace korvan {
namespace {

/** The questions of ask() waiting for an answer, innermost last. */
std::vector<GtkDialog *> &open_questions() {
  static std::vector<GtkDialog *> open;
  return open;
}

/** Set once the questions were dismissed: the program is ending, and the display may be gone. */
bool dismissed = false;

} // namespace

void dismiss_questions() {
  dismissed = true;
  // Each answers as closed; its own loop then returns to the one that showed it.
  for (GtkDialog *dialog : open_questions()) gtk_dialog_response(dialog, GTK_RESPONSE_DELETE_EVENT);
}

std::optional<std::string> choose_folder(const std::string &title, const std::string &current) {
  GtkWindow *parent = nullptr;
  GList *tops = gtk_window_list_toplevels();
  for (GList *l = tops; l != nullptr; l = l->next) {
    auto *w = GTK_WINDOW(l->data);
    if (gtk_window_is_active(w) != FALSE) parent = w;
  }
  g_list_free(tops);
  GtkWidget *dialog =
      gtk_file_chooser_dialog_new(title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel",
                                  GTK_RESPONSE_CANCEL, "_Select", GTK_RESPONSE_ACCEPT, nullptr);
  if (dialog == nullptr) return std::nullopt;
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_file_chooser_set_create_folders(GTK_FILE_CHOOSER(dialog), TRUE);
  if (!current.empty()) {
    // A folder that does not exist yet opens at the nearest one above it.
    gchar *folder = g_strdup(current.c_str());
    while (g_file_test(folder, G_FILE_TEST_IS_DIR) == FALSE) {
      gchar *up = g_path_get_dirname(folder);
      const bool stuck = g_strcmp0(up, folder) == 0;
      g_free(folder);
      folder = up;
      if (stuck) break;
    }
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), folder);
    if (g_strcmp0(folder, current.c_str()) == 0) gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(dialog), folder);
    g_free(folder);
  }
  std::optional<std::string> chosen;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    if (gchar *name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      chosen = std::string(name);
      g_free(name);
    }
  }
  gtk_widget_destroy(dialog);
  return chosen;
}

namespace {

constexpr guint settled_check_ms = 100;

struct settle_watch {
  GtkDialog *dialog;
  std::function<bool()> settled;
  bool fired = false;
};

gboolean check_settled(gpointer data) {
  auto *watch = static_cast<settle_watch *>(data);
  if (!watch->settled()) return G_SOURCE_CONTINUE;
  watch->fired = true;
  gtk_dialog_response(watch->dialog, GTK_RESPONSE_NONE);
  return G_SOURCE_REMOVE;
}

} // namespace

std::optional<std::size_t> ask(const std::string &title, const std::string &text,
                               const std::vector<std::string> &buttons, std::function<bool()> settled) {
  if (dismissed || gtk_init_check(nullptr, nullptr) == FALSE) return std::nullopt;
  GtkWidget *dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s", text.c_str());
  if (dialog == nullptr) return std::nullopt;
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  // No window of ours may be up (the tray's Quit, a start that stops): it stands on its own.
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    GtkWidget *button = gtk_dialog_add_button(GTK_DIALOG(dialog), buttons[i].c_str(), static_cast<int>(i));
    gtk_button_set_use_underline(GTK_BUTTON(button), TRUE);
  }
  if (!buttons.empty()) gtk_dialog_set_default_response(GTK_DIALOG(dialog), 0);
  settle_watch watch{GTK_DIALOG(dialog), std::move(settled)};
  const guint source = watch.settled ? g_timeout_add(settled_check_ms, &check_settled, &watch) : 0;
  auto &open = open_questions();
  open.push_back(GTK_DIALOG(dialog));
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  open.erase(std::remove(open.begin(), open.end(), GTK_DIALOG(dialog)), open.end());
  // Closed otherwise, the dialog leaves its check to be removed here.
  if (source != 0 && !watch.fired) g_source_remove(source);
  gtk_widget_destroy(dialog);
  // The dialog goes from the screen before whatever the answer leads to; not
  // when the program is ending: a display that is gone always has events pending.
  while (!dismissed && gtk_events_pending() != FALSE) gtk_main_iteration_do(FALSE);
  if (dismissed) return std::nullopt;
  if (response < 0 || static_cast<std::size_t>(response) >= buttons.size()) return std::nullopt;
  return static_cast<std::size_t>(response);
}

} // namespace korvan
