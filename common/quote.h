// How a token or an argument appears in a message, and the hint that says
// what to type instead (quote.cpp).
#ifndef NUMEX_QUOTE_H
#define NUMEX_QUOTE_H

#include <cstddef>

namespace numex {

// Room for any quoted text: at most 32 shown bytes of at most 4 characters
// each, the quotes and the length.
constexpr std::size_t kQuotedSize = 192;

// Writes `size` bytes of `s` into `out` between two `delimiter`s, on one
// line and in plain ASCII, so that nothing can reach a terminal as a control
// character and every byte can be told from the text:
//   - printable ASCII as it is, with the delimiter, '\' and '<' after a '\';
//   - a valid UTF-8 character outside ASCII as its code point, <U+2212>;
//   - any other byte (control characters, ESC of an escape sequence, bytes
//     that are not UTF-8) as \xNN, always two hexadecimal digits;
//   - text longer than 40 bytes cut after its first 32 bytes (at a character
//     boundary) and followed by "... (N bytes)".
void quote(const char* s, std::size_t size, char delimiter, char (&out)[kQuotedSize]);

constexpr std::size_t kHintSize = 128;

// For a refused token, writes into `out` the plain words that say what to
// type when the token holds a character people confuse with what a number
// needs, and returns true; returns false when there is none. In this order:
// the byte-order mark at the start of the input (`at_input_start`), an
// escape sequence from the arrow keys, Ctrl-H, a Unicode minus or dash, a
// Unicode space, a full-width digit or full stop, a decimal comma.
bool hint(const char* s, std::size_t size, bool at_input_start, char (&out)[kHintSize]);

// The same for an argument on the command line: only the Unicode dash that
// a word processor puts in place of "--".
bool argument_hint(const char* s, std::size_t size, char (&out)[kHintSize]);

} // namespace numex

#endif
