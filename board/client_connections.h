#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace board {

// The connections each client (an address, an IPv6 /64) has open at once: at most `perClient`,
// so that one client's slow or silent connections cannot take every serving thread. 0 lifts the
// cap (behind a reverse proxy every connection comes from the proxy).
class ClientConnections {
  public:
    // One admitted connection; the client's count goes down when it is destroyed.
    class Admission {
      public:
        Admission(ClientConnections& owner, std::string client);
        ~Admission();
        Admission(Admission&& other) noexcept;
        Admission(const Admission&) = delete;
        Admission& operator=(const Admission&) = delete;
        Admission& operator=(Admission&&) = delete;

      private:
        ClientConnections* owner_;
        std::string client_;
    };

    explicit ClientConnections(std::size_t perClient) : perClient_(perClient) {}

    // The connection's admission, or nothing when its client has as many open as it may.
    std::optional<Admission> admit(const std::string& client);

    // How many connections `client` has open (for the board's tests).
    std::size_t openBy(const std::string& client);

  private:
    void release(const std::string& client);

    std::size_t perClient_;
    std::mutex mutex_;
    // Only clients with a connection open: the table is never larger than the connections.
    std::unordered_map<std::string, std::size_t> open_;
};

}  // namespace board
