// Names: UTF-8 names of the calls to and from the UCS-2 of long-name entries, the characters FAT
// allows, case-insensitive comparison of ASCII letters, short (8.3) names and their generation
// with a numeric tail, and the long-name checksum.
#include "fx_internal.h"

namespace fx {

namespace {

// The nine reserved punctuation marks and every control character below 0x20 are refused in names.
bool forbidden(uint32_t c) {
    switch (c) {
    case '"':
    case '*':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '\\':
    case '|':
        return true;
    default:
        return c < 0x20;
    }
}

// Characters a short name may hold as they stand (besides letters and digits).
bool short_char(uint16_t c) {
    // Only uppercase letters pass, so name_is_short rejects any name that has a lowercase letter.
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    switch (c) {
    case '$':
    case '%':
    case '\'':
    case '-':
    case '_':
    case '@':
    case '~':
    case '`':
    case '!':
    case '(':
    case ')':
    case '{':
    case '}':
    case '^':
    case '#':
    case '&':
        return true;
    default:
        return false;
    }
}

} // namespace

uint16_t fold(uint16_t unit) {
    // Only ASCII a to z fold. Every other unit compares exactly as it is.
    return unit >= 'a' && unit <= 'z' ? static_cast<uint16_t>(unit - ('a' - 'A')) : unit;
}

bool name_equal(const uint16_t* a, UINT a_length, const uint16_t* b, UINT b_length) {
    if (a_length != b_length) {
        return false;
    }
    for (UINT i = 0; i < a_length; ++i) {
        if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

bool name_is_dot(const uint16_t* units, UINT length) {
    return (length == 1 && units[0] == '.') || (length == 2 && units[0] == '.' && units[1] == '.');
}

// UTF-8 of one to three bytes is decoded into UCS-2 units. Example: C3 A9 gives (0x03 << 6) | 0x29
// = 0xE9. Lead bytes of four-byte sequences are refused.
UINT name_decode(const CHAR* bytes, UINT count, uint16_t* out, UINT* length) {
    const UCHAR* p = reinterpret_cast<const UCHAR*>(bytes);
    UINT n = 0;
    UINT i = 0;
    while (i < count) {
        uint32_t c = p[i];
        UINT more = 0;
        if (c < 0x80) {
            more = 0;
        } else if (c >= 0xC2 && c <= 0xDF) {
            c &= 0x1F;
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            c &= 0x0F;
            more = 2;
        } else {
            return FX_INVALID_NAME; // stray continuation, overlong lead or a character beyond 16 bits
        }
        // This checks that the continuation bytes fit in the count before any of them is read.
        if (count - i - 1 < more) {
            return FX_INVALID_NAME;
        }
        for (UINT k = 1; k <= more; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) {
                return FX_INVALID_NAME;
            }
            c = c << 6 | (p[i + k] & 0x3F);
        }
        // This refuses three-byte encodings below 0x800, which are overlong, surrogate halves and
        // forbidden characters.
        if ((more == 2 && c < 0x800) || (c >= 0xD800 && c <= 0xDFFF) || forbidden(c)) {
            return FX_INVALID_NAME;
        }
        if (n == kMaxNameUnits) {
            return FX_INVALID_NAME;
        }
        out[n++] = static_cast<uint16_t>(c);
        i += more + 1;
    }
    // Trailing spaces and dots are dropped, except in "." and "..". Example: "a. " becomes "a",
    // and "..." becomes empty, so it fails below.
    if (!name_is_dot(out, n)) {
        while (n > 0 && (out[n - 1] == ' ' || out[n - 1] == '.')) {
            --n;
        }
    }
    if (n == 0) {
        return FX_INVALID_NAME;
    }
    *length = n;
    return FX_SUCCESS;
}

bool name_is_short(const uint16_t* units, UINT length, UCHAR* short_name) {
    if (length == 0 || length > 12 || name_is_dot(units, length)) {
        return false;
    }
    for (UINT i = 0; i < 11; ++i) {
        short_name[i] = ' ';
    }
    UINT base = 0;
    UINT ext = 0;
    bool in_ext = false;
    for (UINT i = 0; i < length; ++i) {
        const uint16_t c = units[i];
        if (c == '.') {
            if (in_ext || base == 0) {
                return false;
            }
            in_ext = true;
            continue;
        }
        if (!short_char(c)) {
            return false;
        }
        if (in_ext) {
            if (ext == 3) {
                return false;
            }
            short_name[8 + ext++] = static_cast<UCHAR>(c);
        } else {
            if (base == 8) {
                return false;
            }
            short_name[base++] = static_cast<UCHAR>(c);
        }
    }
    // This refuses a name with no base part, and a dot with no extension after it.
    return base > 0 && !(in_ext && ext == 0);
}

// This builds the basis for a generated short name. Letters are folded, spaces and dots are
// dropped, and other disallowed characters become '_'. Example: "my file+1.txt" gives "MYFILE_1"
// with "TXT", and ".profile.bak" gives "PROFILE" with "BAK".
void name_short_basis(const uint16_t* units, UINT length, UCHAR* basis) {
    for (UINT i = 0; i < 11; ++i) {
        basis[i] = ' ';
    }
    // The extension follows the last dot that is not a leading one.
    UINT first = 0;
    while (first < length && units[first] == '.') {
        ++first;
    }
    UINT last_dot = length;
    for (UINT i = length; i > first; --i) {
        if (units[i - 1] == '.') {
            last_dot = i - 1;
            break;
        }
    }
    UINT base = 0;
    for (UINT i = first; i < last_dot && base < 8; ++i) {
        const uint16_t c = fold(units[i]);
        if (c == ' ' || c == '.') {
            continue;
        }
        basis[base++] = short_char(c) ? static_cast<UCHAR>(c) : '_';
    }
    // A base with nothing left in it becomes "_".
    if (base == 0) {
        basis[0] = '_';
    }
    UINT ext = 0;
    for (UINT i = last_dot + 1; i < length && ext < 3; ++i) {
        const uint16_t c = fold(units[i]);
        if (c == ' ' || c == '.') {
            continue;
        }
        basis[8 + ext++] = short_char(c) ? static_cast<UCHAR>(c) : '_';
    }
}

// The tail "~n" replaces the end of the base so that the whole fits in 8 characters. Example:
// "MYFILE_1" with n 1 gives "MYFILE~1", and with n 12345 it gives "MY~12345". The count stays at
// most 6, so 7 - count cannot wrap.
void name_with_tail(const UCHAR* basis, ULONG n, UCHAR* out) {
    CHAR digits[8];
    UINT count = 0;
    do {
        digits[count++] = static_cast<CHAR>('0' + n % 10);
        n /= 10;
    } while (n != 0 && count < 6);
    UINT base = 0;
    while (base < 8 && basis[base] != ' ') {
        ++base;
    }
    const UINT keep = base < 7 - count ? base : 7 - count;
    for (UINT i = 0; i < 11; ++i) {
        out[i] = basis[i];
    }
    for (UINT i = keep; i < 8; ++i) {
        out[i] = ' ';
    }
    out[keep] = '~';
    for (UINT i = 0; i < count; ++i) {
        out[keep + 1 + i] = static_cast<UCHAR>(digits[count - 1 - i]);
    }
}

UCHAR name_checksum(const UCHAR* short_name) {
    UCHAR sum = 0;
    for (UINT i = 0; i < 11; ++i) {
        // Each step rotates the sum right by one bit, then adds the next of the 11 name bytes.
        sum = static_cast<UCHAR>(((sum & 1) << 7) + (sum >> 1) + short_name[i]);
    }
    return sum;
}

// This turns a raw entry name into display units, which fit in 12 of them. Padding is trimmed, a
// leading 0x05 is shown as 0xE5, control bytes are shown as '_', and byte 12's flags lowercase the
// base and the extension. Example: "README  TXT" with the extension flag gives "README.txt".
UINT name_short_display(const UCHAR* entry, uint16_t* out) {
    UINT n = 0;
    UINT base = 8;
    while (base > 0 && entry[base - 1] == ' ') {
        --base;
    }
    UINT ext = 3;
    while (ext > 0 && entry[8 + ext - 1] == ' ') {
        --ext;
    }
    const bool lower_base = (entry[12] & kCaseLowerBase) != 0;
    const bool lower_ext = (entry[12] & kCaseLowerExt) != 0;
    auto put = [&](UCHAR c, bool lower) {
        uint16_t u = c < 0x20 ? '_' : c;
        if (lower && u >= 'A' && u <= 'Z') {
            u = static_cast<uint16_t>(u + ('a' - 'A'));
        }
        out[n++] = u;
    };
    for (UINT i = 0; i < base; ++i) {
        put(i == 0 && entry[0] == 0x05 ? 0xE5 : entry[i], lower_base);
    }
    if (ext > 0) {
        out[n++] = '.';
        for (UINT i = 0; i < ext; ++i) {
            put(entry[8 + i], lower_ext);
        }
    }
    return n;
}

// The size includes the terminating zero, so the encoded bytes must be fewer than size.
bool name_encode(const uint16_t* units, UINT length, CHAR* out, UINT size) {
    UINT n = 0;
    for (UINT i = 0; i < length; ++i) {
        const uint16_t c = units[i];
        // A damaged entry's character that no name of the calls can hold: as a name it would open
        // nothing, or (a separator) another path than the entry's.
        if (forbidden(c) || (c >= 0xD800 && c <= 0xDFFF)) {
            return false;
        }
        const UINT need = c < 0x80 ? 1 : (c < 0x800 ? 2 : 3);
        // Room for the zero is kept at each step. Example: with size 4, "ab" followed by a
        // two-byte character needs 4 + 1 bytes and fails.
        if (n + need >= size) {
            return false;
        }
        UCHAR* o = reinterpret_cast<UCHAR*>(out + n);
        if (need == 1) {
            o[0] = static_cast<UCHAR>(c);
        } else if (need == 2) {
            o[0] = static_cast<UCHAR>(0xC0 | c >> 6);
            o[1] = static_cast<UCHAR>(0x80 | (c & 0x3F));
        } else {
            o[0] = static_cast<UCHAR>(0xE0 | c >> 12);
            o[1] = static_cast<UCHAR>(0x80 | ((c >> 6) & 0x3F));
            o[2] = static_cast<UCHAR>(0x80 | (c & 0x3F));
        }
        n += need;
    }
    // This catches size 0 for an empty name, where no byte was written to test.
    if (n >= size) {
        return false;
    }
    out[n] = 0;
    return true;
}

} // namespace fx
