#pragma once

#include <cstddef>

// Engine-owned objects that a running update, input step, event, timer,
// callback or native call may still use (figures, controllers, screen
// controls, linked models, mirror layers, videos, texts, inventory pictures)
// are not deleted where they are given up: they are retired here, and the
// main loop deletes them at one safe point of the frame, after its update
// and input steps (and before the engine's members go at shut-down). Every
// folder of the engine retires through this one queue.

// What a retired object may go on using until it is deleted (the model a
// replaced controller's animations and controls play on, the model a linked
// object hangs on). A retired object names it as it is retired; whenever
// the used object goes, for whatever reason and from wherever, the objects
// retired on it are deleted first. A class that derives from this calls
// DeleteRetiredUsers() first thing in its destructor, before it lets go of
// anything of its own.
class cUsedByRetired {
public:
    cUsedByRetired(const cUsedByRetired&) = delete;
    cUsedByRetired& operator=(const cUsedByRetired&) = delete;

protected:
    cUsedByRetired() = default;
    // Only ever empty here in a class that did call DeleteRetiredUsers().
    ~cUsedByRetired() { DeleteRetiredUsers(); }
    void DeleteRetiredUsers() const;
};

void RetireObject(void* object, void (*destroy)(void*), const cUsedByRetired* uses = nullptr);

template <typename T>
void RetireForDeletion(T* object, const cUsedByRetired* uses = nullptr)
{
    if (object)
        RetireObject(object, [](void* retired) { delete static_cast<T*>(retired); }, uses);
}

// Deletes what was retired, oldest first; what those deletions retire in
// turn goes too.
void DeleteRetiredObjects();
std::size_t RetiredObjectCount();
