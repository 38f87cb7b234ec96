// compare_trace: a student's trace held against the program's.
//
// A trace is compared a row at a time and a value at a time, in the type
// the program computes in, and the first value that differs is the finding:
// the rows before it agree to the last bit, so what made the two runs part
// happened in that step. Besides its rows, a trace may name values in its
// '#' lines ("# sum S1 + S2 = 6.2831853071795862"); each that the student's
// trace names too is compared where the program's trace has it.
//
// What a departure usually means follows its size. The program gives, for
// each value of its trace, the bound within which the same step, rounded in
// another order or grouping or fused, may move it (bound.h: one rounding of
// the largest value each operation works on, carried through the step); a
// departure within a few times that bound, or within a few units in the
// last place, is such a rounding difference, however many units of a small
// result it is after a cancellation. Beyond it:
//   - a value that is the program's rounded to float, or within a few float
//     roundings of it, in a double program: a float somewhere; values that
//     no float has, in a float program: a double somewhere;
//   - the opposite sign at the same size: a sign slip;
//   - anything else: another formula, start, schedule or stopping test.
// The row's number and the mark of the printed row are told apart as such,
// and a trace printed with fewer digits than its type needs is compared at
// the digits it shows, and said to be so.
#include "compare.h"

#include "compare_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace numex {

namespace {

// A difference of at most this many ulps is a rounding difference whatever
// the bound says.
constexpr std::uint64_t kFewUnits = 16;
// ... and so is one within this many times the value's rounding bound.
constexpr double kBoundSlack = 4.0;
// The unit roundoff of each type, in which the program's bounds are given.
constexpr double kDoubleRoundoff = 0x1p-53;
constexpr double kFloatRoundoff = 0x1p-24;
// The values a row or a comment line may hold.
constexpr int kMost = 16;
// A refused row is quoted whole up to this many bytes.
constexpr std::size_t kQuoteWidth = 1000;
// Named values of the student's trace that are looked up.
constexpr int kNamedMost = 64;
// A trace whose values show at most this many significant digits has short
// values rather than a short format (%g prints 6 digits).
constexpr int kShortestFormat = 6;
// Ranges of row numbers listed when the program's trace leaves rows out.
constexpr int kRangesShown = 4;

// One value of a trace as printed: its token, its value as a double and as
// a float, its rounding bound (the program's trace only; negative when not
// known) and, in a comment line, its name.
struct Value {
    Bytes token{"", 0};
    double value = 0.0;
    float single = 0.0f;
    double bound = -1.0;
    Bytes label{"", 0};
};

Value value_of(Bytes token, Bytes label = {"", 0})
{
    Value v;
    v.token = token;
    v.value = double_of(token);
    v.single = float_of(token);
    v.label = label;
    return v;
}

// A line of a trace that carries values: a row of the table, or a comment
// line that names values.
struct Item {
    bool row = true;
    int line = 0; // its line in the file, from 1
    Bytes text{"", 0};
    Value values[kMost];
    int count = 0;
    bool readable = true; // a row: every token a number, at most kMost of them
};

bool starts_with(Bytes line, const char* prefix)
{
    std::size_t size = std::strlen(prefix);
    return line.size >= size && std::memcmp(line.data, prefix, size) == 0;
}

Bytes trimmed(Bytes text)
{
    while (text.size > 0 && (is_blank(text.data[0]) || text.data[0] == '\r')) {
        text.data++;
        text.size--;
    }
    while (text.size > 0 && (is_blank(text.data[text.size - 1]) || text.data[text.size - 1] == '\r')) {
        text.size--;
    }
    return text;
}

// The next white-space-separated token of `line` from `at` (empty at the
// line's end); `at` moves past it and the blanks after it.
Bytes next_token(Bytes line, std::size_t& at)
{
    std::size_t start = at;
    while (at < line.size && !is_blank(line.data[at])) {
        at++;
    }
    Bytes token{line.data + start, at - start};
    while (at < line.size && is_blank(line.data[at])) {
        at++;
    }
    return token;
}

// Two names the same but for the spacing: "sum S1 + S2" and "sum  S1 + S2"
// (both trimmed: a word starts where each starts).
bool same_label(Bytes a, Bytes b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size && j < b.size) {
        if (!same(next_token(a, i), next_token(b, j))) {
            return false;
        }
    }
    return i == a.size && j == b.size;
}

