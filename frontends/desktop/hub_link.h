// hub_link.h: the desktop program's one handle on the facility server's
// service, set by the entry once the service runs and read by the screens
// that show or change it (the caregivers' area, the records view). Empty
// before that, and for good on a device that never starts one.
#pragma once

#include <memory>

#include "hub_service.h"

void set_desktop_hub_service(std::shared_ptr<HubService> service);
std::shared_ptr<HubService> desktop_hub_service();
