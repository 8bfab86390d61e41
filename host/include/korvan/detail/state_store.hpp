#pragma once
// One value per type, created in place and fetched by type.
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace korvan::detail {

class state_store {
public:
  /** Creates a T from `args`; false (and nothing created) when a T is already registered. */
  template <typename T, typename... Args> bool emplace(Args &&...args) {
    if (m_values.contains(std::type_index(typeid(T)))) {
      return false;
    }
    m_values.emplace(std::type_index(typeid(T)), std::make_shared<T>(std::forward<Args>(args)...));
    return true;
  }

  template <typename T> [[nodiscard]] T *get() const noexcept {
    const auto it = m_values.find(std::type_index(typeid(T)));
    return it == m_values.end() ? nullptr : static_cast<T *>(it->second.get());
  }

private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> m_values;
};

} // namespace korvan::detail
