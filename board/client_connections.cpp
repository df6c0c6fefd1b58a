/*
 * Counts each client's open connections under one mutex: admit raises the count and returns an
 * Admission, whose destructor lowers it through release, so the ClientConnections must outlive its
 * Admissions.
 */
#include "board/client_connections.h"

#include <utility>

namespace board {

ClientConnections::Admission::Admission(ClientConnections& owner, std::string client)
    : owner_(&owner), client_(std::move(client)) {}

// Clearing the source's owner keeps admit from deadlocking: its moved-from temporary dies while
// mutex_ is held, and release would lock it again.
ClientConnections::Admission::Admission(Admission&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), client_(std::move(other.client_)) {}

ClientConnections::Admission::~Admission() {
    if (owner_) owner_->release(client_);
}

std::optional<ClientConnections::Admission> ClientConnections::admit(const std::string& client) {
    std::lock_guard lock(mutex_);
    std::size_t& open = open_[client];
    // A refusal leaves no zero entry behind: a client just inserted has 0 open, below any cap in
    // force.
    if (perClient_ != 0 && open >= perClient_) return std::nullopt;
    ++open;
    return Admission(*this, client);
}

std::size_t ClientConnections::openBy(const std::string& client) {
    std::lock_guard lock(mutex_);
    auto place = open_.find(client);
    return place == open_.end() ? 0 : place->second;
}

void ClientConnections::release(const std::string& client) {
    std::lock_guard lock(mutex_);
    auto place = open_.find(client);
    if (place != open_.end() && --place->second == 0) open_.erase(place);
}

}  // namespace board