// Where, from `at`, the bytes of `line` that are (or, with `in` false, are
// not) among `set` end.
std::size_t skip(Bytes line, std::size_t at, const char* set, bool in)
{
    while (at < line.size && (std::strchr(set, line.data[at]) != nullptr) == in) {
        at++;
    }
    return at;
}

// The values a comment line names, "label = number" pieces separated by
// commas or semicolons: "# m = 4, panels = 4, half-width 1/m = 0.25" names
// three. A piece whose value is not one number names nothing.
int named_values(Bytes line, Value* values)
{
    int count = 0;
    std::size_t at = 1; // after the '#'
    for (std::size_t sign = skip(line, at, "=", false); sign < line.size && count < kMost;
         sign = skip(line, at, "=", false)) {
        Bytes label = trimmed({line.data + at, sign - at});
        // The value: up to a blank, a comma or a semicolon.
        std::size_t start = skip(line, sign + 1, " \t", true);
        std::size_t end = skip(line, start, " \t,;", false);
        Bytes token{line.data + start, end - start};
        if (label.size > 0 && is_number(token)) {
            values[count++] = value_of(token, label);
        }
        at = skip(line, end, " \t,;", true);
    }
    return count;
}

// Reads a trace's rows and lines of named values, in order; blank lines
// and other comment lines are passed over. A line "#~ E1 E2 ..." after an
// item gives its values' rounding bounds (the program's own trace, in a
// checked run).
class TraceReader {
public:
    explicit TraceReader(Bytes text) : text_(text) {}

    bool next(Item& item)
    {
        while (at_ < text_.size) {
            bool had_end = false;
            Bytes raw = line_at(text_, at_, had_end);
            line_++;
            Bytes line = trimmed(raw);
            if (line.size == 0 || starts_with(line, "#~")) {
                continue;
            }
            item = Item();
            item.line = line_;
            item.text = raw;
            if (line.data[0] == '#') {
                item.row = false;
                item.count = named_values(line, item.values);
                if (item.count == 0) {
                    continue;
                }
            } else {
                read_row(line, item);
            }
            read_bounds(item);
            return true;
        }
        return false;
    }

private:
    static void read_row(Bytes line, Item& item)
    {
        std::size_t at = 0;
        while (at < line.size) {
            Bytes token = next_token(line, at);
            if (item.count == kMost || !is_number(token)) {
                item.readable = false;
                return;
            }
            item.values[item.count++] = value_of(token);
        }
    }

    // A line "#~ E1 E2 ..." right after the item gives its values' bounds;
    // a bound not given or not finite is not known.
    void read_bounds(Item& item)
    {
        std::size_t at = at_;
        bool had_end = false;
        Bytes line = at < text_.size ? trimmed(line_at(text_, at, had_end)) : Bytes{"", 0};
        if (!starts_with(line, "#~")) {
            return;
        }
        at_ = at;
        line_++;
        std::size_t i = skip(line, 2, " \t", true);
        for (int k = 0; k < item.count; k++) {
            double bound = double_of(next_token(line, i));
            item.values[k].bound = std::isfinite(bound) ? bound : -1.0;
        }
    }

    Bytes text_;
    std::size_t at_ = 0;
    int line_ = 0;
};

