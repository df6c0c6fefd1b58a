/*
 * A fixed set of threads runs queued connections in order of arrival. enqueue blocks while the
 * queue is full, and shutdown wakes everyone and joins the threads.
 */
#include "board/connection_pool.h"

namespace board {

ConnectionPool::ConnectionPool(std::size_t threads, std::size_t waiting) : waiting_(waiting) {
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { serve(); });
}

ConnectionPool::~ConnectionPool() {
    shutdown();
}

void ConnectionPool::enqueue(std::function<void()> connection) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return stopping_ || connections_.size() < waiting_; });
    connections_.push_back(std::move(connection));
    work_.notify_one();
}

void ConnectionPool::shutdown() {
    {
        std::lock_guard lock(mutex_);
        // The destructor calls this again after an explicit shutdown; returning here avoids
        // joining a thread twice.
        if (stopping_) return;
        stopping_ = true;
    }
    work_.notify_all();
    room_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void ConnectionPool::serve() {
    for (;;) {
        std::function<void()> connection;
        {
            std::unique_lock lock(mutex_);
            work_.wait(lock, [&] { return stopping_ || !connections_.empty(); });
            // Stopping alone does not end a thread: connections still queued are served first.
            if (connections_.empty()) return;
            connection = std::move(connections_.front());
            connections_.pop_front();
        }
        room_.notify_one();
        // Runs outside the lock, so that other threads can take work meanwhile.
        connection();
    }
}

}  // namespace board
