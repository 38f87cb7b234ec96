// Students' programs with the slips students make, each held against the
// program it imitates with --compare and --compare-trace: the report must
// name the step and column where the run parts and the right kind of cause.
// The correct student's program must be reported identical.
#include "run_program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using numex_test::run_program;

struct Case {
    const char* student; // NAME_SLIP, built in STUDENTS_DIR, or a Python student with its options
    const char* program; // the reference
    const char* input;
    int status; // of the checked run
    // Lines that the report must hold, in this order.
    std::vector<const char*> report;
};

// 2 +- i and 2: the estimate is still moving after 20 iterations.
const char kSlow[] = "3\n2 -1 0\n1 2 0\n0 1 2\n";
const char kFourByFour[] = "4\n1 -3 0.5 0\n3 1 0 0.25\n0.5 0 0.3 0.1\n0 0.2 0.1 -0.4\n";

const Case kCases[] = {
    // The secant method, in float.
    {"secant_0", "rootstep", "1 2 0.001", 0,
     {"Identical: your output is rootstep's, byte for byte (3 lines).",
      "Identical: every value of your trace's 6 rows is rootstep's, to the last bit."}},
    {"secant_1", "rootstep", "1 2 0.001", 1, {"(step 3), column \"f(iterate)\"", "computed in double where float"}},
    {"secant_2", "rootstep", "1 2 0.001", 1, {"(step 4), column \"f(iterate)\"", "same operations in another order"}},
    {"secant_3", "rootstep", "1 2 0.001", 1, {"(step 4), column \"f(iterate)\"", "fused multiply-add"}},
    {"secant_4", "rootstep", "1 2 0.001", 1, {"column \"", "same operations in another order"}},
    {"secant_5", "rootstep", "1 2 0.001", 1,
     {"the steps used are 6", "Your trace has 7 rows and rootstep's has 6", "another number of iterations"}},
    {"secant_6", "rootstep", "1 2 0.001", 1, {"(step 1), column \"correction\"", "only the sign differs", "a sign slip"}},
    // Horner's rule near a root: the terms (about 1) cancel to about 1e-7,
    // so the departure is millions of units of the result but a rounding of the terms.
    {"secant_2", "rootstep", "-0.36 -0.41 1e-7", 1,
     {"(step 4), column \"f(iterate)\"", "within the rounding of what this step adds", "same operations in another order"}},
    // The power iteration, in double.
    {"power_0", "eigpair", kFourByFour, 0, {"Identical: your output is eigpair's", "Identical: every value"}},
    {"power_1", "eigpair", kFourByFour, 1, {"(it 1), column \"scale\"", "same operations in another order"}},
    {"power_2", "eigpair", kFourByFour, 1, {"(it 0), column \"p\"", "same operations in another order"}},
    {"power_3", "eigpair", kFourByFour, 1, {"(it 0), column \"p\"", "fused multiply-add"}},
    {"power_4", "eigpair", kFourByFour, 1, {"(it 0), column \"scale\"", "a different formula, start vector"}},
    {"power_5", "eigpair", kSlow, 1, {"Line 5:", "1.993926 (eigpair) and 1.980179 (yours): 2 significant digits agree", "Identical: every value"}},
    {"power_6", "eigpair", kFourByFour, 1, {"(it 19), column \"printed\"", "another iteration count"}},
    {"power_7", "eigpair", kFourByFour, 1, {"(it 0), column \"p\"", "single precision in a double program"}},
    {"power_8", "eigpair", kFourByFour, 1, {"(it 0), column \"scale\"", "a different formula"}},
    // A fused multiply-add in the dot products, where the products cancel.
    {"power_3", "eigpair", kSlow, 1, {"(it 6), column \"p\"", "within the rounding", "fused multiply-add"}},
    // Another start vector whose first scale, 2, happens to be a float.
    {"power_4", "eigpair", "2\n-2 -1\n1 -2\n", 1, {"(it 0), column \"scale\"", "a different formula, start vector"}},
    // The Gauss sum, in double.
    {"gauss_0", "quadpanel", "7 -1 1", 0, {"Identical: your output", "Identical: every value"}},
    {"gauss_1", "quadpanel", "7 -1 1", 1, {"(panel 2), column \"centre\"", "same operations in another order"}},
    {"gauss_2", "quadpanel", "7 -1 1", 1, {"column \"node centre", "single precision in a double program"}},
    {"gauss_3", "quadpanel", "7 -1 1", 1, {"(panel 2), column \"node centre+d\"", "same operations"}},
    {"gauss_4", "quadpanel", "4 0 1", 1,
     {"5.746254 (quadpanel) and 3.141593 (yours): 0 significant digits agree", "(panel 0), column \"centre\"",
      "a different formula"}},
    // Students who write Python: every value a double, the trace printed with repr.
    {"power.py", "eigpair", kFourByFour, 0, {"Identical: your output is eigpair's", "Identical: every value"}},
    {"power.py --digits 15", "eigpair", kFourByFour, 1,
     {"Identical: your output", "prints at most 15 significant digits", "At the digits it prints, every value"}},
    {"power.py --digits 8", "eigpair", kFourByFour, 1, {"prints at most 8 significant digits", "every value"}},
    {"power.py --commas", "eigpair", kFourByFour, 1, {"Line 2 of your trace", "separated by commas"}},
    {"gauss.py", "quadpanel", "100 -1 1", 0,
     {"Identical: your output", "shows 40 of its rows (panel 0 to 19 and 80 to 99)", "your trace has 100 rows",
      "agree too: S1, S2, sum S1 + S2"}},
    {"gauss.py --reversed", "quadpanel", "100 0 2", 1, {"at \"S1\", a value of its '#' lines", "another order"}},
};

