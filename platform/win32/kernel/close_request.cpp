/*
 * Keeps two process-wide lock-free atomics. One is a close flag that is only ever set, never
 * cleared. The other is a counter of main-loop turns.
 */
#include "platform/win32/kernel/close_request.h"

#include <atomic>

namespace vls::win32 {
namespace {

std::atomic<bool> g_closeRequested{false};
std::atomic<std::uint64_t> g_loopTurns{0};

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<std::uint64_t>::is_always_lock_free,
              "read and written in signal handlers");

}  // namespace

void NoteCloseRequest() { g_closeRequested.store(true); }

bool CloseRequested() { return g_closeRequested.load(); }

// Relaxed order is enough here, because only whether the count moves matters.
void NoteLoopTurn() { g_loopTurns.fetch_add(1, std::memory_order_relaxed); }

std::uint64_t LoopTurns() { return g_loopTurns.load(std::memory_order_relaxed); }

}  // namespace vls::win32
