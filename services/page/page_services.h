#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/session_services.h"

namespace sk {

// The session's services for a game played in the page: the page keeps the score text in the
// browser's storage; nothing else is written.
class PageServices final : public SessionServices {
  public:
    void timePassed(const HostView&) override {}
    void record(std::string_view) override {}
    // The page's storage has no folders: `folders` asks for nothing there.
    std::optional<std::string> readScores(const std::string& name, std::size_t largest,
                                          ScoreFolders folders) override;
    void updateScores(const std::string& name, std::size_t largest, ScoreFolders folders,
                      const ScoreSession& session) override;
    void finishSession(MachineTime) override {}
};

}  // namespace sk