std::string program_path(const std::string& name)
{
    if (name == "rootstep") {
        return ROOTSTEP_PROGRAM;
    }
    return name == "eigpair" ? EIGPAIR_PROGRAM : QUADPANEL_PROGRAM;
}

std::string write_temporary(const std::string& text)
{
    char path[] = "/tmp/numex-student-XXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    return path;
}

// A student's program: a built C++ one (NAME_SLIP), or a Python one of
// tests/compare/students with its options ("power.py --digits 15").
std::string student_command(const std::string& student, std::string& options)
{
    std::size_t space = student.find(' ');
    options = space == std::string::npos ? "" : student.substr(space + 1);
    std::string name = student.substr(0, space);
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".py") == 0) {
        return std::string(STUDENT_SOURCES_DIR) + "/" + name;
    }
    return std::string(STUDENTS_DIR) + "/student_" + name;
}

TEST(Students, EachSlipIsNamedAtItsStepWithItsCause)
{
    bool python = std::system("python3 -c '' 2>/dev/null") == 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.student);
        std::string options;
        std::string student = student_command(c.student, options);
        if (!python && student.compare(student.size() - 3, 3, ".py") == 0) {
            continue; // Python's students need python3, as the terminal tests do
        }
        numex_test::ProgramRun output = run_program(student, c.input, options);
        numex_test::ProgramRun trace = run_program(student, c.input, options + " --trace", true);
        std::string output_file = write_temporary(output.out);
        std::string trace_file = write_temporary(trace.err);
        numex_test::ProgramRun checked = run_program(
            program_path(c.program), c.input, "--compare '" + output_file + "' --compare-trace '" + trace_file + "'");
        unlink(output_file.c_str());
        unlink(trace_file.c_str());
        EXPECT_EQ(checked.status, c.status) << checked.out;
        std::size_t at = 0;
        for (const char* line : c.report) {
            std::size_t found = checked.out.find(line, at);
            EXPECT_NE(found, std::string::npos) << "missing: " << line << "\nin:\n" << checked.out;
            at = found == std::string::npos ? at : found;
        }
    }
}

} // namespace
