// The system dialogs on GTK.
#include <korvan/dialog.hpp>

#include <gtk/gtk.h>

namespace korvan {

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

} // namespace korvan
