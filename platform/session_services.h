#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/machine_time.h"

namespace sk {

// What a session changed in the score text, as text of its own: kept whole, it can join the stored
// text later, when another program holds the store while this one ends.
struct ScoreSession {
    // The session's changes (the table it loaded and the one it leaves).
    std::string changes;
    // Makes the text to store from the text stored at that moment (nothing when none is, or none
    // that reads) and a session's changes, this one's or those another session kept. Throws
    // MachineFailure when the changes cannot be read.
    std::function<std::string(const std::optional<std::string>& present,
                              const std::string& changes)>
        joined;
};

// Where the folders of the score store come from: the place the player names must be in a folder
// that is there; the usual per-user place gets its folders at the first save.
enum class ScoreFolders { MustExist, MadeAtSave };

// What a session does beside the PC, wherever the program keeps it: the screenshots and the sound
// it writes, the recording of its keys, the score file's storage and the switch-off at a set time.
// The program hands it to the machine (MachineSetup); files (services/file_services.h) or the
// page's storage (services/page/page_services.h) are behind it.
class SessionServices {
  public:
    virtual ~SessionServices() = default;

    // Machine time has reached view.now (at every whole millisecond): writes what is due by
    // then. Throws PowerOff when the machine is to be switched off now.
    virtual void timePassed(const HostView& view) = 0;
    // Appends to the recording of the keys (lines of a key script). Each part is kept at once,
    // so that a run that ends badly still replays.
    virtual void record(std::string_view lines) = 0;
    // At most `largest` bytes of the score text stored as `name`; nothing when none is stored.
    // Throws MachineFailure when it is there but cannot be read, or when none is stored and its
    // folders must exist but do not (it could never be saved).
    virtual std::optional<std::string> readScores(const std::string& name, std::size_t largest,
                                                  ScoreFolders folders) = 0;
    // Stores the text `session` makes of the one stored at that moment (read up to `largest`
    // bytes), with no other program's save in between; changes that other sessions kept beside the
    // store join it first, and folders made at the save are made before. Throws MachineFailure.
    virtual void updateScores(const std::string& name, std::size_t largest, ScoreFolders folders,
                              const ScoreSession& session) = 0;
    // The session ended at `now`: completes what it writes.
    virtual void finishSession(MachineTime now) = 0;
};

// Services that hand everything to `inner`: a session that changes one or two of them overrides
// only those.
class ForwardingServices : public SessionServices {
  public:
    explicit ForwardingServices(SessionServices& inner) : inner_(inner) {}

    void timePassed(const HostView& view) override { inner_.timePassed(view); }
    void record(std::string_view lines) override { inner_.record(lines); }
    std::optional<std::string> readScores(const std::string& name, std::size_t largest,
                                          ScoreFolders folders) override {
        return inner_.readScores(name, largest, folders);
    }
    void updateScores(const std::string& name, std::size_t largest, ScoreFolders folders,
                      const ScoreSession& session) override {
        inner_.updateScores(name, largest, folders, session);
    }
    void finishSession(MachineTime now) override { inner_.finishSession(now); }

  protected:
    SessionServices& inner() { return inner_; }

  private:
    SessionServices& inner_;
};

}  // namespace sk
