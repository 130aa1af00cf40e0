#include "conversion_table.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace velmora_tests {
namespace {

constexpr std::string_view kArrow = " => ";

struct Hex {
    std::vector<unsigned> values;
    bool isNull = false;
};

Hex parseHex(std::string const& field, size_t digits, int line, bool nullAllowed = false) {
    Hex parsed;
    std::istringstream tokens(field);
    std::string token;
    while (tokens >> token) {
        if (token == "empty" || (nullAllowed && token == "null")) {
            parsed.isNull = token == "null";
            continue;
        }
        if (token.size() != digits || token.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            throw std::runtime_error("conversion_cases.txt:" + std::to_string(line) + ": bad hex '" + token + "'");
        }
        parsed.values.push_back(static_cast<unsigned>(std::stoul(token, nullptr, 16)));
    }
    return parsed;
}

std::string bytesOf(Hex const& hex) {
    std::string bytes;
    for (unsigned const value : hex.values) {
        bytes.push_back(static_cast<char>(static_cast<unsigned char>(value)));
    }
    return bytes;
}

std::u16string unitsOf(Hex const& hex) {
    std::u16string units;
    for (unsigned const value : hex.values) {
        units.push_back(static_cast<char16_t>(value));
    }
    return units;
}

ConversionTable readTable(char const* path) {
    std::ifstream file(path);
    if (!file) {
        throw std::runtime_error(std::string("cannot read ") + path);
    }
    ConversionTable table;
    std::string text;
    for (int line = 1; std::getline(file, text); ++line) {
        if (text.empty() || text.front() == '#') {
            continue;
        }
        size_t const space = text.find(' ');
        size_t const arrow = text.find(kArrow);
        if (space == std::string::npos || arrow == std::string::npos || arrow < space) {
            throw std::runtime_error("conversion_cases.txt:" + std::to_string(line) +
                                     ": not '<routine> <in> => <out>'");
        }
        std::string const routine = text.substr(0, space);
        std::string const input = text.substr(space + 1, arrow - space - 1);
        std::string const output = text.substr(arrow + kArrow.size());
        if (routine == "toJavaUtf16") {
            std::optional<std::u16string> units;
            if (output != "invalid") {
                units = unitsOf(parseHex(output, 4, line));
            }
            table.toJava.push_back({line, bytesOf(parseHex(input, 2, line)), units});
        } else if (routine == "jstrToUtf8") {
            Hex const in = parseHex(input, 4, line, true);
            std::optional<std::u16string> units;
            if (!in.isNull) {
                units = unitsOf(in);
            }
            table.toUtf8.push_back({line, units, bytesOf(parseHex(output, 2, line))});
        } else {
            throw std::runtime_error("conversion_cases.txt:" + std::to_string(line) + ": unknown routine " + routine);
        }
    }
    return table;
}

}  // namespace

ConversionTable const& conversionTable() {
    static ConversionTable const table = readTable(VELMORA_CONVERSION_CASES);
    return table;
}

}  // namespace velmora_tests
