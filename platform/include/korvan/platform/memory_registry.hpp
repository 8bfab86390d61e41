#pragma once
// A registry held in memory: deterministic, starts empty, for tests.
#include <korvan/platform/registry.hpp>

#include <memory>

namespace korvan::platform {

class memory_registry final : public registry {
public:
  memory_registry();
  ~memory_registry() override;

  /** While on, every change answers error 5 (access denied), as a locked-down
   *  key does; reads still work. */
  void deny_changes(bool on) noexcept { m_deny = on; }

protected:
  os_status with_tree(bool write, const std::function<os_status(tree &)> &change) override;

private:
  std::unique_ptr<tree> m_tree;
  bool m_deny = false;
};

} // namespace korvan::platform
