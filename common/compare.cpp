// compare: a student's run held against the program's own.
//
// Standard output is compared a line at a time. Where two lines differ, each
// is read as text and numbers (a number being what printf's %d, %f, %g or %e
// writes, or nan and inf), so that the report can tell numbers that differ,
// and by how much in the printed digits, from text that differs where every
// number agrees (a prompt's wording, a trailing space, a line end).
//
// A trace is compared a row at a time and a value at a time, in the type the
// program computes in, and the first value that differs is the finding: the
// rows before it agree to the last bit, so what made the two runs part
// happened in that step. Its distance in units in the last place (ulps)
// says what kind of slip it usually is:
//   - a few ulps: the same operations in another order or grouping, or a
//     fused multiply-add, each of which rounds differently by about an ulp;
//   - about single precision's width (2^-24, relative) in a double program:
//     a float somewhere; in a float program, more digits than a float holds:
//     a double somewhere;
//   - anything larger: another formula, start, schedule or stopping test;
//   - the same rows, but more or fewer: another iteration count or stopping
//     test.
#include "compare.h"

#include "console_io.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace numex {

namespace {

// A difference of at most this many ulps at the first departure is a
// rounding difference: another order, grouping or a fused multiply-add.
constexpr std::uint64_t kFewUnits = 16;

// At most this many differing lines are shown; the rest are counted.
constexpr int kLinesShown = 10;
// At most this many differing numbers are shown for one line.
constexpr int kNumbersShown = 5;

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_letter(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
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

// The length of the number that starts at `at` in `s`, or 0 when none does:
// an optional sign, digits with an optional point (at least one digit), an
// optional exponent; or nan or inf, optionally signed, as a word of their
// own. A number may follow a letter (the 0.95 of "i0.95"), never a digit or
// a point (it would be the rest of a number).
std::size_t number_at(Bytes s, std::size_t at)
{
    char before = at > 0 ? s.data[at - 1] : ' ';
    if (is_digit(before) || before == '.') {
        return 0;
    }
    // at < s.size: every caller asks at a byte of the text.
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

// One piece of a line: a number, or the text up to the next number.
struct Piece {
    Bytes bytes;
    bool number;
};

// The piece of `line` that starts at `at` (at < line.size).
Piece piece_at(Bytes line, std::size_t at)
{
    std::size_t n = number_at(line, at);
    if (n > 0) {
        return {{line.data + at, n}, true};
    }
    std::size_t end = at + 1;
    while (end < line.size && number_at(line, end) == 0) {
        end++;
    }
    return {{line.data + at, end - at}, false};
}

bool same(Bytes a, Bytes b)
{
    return a.size == b.size && std::memcmp(a.data, b.data, a.size) == 0;
}

// A printed number as a C string, for the C library's conversions (cut at
// 63 bytes: no printf of a float or a double is longer in %g or %e).
struct Token {
    char text[64];
    std::size_t size;
    explicit Token(Bytes token) : size(token.size < sizeof text - 1 ? token.size : sizeof text - 1)
    {
        std::memcpy(text, token.data, size);
        text[size] = '\0';
    }
    // The value as the programs' reader converts it (correctly rounded, as
    // strtod and strtof are); NaN for what it does not read.
    double as_double() const
    {
        double value = std::numeric_limits<double>::quiet_NaN();
        parse_double(text, size, value);
        return value;
    }
    float as_float() const
    {
        float value = std::numeric_limits<float>::quiet_NaN();
        parse_float(text, size, value);
        return value;
    }
};

// The value of a printed number (a whole piece), as strtod reads it.
double value_of(Bytes number)
{
    return Token(number).as_double();
}

// Two printed numbers that stand for the same value (1.5 and 1.50).
bool same_value(Bytes a, Bytes b)
{
    double x = value_of(a);
    double y = value_of(b);
    return x == y || (std::isnan(x) && std::isnan(y));
}

// A printed number as a sign, its digits without leading zeros, and the
// place value (power of ten) of its last digit; false for nan and inf.
struct Decimal {
    bool negative = false;
    char digits[64] = {};
    int size = 0;
    long last_place = 0;
};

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

// The place value of a decimal's leading digit (that of its last digit when
// it is zero).
long leading_place(const Decimal& d)
{
    return d.last_place + (d.size > 0 ? d.size - 1 : 0);
}

// The digit of `d` at place value `place` (0 outside its digits).
int digit_at(const Decimal& d, long place)
{
    long index = leading_place(d) - place;
    return index >= 0 && index < d.size ? d.digits[index] - '0' : 0;
}

// A line of `text` from `at`: its bytes without the line end, and where the
// next line starts. `had_end` says whether a line end closed it.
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

// `text` with each CR LF made LF, into `out`; whether there was one.
bool without_cr_lf(Bytes text, Text& out)
{
    bool found = false;
    std::size_t from = 0;
    for (std::size_t i = 0; i + 1 < text.size; i++) {
        if (text.data[i] == '\r' && text.data[i + 1] == '\n') {
            out.append(text.data + from, i - from);
            from = i + 1;
            found = true;
        }
    }
    out.append(text.data + from, text.size - from);
    return found;
}

// Appends `line` quoted, in plain ASCII (a control character or a byte
// outside ASCII as \xNN, a tab as \t), cut to a window of about 80 bytes
// around byte `focus`; returns the column at which byte `focus` appears.
std::size_t append_quoted(Text& out, Bytes line, std::size_t focus)
{
    std::size_t start = focus > 40 ? focus - 40 : 0;
    std::size_t end = line.size - start > 80 ? start + 80 : line.size;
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

// The first byte at which two lines differ (the shorter one's length when
// one begins the other).
std::size_t first_difference(Bytes a, Bytes b)
{
    std::size_t i = 0;
    while (i < a.size && i < b.size && a.data[i] == b.data[i]) {
        i++;
    }
    return i;
}

// Both lines, one above the other, and a mark under the first difference.
void show_lines(const char* program, Bytes reference, Bytes yours, Text& report)
{
    std::size_t at = first_difference(reference, yours);
    int width = static_cast<int>(std::strlen(program)) > 5 ? static_cast<int>(std::strlen(program)) : 5;
    report.printf("  %-*s ", width, program);
    append_quoted(report, reference, at);
    report.printf("\n  %-*s ", width, "yours");
    std::size_t column = append_quoted(report, yours, at);
    report.printf("\n  %-*s %*s^ first difference\n", width, "", static_cast<int>(column), "");
}

// What differs in text between two lines whose numbers agree.
const char* text_difference(Bytes reference, Bytes yours)
{
    std::size_t r = reference.size;
    std::size_t y = yours.size;
    while (r > 0 && is_blank(reference.data[r - 1])) {
        r--;
    }
    while (y > 0 && is_blank(yours.data[y - 1])) {
        y--;
    }
    if (same({reference.data, r}, {yours.data, y})) {
        return reference.size > yours.size ? "a space or tab at the end of the line is missing in yours"
                                           : "yours has a space or tab at the end of the line that is not there";
    }
    // The same words with other spacing?
    std::size_t i = 0;
    std::size_t j = 0;
    bool only_spacing = true;
    bool only_case = reference.size == yours.size;
    for (std::size_t k = 0; only_case && k < reference.size; k++) {
        char a = reference.data[k];
        char b = yours.data[k];
        only_case = a == b || ((a | 0x20) == (b | 0x20) && (a | 0x20) >= 'a' && (a | 0x20) <= 'z');
    }
    while (only_spacing && (i < reference.size || j < yours.size)) {
        bool a_blank = i < reference.size && is_blank(reference.data[i]);
        bool b_blank = j < yours.size && is_blank(yours.data[j]);
        if (a_blank || b_blank) {
            only_spacing = a_blank && b_blank;
            while (i < reference.size && is_blank(reference.data[i])) {
                i++;
            }
            while (j < yours.size && is_blank(yours.data[j])) {
                j++;
            }
        } else {
            only_spacing = i < reference.size && j < yours.size && reference.data[i] == yours.data[j];
            i++;
            j++;
        }
    }
    if (only_spacing) {
        return "the spacing between words differs";
    }
    if (only_case) {
        return "only capital and small letters differ";
    }
    return "the words differ (a prompt's or a message's wording)";
}

// Appends what a student should know about two printed numbers that
// differ.
void describe_numbers(const char* program, Bytes reference, Bytes yours, Text& report)
{
    report.printf("  %.*s (%s) and %.*s (yours): ", static_cast<int>(reference.size), reference.data, program,
                  static_cast<int>(yours.size), yours.data);
    if (same_value(reference, yours)) {
        report.append("the same value, printed differently\n");
        return;
    }
    int agree = agreeing_digits(reference, yours);
    report.printf("%d significant digit%s agree%s", agree, agree == 1 ? "" : "s", agree == 1 ? "s" : "");
    // A whole number one apart (a step count) is no rounding difference.
    bool fraction = std::memchr(reference.data, '.', reference.size) != nullptr ||
                    std::memchr(reference.data, 'e', reference.size) != nullptr;
    if (fraction && one_apart_in_last_digit(reference, yours)) {
        report.append("; only the last printed digit differs, by one: a rounding difference");
    }
    report.append("\n");
}

// Compares two lines that differ and appends what differs. Returns whether
// the two have anything in common (text or a number at the same place).
bool describe_line(const char* program, int number, Bytes reference, Bytes yours, Text& report)
{
    report.printf("Line %d:\n", number);
    show_lines(program, reference, yours, report);
    // Walk both lines a piece at a time: the text between numbers, and the
    // numbers, each with its counterpart.
    std::size_t i = 0;
    std::size_t j = 0;
    bool text_agrees = true;
    bool numbers_agree = true;
    bool shared = false;
    int shown = 0;
    while (i < reference.size || j < yours.size) {
        Piece a = i < reference.size ? piece_at(reference, i) : Piece{{reference.data + i, 0}, false};
        Piece b = j < yours.size ? piece_at(yours, j) : Piece{{yours.data + j, 0}, false};
        i += a.bytes.size;
        j += b.bytes.size;
        if (a.number && b.number) {
            bool agree = same_value(a.bytes, b.bytes);
            shared = shared || agree;
            numbers_agree = numbers_agree && agree && same(a.bytes, b.bytes);
            if (!same(a.bytes, b.bytes) && shown++ < kNumbersShown) {
                describe_numbers(program, a.bytes, b.bytes, report);
            }
        } else if (a.number != b.number) {
            // A number against text: the two lines no longer line up.
            numbers_agree = false;
            text_agrees = false;
            break;
        } else {
            text_agrees = text_agrees && same(a.bytes, b.bytes);
            shared = shared || (a.bytes.size > 0 && same(a.bytes, b.bytes));
        }
    }
    if (!numbers_agree && !text_agrees) {
        report.printf("  The text differs too, or the numbers are not where %s prints them.\n", program);
    } else if (numbers_agree) {
        report.printf("  Every number agrees; the text differs: %s.\n", text_difference(reference, yours));
    }
    return shared;
}

// The first line of a text, for a report that shows where each begins.
Bytes first_line(Bytes text)
{
    std::size_t at = 0;
    bool had_end = false;
    return line_at(text, at, had_end);
}

// A byte that no program's output holds: a NUL or another control
// character than tab, CR, LF. Returns its offset, or the text's size.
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

} // namespace

int agreeing_digits(Bytes a, Bytes b)
{
    Decimal x;
    Decimal y;
    if (!decimal_of(a, x) || !decimal_of(b, y) || x.negative != y.negative || x.size == 0 || y.size == 0 ||
        leading_place(x) != leading_place(y)) {
        return 0;
    }
    int agree = 0;
    for (long place = leading_place(x); place >= x.last_place && place >= y.last_place; place--) {
        if (digit_at(x, place) != digit_at(y, place)) {
            break;
        }
        agree++;
    }
    return agree;
}

bool one_apart_in_last_digit(Bytes a, Bytes b)
{
    Decimal x;
    Decimal y;
    if (!decimal_of(a, x) || !decimal_of(b, y) || x.last_place != y.last_place) {
        return false;
    }
    // With the same sign, |x - y| is one unit of the last place when the
    // smaller magnitude plus one unit is the larger; with opposite signs,
    // only when both are within one unit of zero (0.01 and -0.00).
    long top = leading_place(x) > leading_place(y) ? leading_place(x) : leading_place(y);
    if (x.negative != y.negative) {
        return (x.size == 0 && y.size == 1 && y.digits[0] == '1') ||
               (y.size == 0 && x.size == 1 && x.digits[0] == '1');
    }
    int carry = 1;
    bool x_smaller = false;
    bool decided = false;
    for (long place = top; place >= x.last_place && !decided; place--) {
        if (digit_at(x, place) != digit_at(y, place)) {
            x_smaller = digit_at(x, place) < digit_at(y, place);
            decided = true;
        }
    }
    const Decimal& small = x_smaller ? x : y;
    const Decimal& large = x_smaller ? y : x;
    for (long place = small.last_place; place <= top + 1; place++) {
        int sum = digit_at(small, place) + carry;
        carry = sum / 10;
        if (sum % 10 != digit_at(large, place)) {
            return false;
        }
    }
    return decided;
}

namespace {

template <typename Bits, typename Real>
std::uint64_t units_between(Real a, Real b)
{
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b) ? 0 : UINT64_MAX;
    }
    // Real numbers in the order of their bit patterns read as sign and
    // magnitude: the distance between two is the count of values between.
    Bits x;
    Bits y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    constexpr Bits sign = Bits(1) << (8 * sizeof(Bits) - 1);
    std::int64_t ox = (x & sign) ? -static_cast<std::int64_t>(x & ~sign) : static_cast<std::int64_t>(x);
    std::int64_t oy = (y & sign) ? -static_cast<std::int64_t>(y & ~sign) : static_cast<std::int64_t>(y);
    return ox > oy ? static_cast<std::uint64_t>(ox) - static_cast<std::uint64_t>(oy)
                   : static_cast<std::uint64_t>(oy) - static_cast<std::uint64_t>(ox);
}

} // namespace

std::uint64_t units_apart(double a, double b)
{
    return units_between<std::uint64_t>(a, b);
}

std::uint64_t units_apart(float a, float b)
{
    return units_between<std::uint32_t>(a, b);
}

int compare_output(const char* program, Bytes reference, Bytes yours, Text& report)
{
    Text unix_ends;
    if (without_cr_lf(yours, unix_ends)) {
        report.append("Your output has CR LF line ends, as a program on Windows writes them; "
                      "they were read as line ends.\n");
        yours = {unix_ends.data(), unix_ends.size()};
    }
    if (same(reference, yours)) {
        int lines = count_lines(reference);
        report.printf("Identical: your output is %s's, byte for byte (%d line%s).\n", program, lines,
                      lines == 1 ? "" : "s");
        return kIdentical;
    }
    if (yours.size == 0) {
        report.printf("Your output is empty; %s's has %d lines, the first of them:\n  ", program,
                      count_lines(reference));
        append_quoted(report, first_line(reference), 0);
        report.append("\n");
        return kDifferent;
    }
    std::size_t bad = not_text_at(yours);
    if (bad < yours.size) {
        report.printf("Your output is not text: byte %zu is 0x%02X, which no program's standard output holds. "
                      "Give the text your program wrote on its standard output.\n",
                      bad + 1, static_cast<unsigned char>(yours.data[bad]));
        return kDifferent;
    }
    Text details;
    std::size_t r = 0;
    std::size_t y = 0;
    bool r_end = false;
    bool y_end = false;
    int line = 0;
    int differing = 0;
    bool shared = false;
    while (r < reference.size && y < yours.size) {
        Bytes a = line_at(reference, r, r_end);
        Bytes b = line_at(yours, y, y_end);
        line++;
        if (same(a, b)) {
            shared = shared || a.size > 0;
            continue;
        }
        if (++differing <= kLinesShown) {
            shared = describe_line(program, line, a, b, details) || shared;
        }
    }
    if (!shared && line > 0 && differing == line) {
        report.printf("This does not look like %s's output: no line has the text or a number of %s's line at "
                      "the same place. Check that it is your program's standard output, for the same input.\n",
                      program, program);
        // "your" is shorter than "PROGRAM's": the two quotes start in one column.
        int pad = static_cast<int>(std::strlen(program)) + 2 - 4;
        report.printf("  %s's first line: ", program);
        append_quoted(report, first_line(reference), 0);
        report.printf("\n  your first line: %*s", pad, "");
        append_quoted(report, first_line(yours), 0);
        report.append("\n");
        return kDifferent;
    }
    int reference_lines = count_lines(reference);
    int your_lines = count_lines(yours);
    report.printf("Your output differs from %s's", program);
    if (differing > 0) {
        report.printf(": %d of %d line%s differ%s", differing, line, line == 1 ? "" : "s", differing == 1 ? "s" : "");
    }
    report.append(".\n");
    report.append(details.data(), details.size());
    if (differing > kLinesShown) {
        report.printf("... and %d more lines differ.\n", differing - kLinesShown);
    }
    if (your_lines < reference_lines) {
        report.printf("Your output ends after line %d; %s's goes on for %d more line%s, from:\n  ", your_lines,
                      program, reference_lines - your_lines, reference_lines - your_lines == 1 ? "" : "s");
        append_quoted(report, line_at(reference, r, r_end), 0);
        report.append("\n");
    } else if (your_lines > reference_lines) {
        report.printf("Your output goes on for %d more line%s after %s's last, from:\n  ", your_lines - reference_lines,
                      your_lines - reference_lines == 1 ? "" : "s", program);
        append_quoted(report, line_at(yours, y, y_end), 0);
        report.append("\n");
    } else if (r_end != y_end) {
        report.printf(r_end ? "Your output's last line has no line end; %s's has one.\n"
                            : "Your output's last line ends with a line end; %s's has none.\n",
                      program);
    }
    return kDifferent;
}

namespace {

// One row of a trace: its values as read (as double and, for a float
// program, as float), or that it is not a row of numbers.
struct Row {
    static constexpr int kMost = 16;
    double values[kMost];
    float singles[kMost];
    Bytes tokens[kMost];
    int count = 0;
    bool readable = true;
};

// Reads the next row of `text` from `at` into `row`; returns false at the
// end of the text. Comment lines ('#') and blank lines are skipped; `line`
// counts the lines read and `shown` is the row's line.
bool next_row(Bytes text, std::size_t& at, int& line, Bytes& shown, Row& row)
{
    while (at < text.size) {
        bool had_end = false;
        Bytes l = line_at(text, at, had_end);
        line++;
        std::size_t i = 0;
        while (i < l.size && (is_blank(l.data[i]) || l.data[i] == '\r')) {
            i++;
        }
        if (i == l.size || l.data[i] == '#') {
            continue;
        }
        shown = l;
        row = Row{};
        while (i < l.size) {
            std::size_t start = i;
            while (i < l.size && !is_blank(l.data[i]) && l.data[i] != '\r') {
                i++;
            }
            Bytes token{l.data + start, i - start};
            if (row.count == Row::kMost || number_at(token, 0) != token.size) {
                row.readable = false;
                return true;
            }
            Token copy(token);
            row.tokens[row.count] = token;
            row.values[row.count] = copy.as_double();
            row.singles[row.count] = copy.as_float();
            row.count++;
            while (i < l.size && (is_blank(l.data[i]) || l.data[i] == '\r')) {
                i++;
            }
        }
        return true;
    }
    return false;
}

int significant_digits(Bytes token)
{
    Decimal d;
    return decimal_of(token, d) ? d.size : 0;
}

// Whether a token of a float program's trace shows a value that no float
// has: printed with 9 or more significant digits (enough to tell every
// float from its neighbours), it is not what printf gives, at as many
// digits, for the float it reads as. A double printed so almost never is.
bool more_than_a_float(Bytes token)
{
    int digits = significant_digits(token);
    if (digits < 9) {
        return false;
    }
    Token copy(token);
    char shown[64];
    int size = std::snprintf(shown, sizeof shown, "%.*g", digits, static_cast<double>(copy.as_float()));
    return Token({shown, static_cast<std::size_t>(size)}).as_double() != copy.as_double();
}

// The gap from |x| to the next larger value of the program's type.
double unit_at(double x, bool single)
{
    double size = std::fabs(x);
    return single ? static_cast<double>(std::nextafter(static_cast<float>(size), HUGE_VALF)) - size
                  : std::nextafter(size, HUGE_VAL) - size;
}

// What is known at the first departure, for the explanation.
struct Departure {
    double reference;
    double yours;
    std::uint64_t units; // between the two values
    double scale;        // the largest magnitude of the column so far
    bool counts;         // the column has held only whole numbers so far
    bool double_digits;  // a value of the student's that no float has, so far
};

// What a first departure of this size usually means, in a sentence a
// student can act on.
void explain(const TraceLayout& layout, const Departure& d, Text& report)
{
    const char* type = layout.single ? "float" : "double";
    if (d.units == UINT64_MAX) {
        report.printf("  One of the two is not a number (nan) and the other is.\n");
    } else {
        report.printf("  distance: %llu unit%s in the last place of a %s", static_cast<unsigned long long>(d.units),
                      d.units == 1 ? "" : "s", type);
    }
    // Near zero, after a cancellation, a rounding difference of the values
    // the column holds elsewhere is worth many units of the value itself:
    // the distance that tells the causes apart is at the column's scale.
    double scaled = std::fabs(d.reference - d.yours) / unit_at(d.scale, layout.single);
    bool few = d.units <= kFewUnits || scaled <= static_cast<double>(kFewUnits);
    if (d.units != UINT64_MAX) {
        if (d.units > kFewUnits && few) {
            report.printf(" (%.2g at the scale of this column's values, %.17g)", scaled, d.scale);
        }
        report.append("\n");
    }
    double relative = std::fabs(d.reference - d.yours) / std::fmax(std::fabs(d.reference), std::fabs(d.yours));
    bool your_float = static_cast<double>(static_cast<float>(d.yours)) == d.yours;
    bool reference_float = static_cast<double>(static_cast<float>(d.reference)) == d.reference;
    report.append("  What it usually means: ");
    if (layout.single && d.double_digits) {
        report.append("your trace shows values that no float has, so it was computed in double where float is "
                      "declared (a variable, or a constant such as 3.0 without its f).\n");
    } else if (d.counts && !few) {
        report.append("a count or a mark that differs: another iteration count, schedule or stopping test.\n");
    } else if (few) {
        report.append("the same operations in another order or grouping (a sum added from the other end, "
                      "(a*b)*c for a*(b*c), x*(1/y) for x/y), or a fused multiply-add (a*b + c rounded once: "
                      "build with -ffp-contract=off).\n");
    } else if (!layout.single && ((your_float && !reference_float) || (relative > 1e-10 && relative < 1e-5))) {
        report.append("about the width of single precision in a double program: a float where double is declared "
                      "(a variable, a constant such as 0.1f, or a function such as sqrtf).\n");
    } else {
        report.append("a different formula, start vector, schedule or stopping test (or a slip in the step that "
                      "computes this value).\n");
    }
}

} // namespace

int compare_trace(const char* program, const TraceLayout& layout, Bytes reference, Bytes yours, Text& report)
{
    if (std::memchr(yours.data, '\r', yours.size) != nullptr) {
        report.append("Your trace has CR LF line ends, as a program on Windows writes them; they were read as "
                      "line ends.\n");
    }
    std::size_t r = 0;
    std::size_t y = 0;
    int reference_line = 0;
    int your_line = 0;
    int reference_rows = 0;
    int your_rows = 0;
    double scale[Row::kMost] = {};
    bool counts[Row::kMost];
    std::fill(counts, counts + Row::kMost, true);
    bool double_digits = false;
    int digits_row = 0; // where the first value that no float has is
    int digits_column = 0;
    double previous_step = 0.0;
    Row a;
    Row b;
    Bytes shown{nullptr, 0};
    for (;;) {
        bool more_a = next_row(reference, r, reference_line, shown, a);
        bool more_b = next_row(yours, y, your_line, shown, b);
        // Where the program leaves rows out of its trace (the middle panels
        // of a long sum), the student's rows in the gap are passed over.
        while (more_a && more_b && b.readable && reference_rows > 0 &&
               a.values[0] > previous_step + 1.0 && b.values[0] < a.values[0] && b.values[0] > previous_step) {
            more_b = next_row(yours, y, your_line, shown, b);
        }
        reference_rows += more_a ? 1 : 0;
        your_rows += more_b ? 1 : 0;
        if (more_b && (!b.readable || b.count != layout.count)) {
            report.printf("Line %d of your trace is not a row of %d numbers (", your_line, layout.count);
            for (int c = 0; c < layout.count; c++) {
                report.printf("%s%s", c > 0 ? ", " : "", layout.names[c]);
            }
            report.append(") as --trace prints them:\n  ");
            append_quoted(report, shown, 0);
            report.append("\n");
            return kDifferent;
        }
        if (!more_a || !more_b) {
            break;
        }
        previous_step = a.values[0];
        for (int c = 0; c < layout.count; c++) {
            scale[c] = std::fmax(scale[c], std::fabs(a.values[c]));
            counts[c] = counts[c] && a.values[c] == std::floor(a.values[c]);
            if (!double_digits && layout.single && more_than_a_float(b.tokens[c])) {
                double_digits = true;
                digits_row = reference_rows;
                digits_column = c;
            }
        }
        for (int c = 0; c < layout.count; c++) {
            std::uint64_t units = layout.single ? units_apart(a.singles[c], b.singles[c])
                                                : units_apart(a.values[c], b.values[c]);
            if (units == 0) {
                continue;
            }
            report.printf("Your trace departs from %s's in row %d (%s %.*s), column \"%s\"; the rows before it "
                          "agree to the last bit.\n",
                          program, reference_rows, layout.names[0], static_cast<int>(a.tokens[0].size),
                          a.tokens[0].data, layout.names[c]);
            const char* format = layout.single ? "  %-*s %.9g\n" : "  %-*s %.17g\n";
            int width = static_cast<int>(std::strlen(program)) > 5 ? static_cast<int>(std::strlen(program)) : 5;
            double mine = layout.single ? static_cast<double>(a.singles[c]) : a.values[c];
            double theirs = layout.single ? static_cast<double>(b.singles[c]) : b.values[c];
            report.printf(format, width, program, mine);
            report.printf(format, width, "yours", theirs);
            explain(layout, {mine, theirs, units, scale[c], counts[c], double_digits}, report);
            return kDifferent;
        }
    }
    Row rest;
    while (next_row(reference, r, reference_line, shown, rest)) {
        reference_rows++;
    }
    while (next_row(yours, y, your_line, shown, rest)) {
        your_rows++;
    }
    if (your_rows == 0 && reference_rows > 0) {
        report.printf("Your trace has no rows: no line of numbers outside the lines that start with '#'. "
                      "Give what your program wrote in the columns of %s --trace.\n", program);
        return kDifferent;
    }
    if (your_rows != reference_rows) {
        report.printf("Your trace has %d row%s and %s's has %d; every row both have agrees to the last bit.\n"
                      "  What it usually means: another number of iterations, from another iteration count or "
                      "stopping test (a loop that runs once more or once less, < for <=).\n",
                      your_rows, your_rows == 1 ? "" : "s", program, reference_rows);
        return kDifferent;
    }
    if (double_digits) {
        report.printf("Every value of your trace rounds to %s's float, row for row, but not every value is a float: "
                      "row %d, column \"%s\" has digits that no float has.\n"
                      "  What it usually means: your program computes in double where float is declared (a "
                      "variable, or a constant such as 3.0 without its f), and prints the double.\n",
                      program, digits_row, layout.names[digits_column]);
        return kDifferent;
    }
    report.printf("Identical: every value of your trace's %d row%s is %s's, to the last bit.\n", your_rows,
                  your_rows == 1 ? "" : "s", program);
    return kIdentical;
}

} // namespace numex