// Whether a row's refused line reads as a row of `count` numbers once its
// commas (and a list's brackets) are read as spaces.
bool numbers_with_commas(Bytes line, int count)
{
    if (std::memchr(line.data, ',', line.size) == nullptr) {
        return false;
    }
    Text spaced;
    for (std::size_t i = 0; i < line.size; i++) {
        spaced.append(std::strchr(",[]()", line.data[i]) != nullptr ? " " : &line.data[i], 1);
    }
    Item row;
    TraceReader reader({spaced.data(), spaced.size()});
    return reader.next(row) && row.readable && row.count == count;
}

// Whether a token of a float program's trace shows a value that no float
// has: printed with 9 or more significant digits (enough to tell every
// float from its neighbours), it is not what printf gives, at as many
// digits, for the float it reads as. A double printed so almost never is.
bool more_than_a_float(const Value& v)
{
    int digits = significant_digits(v.token);
    if (digits < 9) {
        return false;
    }
    char shown[64];
    int size = std::snprintf(shown, sizeof shown, "%.*g", digits, static_cast<double>(v.single));
    return double_of({shown, static_cast<std::size_t>(size)}) != v.value;
}

// The gap from |x| to the next larger value of the type.
double unit_at(double x, bool single)
{
    double size = std::fabs(x);
    return single ? static_cast<double>(std::nextafter(static_cast<float>(size), HUGE_VALF)) - size
                  : std::nextafter(size, HUGE_VAL) - size;
}

// Whether `yours` is `reference` printed with `digits` significant digits:
// within half a unit of the last of them. (Not of the token's own last
// digit: %g drops trailing zeros, so 0.25 may stand for 0.250000000000000.)
// A printed 0 is only ever the rounding of 0.
bool same_to_digits(const Value& reference, const Value& yours, int digits)
{
    if (yours.value == 0.0 || !std::isfinite(yours.value)) {
        return reference.value == yours.value;
    }
    double leading = std::floor(std::log10(std::fabs(yours.value)));
    double half = 0.5 * std::pow(10.0, leading - digits + 1);
    return std::fabs(reference.value - yours.value) <= half * (1.0 + 1e-9);
}

// Whether two values are the same in the program's type: a float trace's
// values are read as floats, so that 1.87938523 and 1.879385233 (the same
// float) are the same.
bool same_in_type(const Value& r, const Value& y, bool single)
{
    return single ? units_apart(r.single, y.single) == 0 : units_apart(r.value, y.value) == 0;
}

// What a column holds: the row's number, the mark of the printed row, or a
// computed value.
enum class Kind { number, mark, value };

// The student's trace as a whole: its named values, and the most
// significant digits any of its values shows.
struct Student {
    Value named[kNamedMost];
    int named_count = 0;
    int most_digits = 0;
    int rows = 0;
};

Student survey(Bytes yours, const TraceLayout& layout)
{
    Student s;
    TraceReader reader(yours);
    Item item;
    while (reader.next(item)) {
        s.rows += item.row ? 1 : 0;
        for (int k = 0; k < item.count; k++) {
            if (!item.row && s.named_count < kNamedMost) {
                s.named[s.named_count++] = item.values[k];
            }
            if (item.row && k != 0 && k != layout.mark) {
                s.most_digits = std::max(s.most_digits, significant_digits(item.values[k].token));
            }
        }
    }
    return s;
}

const Value* named_in(const Student& s, const Value& reference)
{
    for (int k = 0; k < s.named_count; k++) {
        if (same_label(s.named[k].label, reference.label)) {
            return &s.named[k];
        }
    }
    return nullptr;
}

// A number or a label as its trace wrote it. Our traces write only
// printable ASCII; any other byte (from a trace that is not ours) is shown
// as \xNN, so that nothing reaches the terminal as a control character.
void append_token(Text& report, Bytes token)
{
    for (std::size_t i = 0; i < token.size; i++) {
        unsigned char c = static_cast<unsigned char>(token.data[i]);
        if (c >= 0x20 && c < 0x7f) {
            report.printf("%c", c);
        } else {
            report.printf("\\x%02X", c);
        }
    }
}

