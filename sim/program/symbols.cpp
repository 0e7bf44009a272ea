/*
 * Resolves text specs to the memory of the firmware globals listed in kFirmwareSymbols, then reads
 * them as text or writes text or raw bytes into them. locate turns NAME or NAME+OFFSET:TYPE into a
 * Location: an address, a byte size, a kind and an element size. read_symbol formats that memory,
 * and encode_write builds the exact bytes a write would store. The check_ functions run the same
 * parsing and bounds tests without touching memory. locate_bytes is the untyped path used for raw
 * byte writes.
 */
#include "sim/program/symbols.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sim {
namespace {

// `size` covers the whole located span and `element_size` one element, so their quotient is the
// element count of an array.
struct Location {
    std::uint8_t* address = nullptr;
    std::size_t size = 0;
    ValueKind kind = ValueKind::Bytes;
    std::size_t element_size = 0;
};

// Base 0 accepts decimal, 0x hex and leading-zero octal. The whole text must be consumed, so "12"
// passes and "12a" and "" fail.
bool parse_number(std::string_view text, std::uint64_t& out) {
    const std::string s(text);
    char* end = nullptr;
    out = std::strtoull(s.c_str(), &end, 0);
    return !s.empty() && end != nullptr && *end == '\0';
}

// A fixed type makes the span exactly one element. xN and sN make N one-byte elements, and "x",
// "x0" and "s0" are rejected.
bool parse_type(std::string_view type, Location& loc) {
    struct Named {
        const char* name;
        ValueKind kind;
        std::size_t size;
    };
    static constexpr Named kTypes[] = {
        {"u8", ValueKind::Unsigned, 1},  {"u16", ValueKind::Unsigned, 2}, {"u32", ValueKind::Unsigned, 4},
        {"u64", ValueKind::Unsigned, 8}, {"i8", ValueKind::Signed, 1},    {"i16", ValueKind::Signed, 2},
        {"i32", ValueKind::Signed, 4},   {"i64", ValueKind::Signed, 8},   {"f32", ValueKind::Float, 4},
        {"f64", ValueKind::Float, 8},
    };
    for (const Named& t : kTypes) {
        if (type == t.name) {
            loc.kind = t.kind;
            loc.size = t.size;
            loc.element_size = t.size;
            return true;
        }
    }
    std::uint64_t n = 0;
    if (type.size() > 1 && (type[0] == 'x' || type[0] == 's') && parse_number(type.substr(1), n) && n > 0) {
        loc.kind = type[0] == 'x' ? ValueKind::Bytes : ValueKind::Chars;
        loc.size = n;
        loc.element_size = 1;
        return true;
    }
    return false;
}

// The name ends at the first '+' or ':'. A bare NAME takes the whole object with the kind it was
// published with.
bool locate(std::string_view spec, Location& loc, std::string& error) {
    const std::size_t plus = spec.find('+');
    const std::size_t colon = spec.find(':');
    const std::string_view name = spec.substr(0, std::min(plus, colon));
    const SymbolInfo* symbol = find_symbol(name);
    if (symbol == nullptr) {
        error = "no published global named " + std::string(name);
        return false;
    }
    loc = Location{static_cast<std::uint8_t*>(symbol->address), symbol->size, symbol->kind,
                   symbol->element_size};
    if (plus == std::string_view::npos && colon == std::string_view::npos) {
        return true;
    }
    std::uint64_t offset = 0;
    if (plus != std::string_view::npos) {
        const std::size_t offset_end = colon == std::string_view::npos ? spec.size() : colon;
        if (!parse_number(spec.substr(plus + 1, offset_end - plus - 1), offset)) {
            error = "bad offset in " + std::string(spec);
            return false;
        }
    }
    // Once an offset or type is given, TYPE is required. NAME:TYPE alone means offset 0.
    if (colon == std::string_view::npos || !parse_type(spec.substr(colon + 1), loc)) {
        error = "NAME+OFFSET needs :TYPE (u8..u64, i8..i64, f32, f64, xN, sN) in " + std::string(spec);
        return false;
    }
    // Example: in an 8-byte global, "+6:u32" needs 10 bytes and is refused.
    if (offset + loc.size > symbol->size) {
        error = std::string(spec) + " reaches beyond " + std::string(name) + " (" +
                std::to_string(symbol->size) + " bytes)";
        return false;
    }
    loc.address = static_cast<std::uint8_t*>(symbol->address) + offset;
    return true;
}

// Signed values are sign-extended from their width; sizes other than 1, 2 and 4 are read as 8
// bytes.
std::string format_element(const std::uint8_t* p, ValueKind kind, std::size_t size) {
    char text[64];
    switch (kind) {
    case ValueKind::Bool:
        return *p != 0 ? "1" : "0";
    case ValueKind::Signed: {
        std::int64_t v = 0;
        switch (size) {
        case 1:
            v = *reinterpret_cast<const std::int8_t*>(p);
            break;
        case 2: {
            std::int16_t x;
            std::memcpy(&x, p, 2);
            v = x;
            break;
        }
        case 4: {
            std::int32_t x;
            std::memcpy(&x, p, 4);
            v = x;
            break;
        }
        default:
            std::memcpy(&v, p, 8);
            break;
        }
        std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(v));
        return text;
    }
    case ValueKind::Unsigned: {
        std::uint64_t v = 0;
        // Copying only `size` bytes into a zeroed 64-bit value zero-extends it on the
        // little-endian host.
        std::memcpy(&v, p, size < 8 ? size : 8);
        std::snprintf(text, sizeof(text), "%llu", static_cast<unsigned long long>(v));
        return text;
    }
    case ValueKind::Float: {
        double v = 0;
        if (size == 4) {
            float f;
            std::memcpy(&f, p, 4);
            v = f;
        } else {
            std::memcpy(&v, p, 8);
        }
        // Nine significant digits are enough to tell any two float values apart.
        std::snprintf(text, sizeof(text), "%.9g", v);
        return text;
    }
    // Chars and Bytes are formatted by read_symbol itself and never reach this function.
    default:
        return {};
    }
}

} // namespace

