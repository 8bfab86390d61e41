/*
 * Writes, reads and deletes the program's uninstall entry in the registry. record_install_place
 * stores just the install folder and the made folders, write_uninstall_entry the full set, and
 * read_uninstall_entry gives back what a later uninstall needs to find its files. Texts are held
 * as UTF-16LE bytes, which the helpers at the top convert. Writers report the first failure and
 * leave earlier values in place; reading and deleting report none.
 */
#include "uninstall_entry.hpp"

#include "identity.hpp"
#include "paths.hpp"

#include <korvan/platform/utf16.hpp>

namespace korvan::setup {

using namespace platform;

namespace {

/** Text as REG_SZ data: UTF-16LE with its terminating NUL. */
reg_value text_value(const std::string &text) {
  reg_value v{reg_type::sz, {}};
  // The trip to UTF-16 and back replaces malformed UTF-8, so the final conversion meets
  // well-formed text.
  utf8_to_utf16le(utf8_lossy(utf16_lossy(text)), v.data);
  return v;
}

/** Texts as REG_MULTI_SZ data: each in UTF-16LE with its NUL, then one more NUL. */
reg_value list_value(const std::vector<std::string> &texts) {
  reg_value v{reg_type::multi_sz, {}};
  std::vector<std::uint8_t> one;
  for (const auto &text : texts) {
    utf8_to_utf16le(utf8_lossy(utf16_lossy(text)), one);
    v.data.insert(v.data.end(), one.begin(), one.end());
  }
  // For "a" and "b" the data is 61 00 00 00 62 00 00 00 00 00; an empty list is the last two zero
  // bytes alone.
  v.data.insert(v.data.end(), {0, 0});
  return v;
}

/** The non-empty texts of REG_MULTI_SZ data. */
std::vector<std::string> list_of(const reg_value &v) {
  std::vector<std::string> out;
  std::u16string unit_text;
  // The bound leaves out an odd last byte, which is half a unit.
  for (std::size_t i = 0; i + 1 < v.data.size(); i += 2) {
    const auto unit = static_cast<char16_t>(v.data[i] | (v.data[i + 1] << 8));
    if (unit != 0) {
      unit_text += unit;
      continue;
    }
    // Skipping empties drops the closing NUL, and also an empty text that list_value was given.
    if (!unit_text.empty()) out.push_back(utf8_lossy(unit_text));
    unit_text.clear();
  }
  // Data that ends without a NUL still yields its last text.
  if (!unit_text.empty()) out.push_back(utf8_lossy(unit_text));
  return out;
}

} // namespace

status write_uninstall_entry(registry &store, const std::string &install_dir, std::uint32_t estimated_kib,
                             const std::vector<std::string> &made_folders) {
  auto key = store.create_key(uninstall_key_path, reg_access::all);
  if (!key) return fail("cannot open the uninstall key: " + key.error().message());
  // In UninstallString the program's path is quoted because it may hold spaces and an argument
  // follows it.
  const std::pair<std::string_view, reg_value> values[] = {
      {"DisplayName", text_value(std::string(product_name))},
      {"DisplayVersion", text_value(std::string(setup_version))},
      {"Publisher", text_value(std::string(publisher))},
      {"InstallLocation", text_value(install_dir)},
      {"DisplayIcon", text_value(join(install_dir, app_file_name))},
      {"UninstallString",
       text_value("\"" + join(install_dir, uninstaller_file_name) + "\" " + std::string(uninstall_argument))},
      {"NoModify", dword_value(1)},
      {"NoRepair", dword_value(1)},
      {"EstimatedSize", dword_value(estimated_kib)},
      {made_folders_value, list_value(made_folders)},
  };
  for (const auto &[name, value] : values) {
    if (auto set = store.set_value(key.value(), name, value); !set) {
      return fail("cannot write the uninstall entry: " + set.error().message());
    }
  }
  return ok_status(); // the key closes as it goes out of scope, after a failure too
}

status record_install_place(registry &store, const std::string &install_dir,
                            const std::vector<std::string> &made_folders) {
  auto key = store.create_key(uninstall_key_path, reg_access::all);
  if (!key) return fail("cannot open the uninstall key: " + key.error().message());
  for (const auto &[name, value] : {std::pair<std::string_view, reg_value>{"InstallLocation", text_value(install_dir)},
                                    {made_folders_value, list_value(made_folders)}}) {
    if (auto set = store.set_value(key.value(), name, value); !set)
      return fail("cannot write the uninstall entry: " + set.error().message());
  }
  return ok_status();
}

uninstall_entry read_uninstall_entry(registry &store) {
  uninstall_entry out;
  auto key = store.open_key(uninstall_key_path, reg_access::read);
  // No key gives an empty entry, and uninstall_worker then goes by its own folder or the default
  // one.
  if (!key) return out;
  auto text = [&](std::string_view name) -> std::optional<std::string> {
    auto v = store.query_value(key.value(), name);
    if (!v) return std::nullopt;
    const reg_type t = v.value().type;
    // A value of another type, such as a DWORD, counts as missing.
    if (t != reg_type::sz && t != reg_type::expand_sz && t != reg_type::multi_sz) return std::nullopt;
    return utf8_from_utf16le(v.value().data);
  };
  out.install_location = text("InstallLocation");
  out.display_version = text("DisplayVersion");
  // Another type leaves made_folders empty, so an uninstall removes no made folders on its word.
  if (auto made = store.query_value(key.value(), made_folders_value); made && made.value().type == reg_type::multi_sz) {
    out.made_folders = list_of(made.value());
  }
  return out;
}

void delete_uninstall_entry(registry &store) {
  // Opens the parent because delete_tree takes the child's name: the last part of
  // uninstall_key_path has to be product_name.
  auto parent = store.open_key(uninstall_key_parent, reg_access::all);
  if (!parent) return;
  (void)store.delete_tree(parent.value(), product_name);
}

} // namespace korvan::setup