// The two values, one above the other, each as its trace prints it.
void show_values(const char* program, const Value& reference, const Value& yours, Text& report)
{
    int width = std::max(static_cast<int>(std::strlen(program)), 5);
    report.printf("  %-*s ", width, program);
    append_token(report, reference.token);
    report.printf("\n  %-*s ", width, "yours");
    append_token(report, yours.token);
    report.append("\n");
}

const char* const kRounding =
    "the same operations in another order or grouping (a sum added from the other end, (a*b)*c for a*(b*c), "
    "x*(1/y) for x/y), or a fused multiply-add (a*b + c rounded once: build with -ffp-contract=off).\n";

// What a departure of this size usually means, in sentences a student can act on.
void explain(const char* program, const TraceLayout& layout, Kind kind, const Value& r, const Value& y,
             const Value& first_number, bool double_digits, int student_digits, Text& report)
{
    const char* type = layout.single ? "float" : "double";
    if (kind == Kind::number) {
        report.append("  the row's number differs\n  What it usually means: your rows are numbered otherwise than ");
        report.printf("%s's (its first row is numbered ", program);
        append_token(report, first_number.token);
        report.append("), or a row before this one is missing or extra.\n");
        return;
    }
    if (kind == Kind::mark) {
        report.printf("  the mark differs\n  What it usually means: your program prints the result of another row "
                      "than %s's (the one marked 1): another iteration count, or the result taken from another "
                      "step.\n",
                      program);
        return;
    }
    if (layout.single && double_digits) {
        report.printf("  distance: %llu unit%s in the last place of a float\n",
                      static_cast<unsigned long long>(units_apart(r.single, y.single)),
                      plural(static_cast<long long>(units_apart(r.single, y.single))));
        report.append("  What it usually means: your trace shows values that no float has, so it was computed in "
                      "double where float is declared (a variable, or a constant such as 3.0 without its f).\n");
        return;
    }
    if (std::isnan(r.value) != std::isnan(y.value)) {
        report.append("  One of the two is not a number (nan) and the other is.\n  What it usually means: a "
                      "different formula, start vector, schedule or stopping test (or a slip in the step that "
                      "computes this value).\n");
        return;
    }
    double difference = std::fabs(r.value - y.value);
    std::uint64_t units = layout.single ? units_apart(r.single, y.single) : units_apart(r.value, y.value);
    double unit = unit_at(r.value, layout.single);
    double roundoff = layout.single ? kFloatRoundoff : kDoubleRoundoff;
    double allowed = r.bound >= 0.0 ? kBoundSlack * r.bound * roundoff : 0.0;
    bool opposite = (r.value < 0.0 && y.value > 0.0) || (r.value > 0.0 && y.value < 0.0);
    if (units <= kFewUnits || difference <= allowed) {
        report.printf("  distance: %llu unit%s in the last place of a %s", static_cast<unsigned long long>(units),
                      plural(static_cast<long long>(units)), type);
        if (units > kFewUnits) {
            double most = std::floor(allowed / unit);
            report.printf(most < 1e6 ? ", within the rounding of what this step adds and subtracts (up to %.0f units "
                                       "of this value)"
                                     : ", within the rounding of what this step adds and subtracts (up to %.2g units "
                                       "of this value)",
                          most);
        }
        report.printf("\n  What it usually means: %s", kRounding);
        return;
    }
    if (opposite) {
        // Only the sign, when the magnitudes agree (to the digits the student printed).
        Value negated = r;
        negated.value = -r.value;
        bool only_sign = same_to_digits(negated, y, std::max(student_digits, 1));
        report.append(only_sign ? "  only the sign differs\n" : "  the sign differs\n");
        report.append(only_sign ? "  What it usually means: a sign slip: a difference taken the other way round (b - a "
                                  "for a - b), or a minus sign lost or added.\n"
                                : "  What it usually means: a different formula, start vector, schedule or stopping "
                                  "test (or a slip in the step that computes this value).\n");
        return;
    }
    report.printf("  distance: %llu unit%s in the last place of a %s\n", static_cast<unsigned long long>(units),
                  plural(static_cast<long long>(units)), type);
    // A float where double is declared: the program's value rounded to
    // float, or within a few float roundings of what the step works on.
    bool as_float = static_cast<double>(static_cast<float>(r.value)) == y.value ||
                    difference <= std::fmax(kFewUnits * unit_at(r.value, true),
                                            r.bound >= 0.0 ? kBoundSlack * r.bound * kFloatRoundoff : 0.0);
    if (!layout.single && as_float) {
        report.append("  What it usually means: about the width of single precision in a double program: a float "
                      "where double is declared (a variable, a constant such as 0.1f, or a function such as "
                      "sqrtf).\n");
        return;
    }
    report.append("  What it usually means: a different formula, start vector, schedule or stopping test (or a slip "
                  "in the step that computes this value).\n");
}

