// compare_numbers: lines, printed numbers and quoting, for both halves of
// the check of a student's run.
//
// A printed number is read two ways. As text, for what a student sees:
// its sign, its digits and the place value of its last digit, so that two
// printed numbers can be said to share so many significant digits, or to
// differ by one in the last printed digit. And as a value, converted as the
// programs' reader converts input (correctly rounded), so that two numbers
// printed differently (1.5 and 1.50) are the same value, and a trace's
// values can be held against each other to the last bit.
#include "compare_numbers.h"

#include "console_io.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace numex {

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_letter(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// Whether nan or inf (`word`) stands at `at` as a word of its own: no
// letter before or after it.
bool word_at(Bytes s, std::size_t at, const char* word, char before)
{
    if (is_letter(before) || s.size - at < 3 || std::memcmp(s.data + at, word, 3) != 0) {
        return false;
    }
    return at + 3 == s.size || !is_letter(s.data[at + 3]);
}

// A printed number as a C string, for the reader's conversions (cut at 63
// bytes: no printf of a float or a double is longer in %g or %e, and a
// longer token is read by its first 63 bytes).
struct Token {
    char text[64];
    std::size_t size;
    explicit Token(Bytes token) : size(token.size < sizeof text - 1 ? token.size : sizeof text - 1)
    {
        std::memcpy(text, token.data, size);
        text[size] = '\0';
    }
};

} // namespace

bool same(Bytes a, Bytes b)
{
    return a.size == b.size && std::memcmp(a.data, b.data, a.size) == 0;
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

const char* plural(long long count)
{
    return count == 1 ? "" : "s";
}

Bytes line_at(Bytes text, std::size_t& at, bool& had_end)
{
    const char* start = text.data + at;
    const void* end = std::memchr(start, '\n', text.size - at);
    std::size_t size = end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - start)
                                      : text.size - at;
    had_end = end != nullptr;
    at += size + (had_end ? 1 : 0);
    return {start, size};
}

int count_lines(Bytes text)
{
    int lines = 0;
    std::size_t at = 0;
    bool had_end = false;
    while (at < text.size) {
        line_at(text, at, had_end);
        lines++;
    }
    return lines;
}

std::size_t number_at(Bytes s, std::size_t at)
{
    char before = at > 0 ? s.data[at - 1] : ' ';
    if (is_digit(before) || before == '.') {
        return 0;
    }
    std::size_t i = at + ((s.data[at] == '+' || s.data[at] == '-') ? 1 : 0);
    static const char* const kWords[] = {"nan", "inf"};
    for (const char* word : kWords) {
        if (word_at(s, i, word, before)) {
            return i + 3 - at;
        }
    }
    std::size_t digits = 0;
    while (i < s.size && is_digit(s.data[i])) {
        i++;
        digits++;
    }
    if (i < s.size && s.data[i] == '.') {
        i++;
        while (i < s.size && is_digit(s.data[i])) {
            i++;
            digits++;
        }
    }
    if (digits == 0) {
        return 0;
    }
    if (i < s.size && (s.data[i] == 'e' || s.data[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size && (s.data[j] == '+' || s.data[j] == '-')) {
            j++;
        }
        if (j < s.size && is_digit(s.data[j])) {
            while (j < s.size && is_digit(s.data[j])) {
                j++;
            }
            i = j;
        }
    }
    return i - at;
}

bool is_number(Bytes token)
{
    return token.size > 0 && number_at(token, 0) == token.size;
}

double double_of(Bytes number)
{
    Token token(number);
    double value = std::numeric_limits<double>::quiet_NaN();
    parse_double(token.text, token.size, value);
    return value;
}

float float_of(Bytes number)
{
    Token token(number);
    float value = std::numeric_limits<float>::quiet_NaN();
    parse_float(token.text, token.size, value);
    return value;
}

bool decimal_of(Bytes number, Decimal& d)
{
    std::size_t i = 0;
    if (number.data[0] == '+' || number.data[0] == '-') {
        d.negative = number.data[0] == '-';
        i++;
    }
    if (!is_digit(number.data[i]) && number.data[i] != '.') {
        return false; // nan or inf
    }
    long fraction = 0;
    bool after_point = false;
    for (; i < number.size && number.data[i] != 'e' && number.data[i] != 'E'; i++) {
        if (number.data[i] == '.') {
            after_point = true;
            continue;
        }
        fraction += after_point ? 1 : 0;
        if (d.size == 0 && number.data[i] == '0') {
            continue; // a leading zero
        }
        if (d.size == static_cast<int>(sizeof d.digits)) {
            return false; // more digits than any printf of a double gives
        }
        d.digits[d.size++] = number.data[i];
    }
    // The exponent, read within the number's own bytes (a sign, digits).
    long exponent = 0;
    bool negative_exponent = false;
    for (std::size_t j = i + 1; j < number.size && exponent <= 100000; j++) {
        if (number.data[j] == '+' || number.data[j] == '-') {
            negative_exponent = number.data[j] == '-';
        } else {
            exponent = exponent * 10 + (number.data[j] - '0');
        }
    }
    if (exponent > 100000) {
        return false;
    }
    exponent = negative_exponent ? -exponent : exponent;
    d.last_place = exponent - fraction;
    return true;
}

int significant_digits(Bytes number)
{
    Decimal d;
    return decimal_of(number, d) ? d.size : 0;
}

std::size_t append_quoted(Text& out, Bytes line, std::size_t focus, std::size_t width)
{
    std::size_t start = focus > width / 2 ? focus - width / 2 : 0;
    std::size_t end = line.size - start > width ? start + width : line.size;
    std::size_t column = 1;
    out.append("\"");
    if (start > 0) {
        out.append("...");
        column += 3;
    }
    for (std::size_t i = start; i < end; i++) {
        const unsigned char c = static_cast<unsigned char>(line.data[i]);
        char shown[8];
        if (c == '"' || c == '\\') {
            std::snprintf(shown, sizeof shown, "\\%c", c);
        } else if (c == '\t') {
            std::snprintf(shown, sizeof shown, "\\t");
        } else if (c < 0x20 || c >= 0x7f) {
            std::snprintf(shown, sizeof shown, "\\x%02X", c);
        } else {
            std::snprintf(shown, sizeof shown, "%c", c);
        }
        if (i < focus) {
            column += std::strlen(shown);
        }
        out.append(shown);
    }
    if (end < line.size) {
        out.append("...");
    }
    out.append("\"");
    return column;
}

std::size_t not_text_at(Bytes text)
{
    for (std::size_t i = 0; i < text.size; i++) {
        unsigned char c = static_cast<unsigned char>(text.data[i]);
        if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7f) {
            return i;
        }
    }
    return text.size;
}

bool report_not_text(Bytes text, const char* what, Text& report)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data);
    if (text.size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        report.printf("Your %s is UTF-16 text (it starts with the bytes 0x%02X 0x%02X), as \"Unicode\" in Notepad or "
                      "PowerShell's > writes it; save it as plain text (UTF-8) and give it again.\n",
                      what, bytes[0], bytes[1]);
        return true;
    }
    std::size_t bad = not_text_at(text);
    if (bad == text.size) {
        return false;
    }
    bool trace = std::strcmp(what, "trace") == 0;
    report.printf("Your %s is not text: byte %zu is 0x%02X, which no program's %s holds. Give the text your program "
                  "wrote %s.\n",
                  what, bad + 1, bytes[bad], trace ? "trace" : "standard output",
                  trace ? "as its trace" : "on its standard output");
    return true;
}

} // namespace numex
