#pragma once
// Only the newest request may change the view. Each request takes a ticket
// before it starts; when its answer arrives, it changes the view only while
// its ticket is still the newest and the owner is still alive:
//
//     const auto ticket = searches_.next();
//     auto found = co_await client->search(text);
//     if (!ticket.isLatest())
//         co_return; // a newer search was started, or the screen was closed
//
// The ticket holds no pointer to its owner, so a coroutine may keep it past
// the owner's life.
#include <cstdint>
#include <memory>

namespace velmora {

class LatestRequest {
public:
    class Ticket {
    public:
        bool isLatest() const
        {
            const auto counter = counter_.lock();
            return counter && *counter == id_;
        }

    private:
        friend class LatestRequest;
        Ticket(std::weak_ptr<const std::uint64_t> counter, std::uint64_t id)
            : counter_(std::move(counter))
            , id_(id)
        { }
        std::weak_ptr<const std::uint64_t> counter_;
        std::uint64_t id_;
    };

    Ticket next() { return Ticket(counter_, ++*counter_); }
    // No request in flight may change the view any more (a dialog closed).
    void cancel() { ++*counter_; }

private:
    std::shared_ptr<std::uint64_t> counter_ = std::make_shared<std::uint64_t>(0);
};

} // namespace velmora