// The row numbers a comparison went through, as ranges ("0 to 19 and 99980 to 99999").
struct Ranges {
    double first[kRangesShown];
    double last[kRangesShown];
    int count = 0;
    bool more = false;

    void add(double number)
    {
        if (count > 0 && number == last[count - 1] + 1.0) {
            last[count - 1] = number;
        } else if (count < kRangesShown) {
            first[count] = number;
            last[count++] = number;
        } else {
            more = true;
        }
    }
};

void append_ranges(Text& report, const Ranges& ranges)
{
    for (int k = 0; k < ranges.count; k++) {
        report.append(k == 0 ? "" : k + 1 == ranges.count && !ranges.more ? " and " : ", ");
        report.printf(ranges.first[k] == ranges.last[k] ? "%.17g" : "%.17g to %.17g", ranges.first[k], ranges.last[k]);
    }
    if (ranges.more) {
        report.append(" and others");
    }
}

// The report's first note when the trace shows fewer digits than its type
// needs, and a value was told only to those digits.
struct ShortDigits {
    bool found = false;
    int row = 0;
    int column = 0;
    Value reference;
    Value yours;
};

void append_short_digits(const char* program, const TraceLayout& layout, const Student& student,
                         const ShortDigits& shortly, Text& report)
{
    const char* type = layout.single ? "float" : "double";
    report.printf("Your trace prints at most %d significant digits, and a %s needs %d to be told from its "
                  "neighbours, so it was compared to the digits it prints. In row %d, column \"%s\", %s's ",
                  student.most_digits, type, layout.single ? 9 : 17, shortly.row, layout.names[shortly.column],
                  program);
    append_token(report, shortly.reference.token);
    report.append(" is yours, ");
    append_token(report, shortly.yours.token);
    report.printf(", to those digits.\n  What it usually means: your trace carries too few digits for the type: "
                  "print every value with %s (in Python, repr(x) or f\"{x!r}\"; numpy prints 8 digits unless told "
                  "otherwise) to see whether it agrees to the last bit.\n",
                  layout.single ? "%.9g" : "%.17g");
}

} // namespace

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

