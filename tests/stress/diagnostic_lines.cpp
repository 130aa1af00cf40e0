/*
 * Tallies identical lines of the captured text, then fails the running test for each distinct line
 * holding an issued secret and prints the rest with counts.
 */
#include "diagnostic_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string_view>

#include "support/library_test.h"

namespace velmora_stress {

void checkDiagnosticLines(std::string const& written) {
    std::map<std::string_view, size_t> counts;
    std::string_view rest = written;
    while (!rest.empty()) {
        size_t const end = rest.find('\n');
        std::string_view const line = rest.substr(0, end);
        ++counts[line];
        // Without a final newline end is npos, and npos + 1 wraps to 0, which would repeat the
        // last line forever.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    for (auto const& [line, count] : counts) {
        if (velmora_tests::containsIssuedSecret(std::string(line))) {
            ADD_FAILURE() << "a token, code or verifier reached standard error";
            // Skipping the print keeps the secret out of the test's own output.
            continue;
        }
        std::printf("%zu x %.*s\n", count, static_cast<int>(line.size()), line.data());
    }
}

}  // namespace velmora_stress