// A linear search where the first listed name wins. Entries with a null address are skipped, so a
// global the image lacks reads as not found.
const SymbolInfo* find_symbol(std::string_view name) {
    for (std::size_t i = 0; i < kFirmwareSymbolCount; ++i) {
        if (name == kFirmwareSymbols[i].name && kFirmwareSymbols[i].address != nullptr) {
            return &kFirmwareSymbols[i];
        }
    }
    return nullptr;
}

bool read_symbol(std::string_view spec, std::string& value, std::string& error) {
    Location loc;
    if (!locate(spec, loc, error)) {
        return false;
    }
    value.clear();
    // Text stops at the first NUL, or at the span's end when it has none.
    if (loc.kind == ValueKind::Chars) {
        const std::size_t n = strnlen(reinterpret_cast<const char*>(loc.address), loc.size);
        value.assign(reinterpret_cast<const char*>(loc.address), n);
        return true;
    }
    // Two lowercase hex digits per byte, with no separators.
    if (loc.kind == ValueKind::Bytes) {
        char hex[3];
        for (std::size_t i = 0; i < loc.size; ++i) {
            std::snprintf(hex, sizeof(hex), "%02x", loc.address[i]);
            value += hex;
        }
        return true;
    }
    // Elements are comma-separated, so an int16_t[3] holding 1, -2, 3 reads "1,-2,3".
    const std::size_t count = loc.size / loc.element_size;
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0) {
            value += ',';
        }
        value += format_element(loc.address + i * loc.element_size, loc.kind, loc.element_size);
    }
    return true;
}

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The bytes a write of `text` puts at `loc`.
bool encode_write(const Location& loc, std::string_view text, std::string& bytes, std::string& error) {
    const std::string s(text);
    if (loc.kind == ValueKind::Chars) {
        // Text is cut to size - 1 bytes and zero-padded, so the last byte is always NUL. Example:
        // "hello" into s4 gives "hel\0", and "hi" gives "hi\0\0".
        bytes.assign(loc.size, '\0');
        bytes.replace(0, s.size() < loc.size ? s.size() : loc.size - 1, s.substr(0, loc.size - 1));
        return true;
    }
    if (loc.kind == ValueKind::Bytes) {
        if (s.size() != 2 * loc.size) {
            error = "give " + std::to_string(2 * loc.size) + " hex digits for " + std::to_string(loc.size) +
                    " bytes";
            return false;
        }
        bytes.clear();
        for (std::size_t i = 0; i < loc.size; ++i) {
            const int hi = hex_digit(s[2 * i]);
            const int lo = hex_digit(s[2 * i + 1]);
            if (hi < 0 || lo < 0) {
                error = "bad hex digits " + s;
                return false;
            }
            bytes.push_back(static_cast<char>(hi << 4 | lo));
        }
        return true;
    }
    // Typed values are written one element at a time, so a bare NAME works for a scalar but not
    // for an array.
    if (loc.size != loc.element_size) {
        error = "write one element at a time: NAME+OFFSET:TYPE";
        return false;
    }
    char* end = nullptr;
    bytes.assign(loc.size, '\0');
    if (loc.kind == ValueKind::Float) {
        const double v = std::strtod(s.c_str(), &end);
        if (loc.size == 4) {
            const float f = static_cast<float>(v);
            std::memcpy(bytes.data(), &f, 4);
        } else {
            std::memcpy(bytes.data(), &v, 8);
        }
    } else {
        // A leading '-' is parsed as signed and stored in two's complement. Only the low loc.size
        // bytes are kept, so "-1" into i16 stores ff ff.
        const std::uint64_t v = s.size() > 0 && s[0] == '-'
                                    ? static_cast<std::uint64_t>(std::strtoll(s.c_str(), &end, 0))
                                    : std::strtoull(s.c_str(), &end, 0);
        std::memcpy(bytes.data(), &v, loc.size); // little-endian host
    }
    // Trailing text or an empty value is refused only after encoding, but `bytes` is used only
    // when this returns true.
    if (end == nullptr || *end != '\0' || s.empty()) {
        error = "bad value " + s;
        return false;
    }
    return true;
}

