#pragma once

#include "platform/host.h"

namespace sk {

// No window and no sound device: machine time runs as fast as the computer can compute it.
class HeadlessHost final : public Host {
  public:
    void timePassed(const HostView&, std::vector<std::string>&) override {}
};

}  // namespace sk
