// The cases of data/conversion_cases.txt, which the JUnit tests read too.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace velmora_tests {

struct ToJavaCase {
    int line;
    std::string bytes;
    std::optional<std::u16string> units;  // std::nullopt: exactly "[invalid Unicode]"
};

struct ToUtf8Case {
    int line;
    std::optional<std::u16string> units;  // std::nullopt: a null string
    std::string bytes;
};

struct ConversionTable {
    std::vector<ToJavaCase> toJava;
    std::vector<ToUtf8Case> toUtf8;
};

// Read once; a line that does not parse throws with its number.
ConversionTable const& conversionTable();

// Cases print as their line, so a failure points into the file.
inline void PrintTo(ToJavaCase const& entry, std::ostream* out) { *out << "conversion_cases.txt:" << entry.line; }
inline void PrintTo(ToUtf8Case const& entry, std::ostream* out) { *out << "conversion_cases.txt:" << entry.line; }

}  // namespace velmora_tests
