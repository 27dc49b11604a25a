/*
 * Pairs components with the adapters that display them, through one process-wide table from class
 * to factory. A slot asks the table for a factory when it creates its adapter; the search starts
 * at the component's run-time class and climbs through its bases. The mutex guards the table only,
 * and factories run after it is released.
 */
#include "Adapter.h"

#include <cxxabi.h>

#include <deque>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "Component.h"

namespace {

std::mutex registryLock;
std::unordered_map<std::type_index, TAdapterFactory>& Registry() {
  static std::unordered_map<std::type_index, TAdapterFactory> registry;
  return registry;
}

// Direct bases of a class, from the compiler's own type records.
void PushBases(const std::type_info* type, std::deque<const std::type_info*>& queue) {
  if (auto single = dynamic_cast<const abi::__si_class_type_info*>(type)) {
    queue.push_back(single->__base_type);
  } else if (auto multiple = dynamic_cast<const abi::__vmi_class_type_info*>(type)) {
    for (unsigned i = 0; i < multiple->__base_count; ++i) queue.push_back(multiple->__base_info[i].__base_type);
  }
}

}  // namespace

void RegisterAdapterFactory(const std::type_info& componentClass, TAdapterFactory factory) {
  std::lock_guard<std::mutex> guard(registryLock);
  if (factory)
    Registry()[std::type_index(componentClass)] = std::move(factory);
  else
    Registry().erase(std::type_index(componentClass));
}

void UnregisterAdapterFactory(const std::type_info& componentClass) { RegisterAdapterFactory(componentClass, {}); }

void ClearAdapterFactories() {
  std::lock_guard<std::mutex> guard(registryLock);
  Registry().clear();
}

// Returns a copy of the factory, so a later change to the table can't pull it from under the
// caller. With only a base class registered, a component two levels below it is found on the third
// step of the loop.
TAdapterFactory FindAdapterFactory(const TComponent* component) {
  if (!component) return {};
  std::lock_guard<std::mutex> guard(registryLock);
  auto& registry = Registry();
  if (registry.empty()) return {};
  // Breadth first from the component's own class: the nearest registered class wins.
  std::deque<const std::type_info*> queue{&typeid(*component)};
  while (!queue.empty()) {
    const std::type_info* type = queue.front();
    queue.pop_front();
    auto found = registry.find(std::type_index(*type));
    if (found != registry.end()) return found->second;
    PushBases(type, queue);
  }
  return {};
}

bool TAdapterSlot::Create(TComponent* component) {
  if (FAdapter) return true;
  TAdapterFactory factory = FindAdapterFactory(component);
  if (!factory) return false;
  FAdapter = factory(component);
  return FAdapter != nullptr;
}

void TAdapterSlot::Destroy() {
  if (!FAdapter) return;
  // The slot is emptied before Destroyed runs, so a Notify or second Destroy arriving meanwhile
  // finds no adapter and does nothing.
  std::unique_ptr<TComponentAdapter> adapter = std::move(FAdapter);
  adapter->Destroyed();
}