int compare_trace(const char* program, const TraceLayout& layout, Bytes reference, Bytes yours, Text& report)
{
    if (yours.size == 0) {
        report.printf("Your trace is empty: the file has no bytes. Give what your program wrote in the columns of "
                      "%s --trace (on standard error, or wherever it prints its trace).\n",
                      program);
        return kDifferent;
    }
    if (report_not_text(yours, "trace", report)) {
        return kDifferent;
    }
    for (std::size_t i = 0; i + 1 < yours.size; i++) {
        if (yours.data[i] == '\r' && yours.data[i + 1] == '\n') {
            report.append("Your trace has CR LF line ends, as a program on Windows writes them; they were read as "
                          "line ends.\n");
            break;
        }
    }
    const Student student = survey(yours, layout);
    // Fewer digits than the type needs (%g's 6, numpy's 8, %.15g): values are
    // told apart only beyond them. A trace whose values all show few digits
    // holds short values, not short formats.
    const bool short_digits = student.most_digits >= kShortestFormat && student.most_digits < (layout.single ? 9 : 17);
    ShortDigits shortly;
    TraceReader theirs(reference);
    TraceReader mine(yours);
    Item a;
    Item b;
    int reference_rows = 0;
    int compared = 0;
    int passed_over = 0; // the student's rows in the gaps of the program's trace
    bool gaps = false;
    double previous = 0.0;
    Value first_number;
    Ranges ranges;
    bool double_digits = false;
    int digits_row = 0;
    int digits_column = 0;
    bool more_b = true;
    bool refused = false; // b is a row of the student's that is not a row of numbers
    Bytes names_compared[kNamedMost];
    int named_compared = 0;
    bool named_missing = false;

    // The student's next row (their named values were read by the survey).
    auto next_row = [&mine](Item& row) {
        while (mine.next(row)) {
            if (row.row) {
                return true;
            }
        }
        return false;
    };
    auto departs = [&](const Value& r, const Value& y, Kind kind) {
        if (kind != Kind::value) {
            return units_apart(r.value, y.value) != 0; // a row's number or mark: 1 and 1.0 are one number
        }
        if (same_in_type(r, y, layout.single)) {
            return false;
        }
        return !(short_digits && same_to_digits(r, y, student.most_digits));
    };
    auto note_short = [&](const Value& r, const Value& y, int row, int column) {
        if (!same_in_type(r, y, layout.single) && !shortly.found) {
            shortly = {true, row, column, r, y};
        }
    };
    auto departure = [&]() {
        if (shortly.found) {
            append_short_digits(program, layout, student, shortly, report);
            report.append("At the digits it prints, your trace ");
        } else {
            report.append("Your trace ");
        }
    };

    while (theirs.next(a)) {
        if (!a.row) {
            for (int k = 0; k < a.count; k++) {
                const Value* y = named_in(student, a.values[k]);
                if (y == nullptr) {
                    named_missing = true;
                    continue;
                }
                if (departs(a.values[k], *y, Kind::value)) {
                    departure();
                    report.printf("departs from %s's at \"", program);
                    append_token(report, a.values[k].label);
                    report.printf("\", a value of its '#' lines; everything before it agrees to the last bit.\n");
                    show_values(program, a.values[k], *y, report);
                    explain(program, layout, Kind::value, a.values[k], *y, first_number, false, student.most_digits, report);
                    return kDifferent;
                }
                note_short(a.values[k], *y, reference_rows, 0);
                if (named_compared < kNamedMost) {
                    names_compared[named_compared++] = a.values[k].label;
                }
            }
            continue;
        }
        reference_rows++;
        if (reference_rows == 1) {
            first_number = a.values[0];
        }
        double number = a.values[0].value; // 0 for a row of the program's that is not read (none is)
        gaps = gaps || (reference_rows > 1 && number > previous + 1.0);
        more_b = more_b && next_row(b);
        // Where the program leaves rows out of its trace (the middle panels
        // of a long sum), the student's rows in the gap are passed over.
        while (more_b && b.readable && reference_rows > 1 && number > previous + 1.0 && b.values[0].value < number &&
               b.values[0].value > previous) {
            passed_over++;
            more_b = next_row(b);
        }
        if (more_b && (!b.readable || b.count != layout.count)) {
            refused = true;
            break;
        }
        if (!more_b) {
            continue; // the program's rows go on; counted below
        }
        compared++;
        previous = number;
        ranges.add(number);
        const int columns = std::min(layout.count, a.count);
        for (int c = 0; c < columns; c++) {
            if (!double_digits && layout.single && more_than_a_float(b.values[c])) {
                double_digits = true;
                digits_row = reference_rows;
                digits_column = c;
            }
        }
        for (int c = 0; c < columns; c++) {
            Kind kind = c == 0 ? Kind::number : c == layout.mark ? Kind::mark : Kind::value;
            if (!departs(a.values[c], b.values[c], kind)) {
                if (kind == Kind::value) {
                    note_short(a.values[c], b.values[c], reference_rows, c);
                }
                continue;
            }
            departure();
            report.printf("departs from %s's in row %d (%s ", program, reference_rows, layout.names[0]);
            append_token(report, a.values[0].token);
            report.printf("), column \"%s\"; the rows before it agree to the last bit.\n", layout.names[c]);
            show_values(program, a.values[c], b.values[c], report);
            explain(program, layout, kind, a.values[c], b.values[c], first_number, double_digits, student.most_digits,
                    report);
            return kDifferent;
        }
    }
    // A row of the student's that is not a row of numbers, where a row was compared or after the program's last.
    while (!refused && more_b) {
        more_b = next_row(b);
        refused = more_b && (!b.readable || b.count != layout.count);
    }
    if (refused) {
        report.printf("Line %d of your trace is not a row of %d numbers (", b.line, layout.count);
        for (int c = 0; c < layout.count; c++) {
            report.printf("%s%s", c > 0 ? ", " : "", layout.names[c]);
        }
        report.append(") as --trace prints them");
        if (numbers_with_commas(trimmed(b.text), layout.count)) {
            report.append(": its values are separated by commas (or written as a list); separate them by spaces "
                          "(in Python, print(*values) or \" \".join(...))");
        } else if (b.readable) {
            report.printf(": it has %d number%s", b.count, plural(b.count));
        }
        report.append(":\n  ");
        append_quoted(report, b.text, 0, kQuoteWidth);
        report.append("\n");
        return kDifferent;
    }
    if (student.rows == 0 && reference_rows > 0) {
        report.printf("Your trace has no rows: no line of numbers outside the lines that start with '#'. "
                      "Give what your program wrote in the columns of %s --trace.\n", program);
        return kDifferent;
    }
    int your_rows = student.rows - passed_over;
    if (compared != reference_rows || your_rows != reference_rows) {
        if (shortly.found) {
            append_short_digits(program, layout, student, shortly, report);
        }
        report.printf("Your trace has %d row%s and %s's has %d; every row both have agrees to the last bit.\n"
                      "  What it usually means: another number of iterations, from another iteration count or "
                      "stopping test (a loop that runs once more or once less, < for <=).\n",
                      student.rows, plural(student.rows), program, reference_rows);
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
    if (shortly.found) {
        append_short_digits(program, layout, student, shortly, report);
        report.printf("At the digits it prints, every value of your trace's %d row%s agrees with %s's.\n",
                      student.rows, plural(student.rows), program);
        return kDifferent;
    }
    if (gaps) {
        report.printf("Identical: %s's trace shows %d of its rows (%s ", program, reference_rows, layout.names[0]);
        append_ranges(report, ranges);
        report.printf("), and every value of yours in them is %s's, to the last bit; your trace has %d row%s.\n",
                      program, student.rows, plural(student.rows));
    } else {
        report.printf("Identical: every value of your trace's %d row%s is %s's, to the last bit.\n", your_rows,
                      plural(your_rows), program);
    }
    if (named_compared > 0) {
        report.printf("  The values of your '#' lines named as in %s's trace agree too: ", program);
        for (int k = 0; k < named_compared; k++) {
            report.append(k == 0 ? "" : ", ");
            append_token(report, names_compared[k]);
        }
        report.append(".\n");
    } else if (named_missing) {
        report.printf("  The values that %s's '#' lines name (its sums) were not compared: your trace names none "
                      "of them.\n",
                      program);
    }
    return kIdentical;
}

} // namespace numex
