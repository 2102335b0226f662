#include "engine/base/retired_objects.h"

#include <deque>
#include <vector>

namespace {

struct RetiredObject {
    void* object;
    void (*destroy)(void*);
    const void* owner;
};

std::deque<RetiredObject>& Retired()
{
    // Never destroyed: the engine shuts down from an exit handler, after the
    // statics made later than its registration are gone.
    static auto* const retired = new std::deque<RetiredObject>();
    return *retired;
}

} // namespace

void RetireObject(void* object, void (*destroy)(void*), const void* owner)
{
    if (object)
        Retired().push_back({object, destroy, owner});
}

void DeleteRetiredObjects()
{
    // One at a time from the queue itself: a destructor may retire more
    // (taken in turn) or delete what it owns from the queue.
    while (!Retired().empty()) {
        const RetiredObject next = Retired().front();
        Retired().pop_front();
        next.destroy(next.object);
    }
}

void DeleteRetiredObjectsOf(const void* owner)
{
    if (!owner)
        return;
    std::vector<RetiredObject> owned;
    std::deque<RetiredObject>& retired = Retired();
    for (auto it = retired.begin(); it != retired.end();) {
        if (it->owner == owner) {
            owned.push_back(*it);
            it = retired.erase(it);
        } else {
            ++it;
        }
    }
    for (const RetiredObject& object : owned)
        object.destroy(object.object);
}

std::size_t RetiredObjectCount() { return Retired().size(); }
