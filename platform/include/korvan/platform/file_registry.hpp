#pragma once
// The registry store of this system: one JSON file per user, read before and
// written after every operation (so two programs see each other's changes),
// under an advisory lock, replaced atomically.
#include <korvan/platform/registry.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvan::platform {

class file_registry final : public registry {
public:
  /** `file`: the store's path; `seed_keys`: keys that exist when the file
   *  does not (a fresh Windows profile has them too). */
  explicit file_registry(std::string file, std::vector<std::string> seed_keys = {});

  [[nodiscard]] const std::string &file() const noexcept { return m_file; }

protected:
  os_status with_tree(bool write, const std::function<os_status(tree &)> &change) override;

private:
  std::string m_file;
  std::vector<std::string> m_seed_keys;
};

/** Keys that every user's hive holds from the start. */
std::vector<std::string> standard_user_keys();

/** The current user's store: "korvan/registry.json" in the roaming
 *  application-data folder (see known_folders.hpp); none without a home. */
std::unique_ptr<registry> open_user_registry();
/** The file of that store; none without a home folder. */
std::optional<std::string> user_registry_file();

} // namespace korvan::platform