// NAME or NAME+OFFSET for `size` raw bytes.
bool locate_bytes(std::string_view spec, std::size_t size, Location& loc, std::string& error) {
    const std::size_t plus = spec.find('+');
    const SymbolInfo* symbol = find_symbol(spec.substr(0, plus));
    if (symbol == nullptr) {
        error = "no published global named " + std::string(spec.substr(0, plus));
        return false;
    }
    std::uint64_t offset = 0;
    if (plus != std::string_view::npos && !parse_number(spec.substr(plus + 1), offset)) {
        error = "bad offset in " + std::string(spec);
        return false;
    }
    if (offset > symbol->size || size > symbol->size - offset) {
        error = std::to_string(size) + " bytes at " + std::to_string(offset) + " do not fit in " +
                std::string(spec.substr(0, plus)) + " (" + std::to_string(symbol->size) + " bytes)";
        return false;
    }
    loc = Location{static_cast<std::uint8_t*>(symbol->address) + offset, size, ValueKind::Bytes, 1};
    return true;
}

} // namespace

// Runs the same locate and encode as write_symbol, so a value refused here would also be refused
// when written.
bool check_symbol_write(std::string_view spec, std::string_view value, std::string& error) {
    Location loc;
    std::string bytes;
    return locate(spec, loc, error) && encode_write(loc, value, bytes, error);
}

bool write_symbol(std::string_view spec, std::string_view value, std::string& error) {
    Location loc;
    std::string bytes;
    if (!locate(spec, loc, error) || !encode_write(loc, value, bytes, error)) {
        return false;
    }
    std::memcpy(loc.address, bytes.data(), bytes.size());
    return true;
}

bool check_symbol_bytes(std::string_view spec, std::size_t size, std::string& error) {
    Location loc;
    return locate_bytes(spec, size, loc, error);
}

// The byte count comes from `bytes` itself, so locate_bytes checks exactly the span that memcpy
// fills.
bool write_symbol_bytes(std::string_view spec, const std::string& bytes, std::string& error) {
    Location loc;
    if (!locate_bytes(spec, bytes.size(), loc, error)) {
        return false;
    }
    std::memcpy(loc.address, bytes.data(), bytes.size());
    return true;
}

} // namespace sim
