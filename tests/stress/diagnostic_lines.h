// What the library wrote to standard error during a storm, checked and told
// once per distinct line: a long run writes the same refusal millions of
// times, and the fixture would scan every copy for every secret Discord
// issued and pass them all on.
#pragma once

#include <string>

namespace velmora_stress {

// Fails the test for each distinct line that holds an issued secret; prints
// every other distinct line once to standard output, with its count.
void checkDiagnosticLines(std::string const& written);

}  // namespace velmora_stress
