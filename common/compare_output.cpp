// compare_output: a student's standard output held against the program's.
//
// The two are compared a line at a time. Where two lines differ, each is
// read as text and numbers (a number being what printf's %d, %f, %g or %e
// writes, or nan and inf), so that the report can tell numbers that differ,
// and by how much in the printed digits, from text that differs where every
// number agrees (a prompt's wording, a trailing space, a line end). Byte
// positions are the file's own, before CR LF line ends are read as line ends.
#include "compare.h"

#include "compare_numbers.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace numex {

namespace {

// At most this many differing lines are shown; the rest are counted.
constexpr int kLinesShown = 10;
// At most this many differing numbers are shown for one line.
constexpr int kNumbersShown = 5;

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

// Two printed numbers that stand for the same value (1.5 and 1.50).
bool same_value(Bytes a, Bytes b)
{
    double x = double_of(a);
    double y = double_of(b);
    return x == y || (std::isnan(x) && std::isnan(y));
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
    report.printf("%d significant digit%s agree%s", agree, plural(agree), agree == 1 ? "s" : "");
    double x = double_of(reference);
    double y = double_of(yours);
    if ((x < 0.0 && y > 0.0) || (x > 0.0 && y < 0.0)) {
        report.append(x == -y ? "; only the sign differs" : "; the signs differ");
    }
    // A whole number one apart (a step count) is no rounding difference.
    bool fraction = std::memchr(reference.data, '.', reference.size) != nullptr ||
                    std::memchr(reference.data, 'e', reference.size) != nullptr;
    if (fraction && one_apart_in_last_digit(reference, yours)) {
        report.append("; only the last printed digit differs, by one: a rounding difference");
    }
    report.append("\n");
}

// Compares two lines that differ and appends what differs. Returns whether
// the two have anything in common: text, a number at the same place, or
// numbers where the other's are amid the same text (a line that is one
// number, as quadpanel's output is, against another number).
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
    bool numbers_facing = false;
    int shown = 0;
    while (i < reference.size || j < yours.size) {
        Piece a = i < reference.size ? piece_at(reference, i) : Piece{{reference.data + i, 0}, false};
        Piece b = j < yours.size ? piece_at(yours, j) : Piece{{yours.data + j, 0}, false};
        i += a.bytes.size;
        j += b.bytes.size;
        if (a.number && b.number) {
            bool agree = same_value(a.bytes, b.bytes);
            shared = shared || agree;
            numbers_facing = true;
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
    return shared || (numbers_facing && text_agrees);
}

// The first line of a text, for a report that shows where each begins.
Bytes first_line(Bytes text)
{
    std::size_t at = 0;
    bool had_end = false;
    return line_at(text, at, had_end);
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

int compare_output(const char* program, Bytes reference, Bytes yours, Text& report)
{
    // What is not the program's output byte for byte and not text is said
    // first, at its position in the file as given.
    if (!same(reference, yours) && report_not_text(yours, "output", report)) {
        return kDifferent;
    }
    Text unix_ends;
    if (without_cr_lf(yours, unix_ends)) {
        report.append("Your output has CR LF line ends, as a program on Windows writes them; "
                      "they were read as line ends.\n");
        yours = {unix_ends.data(), unix_ends.size()};
    }
    if (same(reference, yours)) {
        int lines = count_lines(reference);
        report.printf("Identical: your output is %s's, byte for byte (%d line%s).\n", program, lines, plural(lines));
        return kIdentical;
    }
    if (yours.size == 0) {
        int lines = count_lines(reference);
        report.printf("Your output is empty; %s's has %d line%s, the first of them:\n  ", program, lines,
                      plural(lines));
        append_quoted(report, first_line(reference), 0);
        report.append("\n");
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
        report.printf(": %d of %d line%s differ%s", differing, line, plural(line), differing == 1 ? "s" : "");
    }
    report.append(".\n");
    report.append(details.data(), details.size());
    if (differing > kLinesShown) {
        report.printf("... and %d more line%s differ%s.\n", differing - kLinesShown, plural(differing - kLinesShown),
                      differing - kLinesShown == 1 ? "s" : "");
    }
    if (your_lines < reference_lines) {
        report.printf("Your output ends after line %d; %s's goes on for %d more line%s, from:\n  ", your_lines,
                      program, reference_lines - your_lines, plural(reference_lines - your_lines));
        append_quoted(report, line_at(reference, r, r_end), 0);
        report.append("\n");
    } else if (your_lines > reference_lines) {
        report.printf("Your output goes on for %d more line%s after %s's last, from:\n  ", your_lines - reference_lines,
                      plural(your_lines - reference_lines), program);
        append_quoted(report, line_at(yours, y, y_end), 0);
        report.append("\n");
    } else if (r_end != y_end) {
        report.printf(r_end ? "Your output's last line has no line end; %s's has one.\n"
                            : "Your output's last line ends with a line end; %s's has none.\n",
                      program);
    }
    return kDifferent;
}

} // namespace numex
