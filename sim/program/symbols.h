// The firmware's published globals by name, read and written the way a debugger reads RAM: by
// symbol, with the type the compiler gave it, or as raw memory at an offset from a symbol.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace sim {

enum class ValueKind : std::uint8_t { Signed, Unsigned, Float, Bool, Chars, Bytes };

struct SymbolInfo {
    const char* name = nullptr;
    void* address = nullptr;
    std::size_t size = 0;
    ValueKind kind = ValueKind::Bytes;
    std::size_t element_size = 0;
};

// The global at `object`; a weak reference to a global the image lacks has the address 0, and
// is described by its address so that no reference is ever bound to it.
template <typename T> SymbolInfo describe_symbol_at(const char* name, T* object) {
    using Element = std::remove_cv_t<std::remove_all_extents_t<T>>;
    SymbolInfo info;
    info.name = name;
    info.address = const_cast<void*>(static_cast<const volatile void*>(object));
    info.size = sizeof(T);
    info.element_size = sizeof(Element);
    if constexpr (std::is_same_v<Element, char>) {
        info.kind = ValueKind::Chars;
    } else if constexpr (std::is_same_v<Element, bool>) {
        info.kind = ValueKind::Bool;
    } else if constexpr (std::is_enum_v<Element>) {
        info.kind =
            std::is_signed_v<std::underlying_type_t<Element>> ? ValueKind::Signed : ValueKind::Unsigned;
    } else if constexpr (std::is_floating_point_v<Element>) {
        info.kind = ValueKind::Float;
    } else if constexpr (std::is_integral_v<Element>) {
        info.kind = std::is_signed_v<Element> ? ValueKind::Signed : ValueKind::Unsigned;
    }
    return info;
}

template <typename T> SymbolInfo describe_symbol(const char* name, T& object) {
    return describe_symbol_at(name, &object);
}

extern const SymbolInfo kFirmwareSymbols[];
extern const std::size_t kFirmwareSymbolCount;

const SymbolInfo* find_symbol(std::string_view name);

// `spec` is NAME (the whole object, formatted by its type) or NAME+OFFSET:TYPE, TYPE one of
// u8 u16 u32 u64 i8 i16 i32 i64 f32 f64 x<N> (N bytes in hex) s<N> (text of at most N bytes);
// OFFSET is decimal or 0x hex. Returns false with a reason in `error`.
bool read_symbol(std::string_view spec, std::string& value, std::string& error);
// Writes `value` (a number of the element's or the TYPE's kind, text for sN, hex digits for xN).
bool write_symbol(std::string_view spec, std::string_view value, std::string& error);
// Checks that write_symbol would succeed, without writing.
bool check_symbol_write(std::string_view spec, std::string_view value, std::string& error);
// Writes raw bytes at NAME or NAME+OFFSET; they must fit inside the object.
bool write_symbol_bytes(std::string_view spec, const std::string& bytes, std::string& error);
bool check_symbol_bytes(std::string_view spec, std::size_t size, std::string& error);

} // namespace sim
