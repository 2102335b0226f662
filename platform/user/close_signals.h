#pragma once

// SIGINT, SIGTERM and SIGHUP as close requests (InstallCloseSignals in
// user_control.h installs them): the message loop takes them, and a watchdog
// ends a program whose loop cannot take them or whose close cannot end.

#include "platform/win32/backend/backend.h"

#include <cstdint>

namespace vls::user {

// True when close signals arrived since the last call: the loop has the
// request now. Each call is a turn of the loop for the watchdog. From then
// on a signal wakes `backend` out of its wait.
bool TakeCloseSignals(backend::Backend& backend);

// How long the message loop may stay without coming round from the first
// close signal until the process ends. A loop takes a request within a
// frame, and a close ends within a moment; a program whose loop stops that
// long is held in a call that does not return (a font scan opening a FIFO,
// an X server that stopped answering), and ends as the signal's own default
// action would end it.
constexpr std::uint32_t kUnansweredCloseMs = 3000;
// From when on the program says on standard error what its loop waits for,
// once the same call has held it at two looks (a quarter of a second apart).
constexpr std::uint32_t kHeldWordMs = 1000;

}  // namespace vls::user
