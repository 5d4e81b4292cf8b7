// hub_status_line.h: the records view's line on sending this device's
// records to the facility's server, made from the sending's status: not
// connected, when it last sent (or never), how many rows wait (or all sent),
// and whether it is trying again, with what a caregiver must put right.
#pragma once

#include <optional>
#include <string>

#include "device_screen_parts.h"
#include "hub_service.h"

struct HubStatusLine {
  std::string text;
  NewsTone tone = NewsTone::plain;
  bool operator==(const HubStatusLine&) const = default;
};

// `status` is nothing where no service runs: such a device is not connected.
HubStatusLine hub_status_line(const std::optional<HubSyncStatus>& status);
