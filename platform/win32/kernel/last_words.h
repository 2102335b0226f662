#pragma once

namespace vls::win32 {

// Says why the program ends at once, past its orderly shut-down: on standard
// error after the program's name, and as the log's last line when standard
// output is a log file. Takes only calls that are safe in a signal handler,
// so stdio buffers must be flushed by the caller where that is safe.
void SayLastWords(const char* line);

// Says a line on standard error only, after the program's name, with the
// same calls: for word of a wait while the program may still go on.
void SayOnStandardError(const char* line);

// Says a line the user must see, in the same two places: standard error
// and the log. Flushes standard output first, so the line falls between
// whole log lines.
void SayToUser(const char* line);

}  // namespace vls::win32
