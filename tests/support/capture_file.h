// The C runtime's file descriptors as the stderr capture uses them; what
// differs by platform is in capture_file_<name>.cpp.
#pragma once

#include <string>

namespace velmora_tests::capture_file {

// A new temporary file open for reading and writing, gone once closed;
// -1 when none can be made.
int openScratch();
// dup, dup2 and close.
int duplicate(int descriptor);
void redirect(int from, int onto);
void close(int descriptor);
// Everything in the file, read from its start without moving its offset.
std::string contents(int descriptor);

}  // namespace velmora_tests::capture_file
