#pragma once

// SIGINT, SIGTERM and SIGHUP as close requests (InstallCloseSignals in
// user_control.h installs them): the message loop takes them, and a watchdog
// ends a program whose loop cannot.

#include "platform/win32/backend/backend.h"

#include <cstdint>

namespace vls::user {

// True when close signals arrived since the last call: the loop has the
// request now, and the watchdog stands down. From then on a signal wakes
// `backend` out of its wait.
bool TakeCloseSignals(backend::Backend& backend);

// How long the thread that runs the message loop may sit without running at
// all while a close request waits for it. A loop takes a request within a
// frame; a thread that neither takes it nor runs is held in a call that does
// not return (a font scan opening a FIFO, a lost server), and the program ends
// as the signal's own default action would end it.
constexpr std::uint32_t kUnansweredCloseMs = 3000;

}  // namespace vls::user
