#pragma once

// Text taken from a file, made fit for the log and for message boxes.

#include <string>
#include <string_view>

// Control characters, DEL and bytes that do not form text are written as
// \xNN, and a backslash that could be read as the start of one as \\, so
// that damaged data never reaches the log or the terminal as raw bytes.
// Bytes from 0xA0 up are the Windows code page's letters and stay.
std::string PrintableText(std::string_view text);
