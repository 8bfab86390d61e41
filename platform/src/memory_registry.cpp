#include <korvan/platform/memory_registry.hpp>

#include "registry_tree.hpp"

namespace korvan::platform {

memory_registry::memory_registry() : m_tree(std::make_unique<tree>()) {}
memory_registry::~memory_registry() = default;

os_status memory_registry::with_tree(bool write, const std::function<os_status(tree &)> &change) {
  if (write && m_deny) return windows_error(win_error::access_denied);
  if (!write) return change(*m_tree);
  // Work on a copy so that a failed change leaves nothing half done.
  tree copy = *m_tree;
  os_status done = change(copy);
  if (done) *m_tree = std::move(copy);
  return done;
}

} // namespace korvan::platform
