#pragma once

// Tells a window manager's own moves of a window from the echoes of ours.
// A move we ask for reaches the screen later, through the window manager,
// and a drag asks for the next place before the last one has shown: the
// screen then reports places we passed on the way. Those are ours and say
// nothing new; a place we never asked for is the desktop's own.

#include <cstddef>
#include <deque>

namespace vls::backend {

struct Place {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Place&) const = default;
};

class PlaceEchoes {
public:
    // We asked for `place`; it becomes the place we hold.
    void Asked(const Place& place)
    {
        held_ = place;
        if (!asked_.empty() && asked_.back() == place)
            return;
        asked_.push_back(place);
        // A window manager that keeps none of our places would let this
        // grow without end; the oldest are the least likely to come back.
        if (asked_.size() > kKept)
            asked_.pop_front();
    }

    // The screen shows the window at `place`. True when that is a place of
    // the desktop's own, which becomes the place we hold.
    bool Outside(const Place& place)
    {
        if (place == held_) {
            asked_.clear();
            return false;
        }
        for (std::size_t i = asked_.size(); i-- > 0;) {
            if (asked_[i] == place) {
                // On its way to the place we hold: what came before is past.
                asked_.erase(asked_.begin(), asked_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                return false;
            }
        }
        asked_.clear();
        held_ = place;
        return true;
    }

    const Place& Held() const { return held_; }

private:
    static constexpr std::size_t kKept = 64;
    std::deque<Place> asked_;
    Place held_;
};

}  // namespace vls::backend
