#pragma once

#include <cstddef>

// Engine-owned objects that a running update, input step, event, timer,
// callback or native call may still use (figures, controllers, screen
// controls, linked models, mirror layers, videos, texts, inventory pictures)
// are not deleted where they are given up: they are retired here, and the
// main loop deletes them at one safe point of the frame, after its update
// and input steps (and before the engine's members go at shut-down). Every
// folder of the engine retires through this one queue.
//
// An object that needs another to live for its own deletion (a controller
// and the figure whose model it plays on) is retired with that one as its
// owner; the owner deletes what it retired when it goes itself, earlier than
// the safe point, since nothing of it can run then.
void RetireObject(void* object, void (*destroy)(void*), const void* owner = nullptr);

template <typename T>
void RetireForDeletion(T* object, const void* owner = nullptr)
{
    if (object)
        RetireObject(object, [](void* retired) { delete static_cast<T*>(retired); }, owner);
}

// Deletes what was retired, oldest first; what those deletions retire in
// turn goes too.
void DeleteRetiredObjects();
// Deletes at once what was retired with this owner.
void DeleteRetiredObjectsOf(const void* owner);
std::size_t RetiredObjectCount();
