#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace board {

// The threads that serve connections: `threads` at once and at most `waiting` accepted ones
// waiting for a thread. Past that the board stops accepting until a thread is free, so the
// rest wait in the system's queue of connections instead of the board's memory.
class ConnectionPool : public httplib::TaskQueue {
  public:
    ConnectionPool(std::size_t threads, std::size_t waiting);
    ~ConnectionPool() override;
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    void enqueue(std::function<void()> connection) override;
    void shutdown() override;

  private:
    void serve();

    std::size_t waiting_;
    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable room_;
    std::deque<std::function<void()>> connections_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace board
