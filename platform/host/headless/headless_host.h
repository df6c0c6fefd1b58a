#pragma once

#include <functional>
#include <utility>

#include "platform/failure.h"
#include "platform/host.h"

namespace sk {

// No window and no sound device: machine time runs as fast as the computer can compute it. When
// `stopRequested` says so (a stop signal came), the machine is switched off, as --stop-at does.
class HeadlessHost final : public Host {
  public:
    explicit HeadlessHost(std::function<bool()> stopRequested = {})
        : stopRequested_(std::move(stopRequested)) {}

    void timePassed(const HostView&, std::vector<std::string>&) override {
        if (stopRequested_ && stopRequested_()) throw PowerOff{};
    }

  private:
    std::function<bool()> stopRequested_;
};

}  // namespace sk
