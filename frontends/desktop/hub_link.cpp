// hub_link.cpp: the handle, guarded because the entry sets it while the
// screens may already be asking.
#include "hub_link.h"

#include <mutex>
#include <utility>

namespace {
std::mutex link_mutex;
std::shared_ptr<HubService> linked;
}  // namespace

void set_desktop_hub_service(std::shared_ptr<HubService> service) {
  const std::lock_guard lock(link_mutex);
  linked = std::move(service);
}

std::shared_ptr<HubService> desktop_hub_service() {
  const std::lock_guard lock(link_mutex);
  return linked;
}
