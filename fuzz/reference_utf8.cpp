#include "reference_utf8.h"

#include <cstdint>

namespace velmora_fuzz {
namespace {

struct Form {
    size_t length;      // bytes in the sequence
    uint32_t leadBits;  // the lead byte's payload mask
    uint32_t smallest;  // the least value this length may encode
};

// The lead byte's pattern says how long its sequence is.
std::optional<Form> formOf(unsigned char lead, size_t longest) {
    if (lead < 0x80) {
        return Form{1, 0x7F, 0};
    }
    if ((lead & 0xE0) == 0xC0) {
        return Form{2, 0x1F, 0x80};
    }
    if ((lead & 0xF0) == 0xE0) {
        return Form{3, 0x0F, 0x800};
    }
    if (longest == 4 && (lead & 0xF8) == 0xF0) {
        return Form{4, 0x07, 0x10000};
    }
    return std::nullopt;
}

// The value of the sequence at bytes[at], or std::nullopt when a
// continuation byte is missing; advances at past it.
std::optional<uint32_t> valueAt(std::string_view bytes, size_t& at, Form const& form) {
    if (bytes.size() - at < form.length) {
        return std::nullopt;
    }
    uint32_t value = static_cast<unsigned char>(bytes[at]) & form.leadBits;
    for (size_t next = 1; next < form.length; ++next) {
        auto const byte = static_cast<unsigned char>(bytes[at + next]);
        if ((byte & 0xC0) != 0x80) {
            return std::nullopt;
        }
        value = (value << 6) | (byte & 0x3F);
    }
    at += form.length;
    return value;
}

void appendUtf16(std::u16string& units, uint32_t value) {
    if (value < 0x10000) {
        units.push_back(static_cast<char16_t>(value));
        return;
    }
    value -= 0x10000;
    units.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
    units.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
}

}  // namespace

std::optional<std::u16string> decodeStrictUtf8(std::string_view bytes) {
    std::u16string units;
    for (size_t at = 0; at < bytes.size();) {
        auto const form = formOf(static_cast<unsigned char>(bytes[at]), 4);
        if (!form) {
            return std::nullopt;
        }
        auto const value = valueAt(bytes, at, *form);
        bool const isScalarValue = value && *value <= 0x10FFFF && (*value < 0xD800 || *value > 0xDFFF);
        if (!isScalarValue || *value < form->smallest) {
            return std::nullopt;
        }
        appendUtf16(units, *value);
    }
    return units;
}

std::optional<std::u16string> decodeModifiedUtf8(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\0'));
    std::u16string units;
    for (size_t at = 0; at < bytes.size();) {
        auto const form = formOf(static_cast<unsigned char>(bytes[at]), 3);
        if (!form) {
            return std::nullopt;
        }
        auto const value = valueAt(bytes, at, *form);
        bool const zeroInTwoBytes = form->length == 2 && value == 0u;
        if (!value || (*value < form->smallest && !zeroInTwoBytes)) {
            return std::nullopt;
        }
        units.push_back(static_cast<char16_t>(*value));
    }
    return units;
}

std::string encodeUtf8(std::u16string_view units) {
    std::string bytes;
    for (size_t at = 0; at < units.size(); ++at) {
        uint32_t value = units[at];
        bool const isHigh = value >= 0xD800 && value <= 0xDBFF;
        bool const pairsWithNext =
            isHigh && at + 1 < units.size() && units[at + 1] >= 0xDC00 && units[at + 1] <= 0xDFFF;
        if (pairsWithNext) {
            value = 0x10000 + ((value - 0xD800) << 10) + (units[++at] - 0xDC00u);
        } else if (value >= 0xD800 && value <= 0xDFFF) {
            value = 0xFFFD;
        }
        // The Unicode Standard's table 3-6: the payload bits of each length.
        if (value < 0x80) {
            bytes += static_cast<char>(value);
        } else if (value < 0x800) {
            bytes += static_cast<char>(0xC0 | (value >> 6));
            bytes += static_cast<char>(0x80 | (value & 0x3F));
        } else if (value < 0x10000) {
            bytes += static_cast<char>(0xE0 | (value >> 12));
            bytes += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (value & 0x3F));
        } else {
            bytes += static_cast<char>(0xF0 | (value >> 18));
            bytes += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
            bytes += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (value & 0x3F));
        }
    }
    return bytes;
}

std::string encodeModifiedUtf8(std::u16string_view units) {
    std::string bytes;
    for (char16_t const unit : units) {
        uint32_t const value = unit;
        // JNI's modified UTF-8: every unit on its own, U+0000 as C0 80.
        if (value != 0 && value < 0x80) {
            bytes += static_cast<char>(value);
        } else if (value < 0x800) {
            bytes += static_cast<char>(0xC0 | (value >> 6));
            bytes += static_cast<char>(0x80 | (value & 0x3F));
        } else {
            bytes += static_cast<char>(0xE0 | (value >> 12));
            bytes += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (value & 0x3F));
        }
    }
    return bytes;
}

}  // namespace velmora_fuzz
