#include "engine/base/retired_objects.h"

#include <algorithm>
#include <deque>

namespace {

struct RetiredObject {
    void* object;
    void (*destroy)(void*);
    const cUsedByRetired* uses;
};

std::deque<RetiredObject>& Retired()
{
    // Never destroyed: the engine shuts down from an exit handler, after the
    // statics made later than its registration are gone.
    static auto* const retired = new std::deque<RetiredObject>();
    return *retired;
}

} // namespace

void RetireObject(void* object, void (*destroy)(void*), const cUsedByRetired* uses)
{
    if (object)
        Retired().push_back({object, destroy, uses});
}

void DeleteRetiredObjects()
{
    // One at a time from the queue itself: a destructor may retire more
    // (taken in turn) or delete what uses it from the queue.
    while (!Retired().empty()) {
        const RetiredObject next = Retired().front();
        Retired().pop_front();
        next.destroy(next.object);
    }
}

void cUsedByRetired::DeleteRetiredUsers() const
{
    // Oldest first, one at a time: a deletion may retire more on this object
    // (they go too) or delete other entries of the queue.
    std::deque<RetiredObject>& retired = Retired();
    for (;;) {
        const auto found =
            std::find_if(retired.begin(), retired.end(), [this](const RetiredObject& entry) { return entry.uses == this; });
        if (found == retired.end())
            return;
        const RetiredObject next = *found;
        retired.erase(found);
        next.destroy(next.object);
    }
}

std::size_t RetiredObjectCount() { return Retired().size(); }
