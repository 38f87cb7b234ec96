// quote: tokens and arguments as messages show them, and hints for the
// characters that people type in place of the ASCII ones a number needs.
//
// Text copied from a PDF, a web page or a word processor brings look-alikes
// that the C library's conversions rightly refuse: a minus sign U+2212 or an
// en dash for '-', a no-break space between two numbers (which then form
// one token), full-width digits from an East Asian input method, the
// byte-order mark that Notepad puts at the start of a file. A terminal whose
// line editing is off passes on the escape sequences of the arrow keys and
// Ctrl-H. The message names such a character by its code point and says in
// plain words what to type. The rule for what is a number does not change.
#include "quote.h"

#include <cstdio>
#include <cstring>

namespace numex {

namespace {

constexpr long kNotUtf8 = -1;

// The code point of the UTF-8 character that starts `s` and its length in
// bytes, or kNotUtf8: for a byte that cannot start one, a sequence cut short
// or broken, an overlong form, a surrogate or a value beyond U+10FFFF.
long decode_utf8(const unsigned char* s, std::size_t size, std::size_t& length)
{
    const unsigned char lead = s[0];
    length = 1;
    if (lead < 0x80) {
        return lead;
    }
    std::size_t count = 0;
    long code = 0;
    long smallest = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        count = 2, code = lead & 0x1f, smallest = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        count = 3, code = lead & 0x0f, smallest = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        count = 4, code = lead & 0x07, smallest = 0x10000;
    } else {
        return kNotUtf8;
    }
    if (count > size) {
        return kNotUtf8;
    }
    for (std::size_t i = 1; i < count; i++) {
        if ((s[i] & 0xc0) != 0x80) {
            return kNotUtf8;
        }
        code = (code << 6) | (s[i] & 0x3f);
    }
    if (code < smallest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
        return kNotUtf8;
    }
    length = count;
    return code;
}

bool is_dash(long code)
{
    // hyphen ... horizontal bar, minus sign, heavy minus, small em dash,
    // small and full-width hyphen-minus
    return (code >= 0x2010 && code <= 0x2015) || code == 0x2212 || code == 0x2796 || code == 0xfe58 ||
           code == 0xfe63 || code == 0xff0d;
}

bool is_unicode_space(long code)
{
    // next line, no-break space, Ogham space mark, the spaces of the General
    // Punctuation block with the zero-width space, the line and paragraph
    // separators, narrow no-break and mathematical spaces, the ideographic
    // space and the zero-width no-break space
    return code == 0x85 || code == 0xa0 || code == 0x1680 || (code >= 0x2000 && code <= 0x200b) ||
           code == 0x2028 || code == 0x2029 || code == 0x202f || code == 0x205f || code == 0x3000 ||
           code == 0xfeff;
}

bool is_full_width(long code)
{
    // the full-width forms of ASCII, and the ideographic full stop
    return (code >= 0xff01 && code <= 0xff5e) || code == 0x3002;
}

// The first non-ASCII character of the token for which `wanted` holds, or 0.
long first_code_point(const char* s, std::size_t size, bool (*wanted)(long))
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(s);
    std::size_t length = 1;
    for (std::size_t i = 0; i < size; i += length) {
        long code = decode_utf8(bytes + i, size - i, length);
        if (code >= 0x80 && wanted(code)) {
            return code;
        }
    }
    return 0;
}

} // namespace

void quote(const char* s, std::size_t size, char delimiter, char (&out)[kQuotedSize])
{
    const std::size_t shown = size > 40 ? 32 : size;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(s);
    char* at = out;
    *at++ = delimiter;
    std::size_t length = 1;
    for (std::size_t i = 0; i < size; i += length) {
        long code = decode_utf8(bytes + i, size - i, length);
        if (i + length > shown) {
            break;
        }
        if (code == delimiter || code == '\\' || code == '<') {
            *at++ = '\\';
            *at++ = static_cast<char>(code);
        } else if (code >= 0x20 && code <= 0x7e) {
            *at++ = static_cast<char>(code);
        } else if (code >= 0x80) {
            at += std::snprintf(at, 11, "<U+%04lX>", code);
        } else {
            at += std::snprintf(at, 5, "\\x%02x", bytes[i]);
        }
    }
    *at++ = delimiter;
    *at = '\0';
    if (shown < size) {
        std::snprintf(at, kQuotedSize - static_cast<std::size_t>(at - out), "... (%zu bytes)", size);
    }
}

bool hint(const char* s, std::size_t size, bool at_input_start, char (&out)[kHintSize])
{
    long code = 0;
    if (at_input_start && size >= 3 && std::memcmp(s, "\xef\xbb\xbf", 3) == 0) {
        std::snprintf(out, kHintSize, "the input starts with a byte-order mark; save the file as plain text without it");
    } else if (std::memchr(s, '\x1b', size) != nullptr) {
        std::snprintf(out, kHintSize, "arrow keys do not edit here; use Backspace");
    } else if (std::memchr(s, '\b', size) != nullptr) {
        std::snprintf(out, kHintSize, "Ctrl-H does not edit here; use Backspace");
    } else if ((code = first_code_point(s, size, is_dash)) != 0) {
        std::snprintf(out, kHintSize, "U+%04lX is a Unicode minus or dash: type the ASCII '-'", code);
    } else if ((code = first_code_point(s, size, is_unicode_space)) != 0) {
        std::snprintf(out, kHintSize, "U+%04lX is a Unicode space: separate numbers with ordinary spaces", code);
    } else if ((code = first_code_point(s, size, is_full_width)) != 0) {
        std::snprintf(out, kHintSize, "U+%04lX is a full-width character: type digits and the full stop in ASCII",
                      code);
    } else if (std::memchr(s, ',', size) != nullptr) {
        std::snprintf(out, kHintSize, "numbers are separated by white space and the decimal mark is a full stop");
    } else {
        return false;
    }
    return true;
}

bool argument_hint(const char* s, std::size_t size, char (&out)[kHintSize])
{
    long code = first_code_point(s, size, is_dash);
    if (code == 0) {
        return false;
    }
    std::snprintf(out, kHintSize, "U+%04lX is a Unicode dash: options start with the ASCII '-'", code);
    return true;
}

} // namespace numex
