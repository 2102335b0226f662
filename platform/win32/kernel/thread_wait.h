#pragma once

// What a thread of this program is held in, as the kernel shows it: the
// system call it sleeps in and the file, connection or process it waits on.
// The close watchdog says it when a close request finds the program held.

#include <cstddef>
#include <sys/types.h>

namespace vls::win32 {

// Writes into `out` what thread `tid` of this process waits for, such as
// "the X server of display :1 (poll)" (a connection is named by the address
// of its peer), "/tmp/fifo to open (openat)" or "/home/me/user.reg.lock
// (flock)"; an empty text when the thread runs or what it waits in cannot be
// seen. Only calls that are safe in a signal handler.
void DescribeThreadWait(pid_t tid, char* out, std::size_t size);

}  // namespace vls::win32
