// The check of a student's run: the report on a standard output and on a
// trace, each case's report given whole, and the measures under it (the
// digits two printed numbers share, units in the last place).
#include "compare.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {

using numex::Bytes;
using numex::Text;

// Builds a numex::Bytes from a string's data pointer and its size rather than from a terminator,
// so that inputs with embedded zero bytes arrive whole.
Bytes bytes(const std::string& s)
{
    // Passing size() is what lets std::string("input\0x", 7) reach compare_output as seven bytes,
    // with the NUL at byte 6. The same holds for the six-byte UTF-16 input and the four-byte
    // big-endian one; a strlen would stop at the first zero and hide the very byte those cases
    // test.
    return {s.data(), s.size()};
}

// One row of the compare_output table: the program name printed in the report's labels, both
// outputs, the return value expected and the report expected, word for word or by its tail only.
struct OutputCase {
    // Given to SCOPED_TRACE, so a failing expectation names the case it came from.
    const char* name;
    // Appears in the report as the label of the reference line ("rootstep", "qp"), and its length
    // sets the label column. The column is as wide as the longer of the name and "yours". For "qp"
    // it is 5 wide, so text starts after 2 + 5 + 1 + 1 = 9 characters, and a difference at offset
    // 0 puts the caret after 9 spaces. For "quadpanel" the width is 9, and a difference at offset
    // 3 puts the caret after 16 spaces.
    const char* program;
    // The program's output, taken as the truth. It is a std::string so that a case can hold bytes
    // a C string could not.
    std::string reference;
    // The student's output as given. Cases put CR LF ends, NUL, DEL and 0x1A bytes, UTF-16
    // byte-order marks, UTF-8 letters and a missing final line end here.
    std::string yours;
    // The value compare_output must return. In this table it is 0 only where the outputs agree
    // byte for byte once CR LF is read as a line end, and 1 in every other case.
    int verdict;
    // The whole report expected, or nullptr when only its last line is checked, as for "eleven
    // lines differ".
    const char* report;
};

// Generated once from the reports and then read line by line: each one says
// what a student should learn from the case.
const OutputCase kOutputs[] = {
    {"identical", "rootstep", "input x0 x1 epsi\n"
     "the solution is 1.879385 \n"
     "the steps used are 6 \n"
     "",
     "input x0 x1 epsi\n"
     "the solution is 1.879385 \n"
     "the steps used are 6 \n"
     "",
     0,
     "Identical: your output is rootstep's, byte for byte (3 lines).\n"
     ""},
    {"CR LF line ends", "rootstep", "input x0 x1 epsi\n"
     "the solution is 1.879385 \n"
     "the steps used are 6 \n"
     "",
     "input x0 x1 epsi\r\n"
     "the solution is 1.879385 \r\n"
     "the steps used are 6 \r\n"
     "",
     0,
     "Your output has CR LF line ends, as a program on Windows writes them; they were read as line ends.\n"
     "Identical: your output is rootstep's, byte for byte (3 lines).\n"
     ""},
    {"last digit", "rootstep", "input x0 x1 epsi\n"
     "the solution is 1.879385 \n"
     "the steps used are 6 \n"
     "",
     "input x0 x1 epsi\n"
     "the solution is 1.879386 \n"
     "the steps used are 6 \n"
     "",
     1,
     "Your output differs from rootstep's: 1 of 3 lines differs.\n"
     "Line 2:\n"
     "  rootstep \"the solution is 1.879385 \"\n"
     "  yours    \"the solution is 1.879386 \"\n"
     "                                   ^ first difference\n"
     "  1.879385 (rootstep) and 1.879386 (yours): 6 significant digits agree; only the last printed digit differs, by one: a rounding difference\n"
     ""},
    {"extra space", "rootstep", "input x0 x1 epsi\n"
     "the solution is 1.879385 \n"
     "the steps used are 6 \n"
     "",
     "input x0 x1 epsi \n"
     "the solution is 1.879385 \n"
     "the steps used are 6 \n"
     "",
     1,
     "Your output differs from rootstep's: 1 of 3 lines differs.\n"
     "Line 1:\n"
     "  rootstep \"input x0 x1 epsi\"\n"
     "  yours    \"input x0 x1 epsi \"\n"
     "                            ^ first difference\n"
     "  Every number agrees; the text differs: yours has a space or tab at the end of the line that is not there.\n"
     ""},
    {"missing space", "rootstep", "input x0 x1 epsi\n"
     "the solution is 1.879385 \n"
     "the steps used are 6 \n"
     "",
     "input x0 x1 epsi\n"
     "the solution is 1.879385\n"
     "the steps used are 6 \n"
     "",
     1,
     "Your output differs from rootstep's: 1 of 3 lines differs.\n"
     "Line 2:\n"
     "  rootstep \"the solution is 1.879385 \"\n"
     "  yours    \"the solution is 1.879385\"\n"
     "                                    ^ first difference\n"
     "  Every number agrees; the text differs: a space or tab at the end of the line is missing in yours.\n"
     ""},
    {"spacing", "rootstep", "input x0 x1 epsi\n"
     "the solution is 1.879385 \n"
     "the steps used are 6 \n"
     "",
     "input x0  x1 epsi\n"
     "the solution is  1.879385 \n"
     "the steps used are 6 \n"
     "",
     1,
     "Your output differs from rootstep's: 2 of 3 lines differ.\n"
     "Line 1:\n"
     "  rootstep \"input x0 x1 epsi\"\n"
     "  yours    \"input x0  x1 epsi\"\n"
     "                     ^ first difference\n"
     "  Every number agrees; the text differs: the spacing between words differs.\n"
     "Line 2:\n"
     "  rootstep \"the solution is 1.879385 \"\n"
     "  yours    \"the solution is  1.879385 \"\n"
     "                            ^ first difference\n"
     "  Every number agrees; the text differs: the spacing between words differs.\n"
     ""},
    {"letter case", "rootstep", "input x0 x1 epsi\n"
     "the solution is 1.879385 \n"
     "the steps used are 6 \n"
     "",
     "Input X0 X1 EPSI\n"
     "the solution is 1.879385 \n"
     "the steps used are 6 \n"
     "",
     1,
     "Your output differs from rootstep's: 1 of 3 lines differs.\n"
     "Line 1:\n"
     "  rootstep \"input x0 x1 epsi\"\n"
     "  yours    \"Input X0 X1 EPSI\"\n"
     "            ^ first difference\n"
     "  Every number agrees; the text differs: only capital and small letters differ.\n"
     ""},
    {"wording", "rootstep", "input x0 x1 epsi\n"
     "the solution is 1.879385 \n"
     "the steps used are 6 \n"
     "",
     "Enter x0 x1 epsi:\n"
     "the root is 1.879385\n"
     "steps: 6\n"
     "",
     1,
     "Your output differs from rootstep's: 3 of 3 lines differ.\n"
     "Line 1:\n"
     "  rootstep \"input x0 x1 epsi\"\n"
     "  yours    \"Enter x0 x1 epsi:\"\n"
     "            ^ first difference\n"
     "  Every number agrees; the text differs: the words differ (a prompt's or a message's wording).\n"
     "Line 2:\n"
     "  rootstep \"the solution is 1.879385 \"\n"
     "  yours    \"the root is 1.879385\"\n"
     "                ^ first difference\n"
     "  Every number agrees; the text differs: the words differ (a prompt's or a message's wording).\n"
     "Line 3:\n"
     "  rootstep \"the steps used are 6 \"\n"
     "  yours    \"steps: 6\"\n"
     "            ^ first difference\n"
     "  Every number agrees; the text differs: the words differ (a prompt's or a message's wording).\n"
     ""},
    {"a number where text was", "rootstep", "input x0 x1 epsi\n"
     "the solution is 1.879385 \n"
     "the steps used are 6 \n"
     "",
     "input x0 x1 epsi\n"
     "the solution is x = 1.879385 \n"
     "the steps used are 6 \n"
     "",
     1,
     "Your output differs from rootstep's: 1 of 3 lines differs.\n"
     "Line 2:\n"
     "  rootstep \"the solution is 1.879385 \"\n"
     "  yours    \"the solution is x = 1.879385 \"\n"
     "                            ^ first difference\n"
     "  Every number agrees; the text differs: the words differ (a prompt's or a message's wording).\n"
     ""},
    {"numbers and text", "rootstep", "input x0 x1 epsi\n"
     "the solution is 1.879385 \n"
     "the steps used are 6 \n"
     "",
     "input x0 x1 epsi\n"
     "the root is 1.88 \n"
     "the steps used are 6 \n"
     "",
     1,
     "Your output differs from rootstep's: 1 of 3 lines differs.\n"
     "Line 2:\n"
     "  rootstep \"the solution is 1.879385 \"\n"
     "  yours    \"the root is 1.88 \"\n"
     "                ^ first difference\n"
     "  1.879385 (rootstep) and 1.88 (yours): 2 significant digits agree\n"
     "  The text differs too, or the numbers are not where rootstep prints them.\n"
     ""},
    {"same value printed otherwise", "rootstep", "input x0 x1 epsi\n"
     "the solution is 1.879385 \n"
     "the steps used are 6 \n"
     "",
     "input x0 x1 epsi\n"
     "the solution is 1.8793850 \n"
     "the steps used are 6 \n"
     "",
     1,
     "Your output differs from rootstep's: 1 of 3 lines differs.\n"
     "Line 2:\n"
     "  rootstep \"the solution is 1.879385 \"\n"
     "  yours    \"the solution is 1.8793850 \"\n"
     "                                    ^ first difference\n"
     "  1.879385 (rootstep) and 1.8793850 (yours): the same value, printed differently\n"
     ""},
    {"empty", "rootstep", "input x0 x1 epsi\n"
     "the solution is 1.879385 \n"
     "the steps used are 6 \n"
     "",
     "",
     1,
     "Your output is empty; rootstep's has 3 lines, the first of them:\n"
     "  \"input x0 x1 epsi\"\n"
     ""},
    {"a NUL byte", "rootstep", "input x0 x1 epsi\n"
     "the solution is 1.879385 \n"
     "the steps used are 6 \n"
     "",
     std::string("input\0x", 7),
     1,
     "Your output is not text: byte 6 is 0x00, which no program's standard output holds. Give the text your program wrote on its standard output.\n"
     ""},
    {"garbage", "rootstep", "input x0 x1 epsi\n"
     "the solution is 1.879385 \n"
     "the steps used are 6 \n"
     "",
     "<html>\n"
     "<body>Hello</body>\n"
     "",
     1,
     "This does not look like rootstep's output: no line has the text or a number of rootstep's line at the same place. Check that it is your program's standard output, for the same input.\n"
     "  rootstep's first line: \"input x0 x1 epsi\"\n"
     "  your first line:       \"<html>\"\n"
     ""},
    {"truncated", "rootstep", "input x0 x1 epsi\n"
     "the solution is 1.879385 \n"
     "the steps used are 6 \n"
     "",
     "input x0 x1 epsi\n"
     "the solution is 1.879385 \n"
     "",
     1,
     "Your output differs from rootstep's.\n"
     "Your output ends after line 2; rootstep's goes on for 1 more line, from:\n"
     "  \"the steps used are 6 \"\n"
     ""},
    {"a line more", "rootstep", "input x0 x1 epsi\n"
     "the solution is 1.879385 \n"
     "the steps used are 6 \n"
     "",
     "input x0 x1 epsi\n"
     "the solution is 1.879385 \n"
     "the steps used are 6 \n"
     "bye\n"
     "",
     1,
     "Your output differs from rootstep's.\n"
     "Your output goes on for 1 more line after rootstep's last, from:\n"
     "  \"bye\"\n"
     ""},
    {"no final line end", "rootstep", "input x0 x1 epsi\n"
     "the solution is 1.879385 \n"
     "the steps used are 6 \n"
     "",
     "input x0 x1 epsi\n"
     "the solution is 1.879385 \n"
     "the steps used are 6 ",
     1,
     "Your output differs from rootstep's.\n"
     "Your output's last line has no line end; rootstep's has one.\n"
     ""},
    {"an extra final line end", "rootstep", "a 1\n"
     "b 2",
     "a 1\n"
     "b 2\n"
     "",
     1,
     "Your output differs from rootstep's.\n"
     "Your output's last line ends with a line end; rootstep's has none.\n"
     ""},
    {"a float's digits", "eigpair", "Eigenvalue: 2.000000 + i3.000000\n"
     "",
     "Eigenvalue: 2.000000 + i2.999999\n"
     "",
     1,
     "Your output differs from eigpair's: 1 of 1 line differs.\n"
     "Line 1:\n"
     "  eigpair \"Eigenvalue: 2.000000 + i3.000000\"\n"
     "  yours   \"Eigenvalue: 2.000000 + i2.999999\"\n"
     "                                   ^ first difference\n"
     "  3.000000 (eigpair) and 2.999999 (yours): 0 significant digits agree; only the last printed digit differs, by one: a rounding difference\n"
     ""},
    {"many numbers", "eigpair", "1 2 3 4 5 6 7\n"
     "",
     "1.5 2.5 3.5 4.5 5.5 6.5 7.5\n"
     "",
     1,
     "Your output differs from eigpair's: 1 of 1 line differs.\n"
     "Line 1:\n"
     "  eigpair \"1 2 3 4 5 6 7\"\n"
     "  yours   \"1.5 2.5 3.5 4.5 5.5 6.5 7.5\"\n"
     "            ^ first difference\n"
     "  1 (eigpair) and 1.5 (yours): 1 significant digit agrees\n"
     "  2 (eigpair) and 2.5 (yours): 1 significant digit agrees\n"
     "  3 (eigpair) and 3.5 (yours): 1 significant digit agrees\n"
     "  4 (eigpair) and 4.5 (yours): 1 significant digit agrees\n"
     "  5 (eigpair) and 5.5 (yours): 1 significant digit agrees\n"
     ""},
    {"short name, exponents, nan", "qp", "6.283220e+00 nan -inf 1e5\n"
     "",
     "6.283219e+00 -nan inf 1.0e5\n"
     "",
     1,
     "Your output differs from qp's: 1 of 1 line differs.\n"
     "Line 1:\n"
     "  qp    \"6.283220e+00 nan -inf 1e5\"\n"
     "  yours \"6.283219e+00 -nan inf 1.0e5\"\n"
     "               ^ first difference\n"
     "  6.283220e+00 (qp) and 6.283219e+00 (yours): 5 significant digits agree; only the last printed digit differs, by one: a rounding difference\n"
     "  nan (qp) and -nan (yours): the same value, printed differently\n"
     "  -inf (qp) and inf (yours): 0 significant digits agree; only the sign differs\n"
     "  1e5 (qp) and 1.0e5 (yours): the same value, printed differently\n"
     ""},
    {"twelve lines differ", "eigpair", "row 0 1.5\n"
     "row 1 1.5\n"
     "row 2 1.5\n"
     "row 3 1.5\n"
     "row 4 1.5\n"
     "row 5 1.5\n"
     "row 6 1.5\n"
     "row 7 1.5\n"
     "row 8 1.5\n"
     "row 9 1.5\n"
     "row 10 1.5\n"
     "row 11 1.5\n"
     "",
     "row 0 2.5\n"
     "row 1 2.5\n"
     "row 2 2.5\n"
     "row 3 2.5\n"
     "row 4 2.5\n"
     "row 5 2.5\n"
     "row 6 2.5\n"
     "row 7 2.5\n"
     "row 8 2.5\n"
     "row 9 2.5\n"
     "row 10 2.5\n"
     "row 11 2.5\n"
     "",
     1,
     "Your output differs from eigpair's: 12 of 12 lines differ.\n"
     "Line 1:\n"
     "  eigpair \"row 0 1.5\"\n"
     "  yours   \"row 0 2.5\"\n"
     "                 ^ first difference\n"
     "  1.5 (eigpair) and 2.5 (yours): 0 significant digits agree\n"
     "Line 2:\n"
     "  eigpair \"row 1 1.5\"\n"
     "  yours   \"row 1 2.5\"\n"
     "                 ^ first difference\n"
     "  1.5 (eigpair) and 2.5 (yours): 0 significant digits agree\n"
     "Line 3:\n"
     "  eigpair \"row 2 1.5\"\n"
     "  yours   \"row 2 2.5\"\n"
     "                 ^ first difference\n"
     "  1.5 (eigpair) and 2.5 (yours): 0 significant digits agree\n"
     "Line 4:\n"
     "  eigpair \"row 3 1.5\"\n"
     "  yours   \"row 3 2.5\"\n"
     "                 ^ first difference\n"
     "  1.5 (eigpair) and 2.5 (yours): 0 significant digits agree\n"
     "Line 5:\n"
     "  eigpair \"row 4 1.5\"\n"
     "  yours   \"row 4 2.5\"\n"
     "                 ^ first difference\n"
     "  1.5 (eigpair) and 2.5 (yours): 0 significant digits agree\n"
     "Line 6:\n"
     "  eigpair \"row 5 1.5\"\n"
     "  yours   \"row 5 2.5\"\n"
     "                 ^ first difference\n"
     "  1.5 (eigpair) and 2.5 (yours): 0 significant digits agree\n"
     "Line 7:\n"
     "  eigpair \"row 6 1.5\"\n"
     "  yours   \"row 6 2.5\"\n"
     "                 ^ first difference\n"
     "  1.5 (eigpair) and 2.5 (yours): 0 significant digits agree\n"
     "Line 8:\n"
     "  eigpair \"row 7 1.5\"\n"
     "  yours   \"row 7 2.5\"\n"
     "                 ^ first difference\n"
     "  1.5 (eigpair) and 2.5 (yours): 0 significant digits agree\n"
     "Line 9:\n"
     "  eigpair \"row 8 1.5\"\n"
     "  yours   \"row 8 2.5\"\n"
     "                 ^ first difference\n"
     "  1.5 (eigpair) and 2.5 (yours): 0 significant digits agree\n"
     "Line 10:\n"
     "  eigpair \"row 9 1.5\"\n"
     "  yours   \"row 9 2.5\"\n"
     "                 ^ first difference\n"
     "  1.5 (eigpair) and 2.5 (yours): 0 significant digits agree\n"
     "... and 2 more lines differ.\n"
     ""},
    {"a long line", "eigpair", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa 1.25 bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"
     "",
     "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa 1.35 bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"
     "",
     1,
     "Your output differs from eigpair's: 1 of 1 line differs.\n"
     "Line 1:\n"
     "  eigpair \"...aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa 1.25 bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...\"\n"
     "  yours   \"...aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa 1.35 bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...\"\n"
     "                                                      ^ first difference\n"
     "  1.25 (eigpair) and 1.35 (yours): 1 significant digit agrees\n"
     ""},
    {"quotes, tabs and other bytes", "eigpair", "say \"1\"\\\t\n"
     "",
     "say \"2\"\\\t\xC3""\xA9""\n"
     "",
     1,
     "Your output differs from eigpair's: 1 of 1 line differs.\n"
     "Line 1:\n"
     "  eigpair \"say \\\"1\\\"\\\\\\t\"\n"
     "  yours   \"say \\\"2\\\"\\\\\\t\\xC3\\xA9\"\n"
     "                 ^ first difference\n"
     "  1 (eigpair) and 2 (yours): 0 significant digits agree\n"
     "  The text differs too, or the numbers are not where eigpair prints them.\n"
     ""},
    {"numbers as printf writes them", "qp", "a .5 1E5 1e+5 nan x 1.2.3 inf\n"
     "",
     "a .6 1E6 1e+6 1 x 1.2.4 nan\n"
     "",
     1,
     "Your output differs from qp's: 1 of 1 line differs.\n"
     "Line 1:\n"
     "  qp    \"a .5 1E5 1e+5 nan x 1.2.3 inf\"\n"
     "  yours \"a .6 1E6 1e+6 1 x 1.2.4 nan\"\n"
     "            ^ first difference\n"
     "  .5 (qp) and .6 (yours): 0 significant digits agree; only the last printed digit differs, by one: a rounding difference\n"
     "  1E5 (qp) and 1E6 (yours): 0 significant digits agree\n"
     "  1e+5 (qp) and 1e+6 (yours): 0 significant digits agree\n"
     "  nan (qp) and 1 (yours): 0 significant digits agree\n"
     "  inf (qp) and nan (yours): 0 significant digits agree\n"
     "  The text differs too, or the numbers are not where qp prints them.\n"
     ""},
    {"exponents without digits, words", "qp", "1e 2ex naninf info nax na\n"
     "x 1e\n"
     "y 3e+\n"
     "",
     "1e 2ex naninf info nax nb\n"
     "X 1e\n"
     "Y 3e+\n"
     "",
     1,
     "Your output differs from qp's: 3 of 3 lines differ.\n"
     "Line 1:\n"
     "  qp    \"1e 2ex naninf info nax na\"\n"
     "  yours \"1e 2ex naninf info nax nb\"\n"
     "                                 ^ first difference\n"
     "  Every number agrees; the text differs: the words differ (a prompt's or a message's wording).\n"
     "Line 2:\n"
     "  qp    \"x 1e\"\n"
     "  yours \"X 1e\"\n"
     "         ^ first difference\n"
     "  Every number agrees; the text differs: only capital and small letters differ.\n"
     "Line 3:\n"
     "  qp    \"y 3e+\"\n"
     "  yours \"Y 3e+\"\n"
     "         ^ first difference\n"
     "  Every number agrees; the text differs: only capital and small letters differ.\n"
     ""},
    {"a tab for a space", "qp", "a\t1\n"
     "",
     "a 1\n"
     "",
     1,
     "Your output differs from qp's: 1 of 1 line differs.\n"
     "Line 1:\n"
     "  qp    \"a\\t1\"\n"
     "  yours \"a 1\"\n"
     "          ^ first difference\n"
     "  Every number agrees; the text differs: the spacing between words differs.\n"
     ""},
    {"a lone CR and a line of blanks", "qp", "a\rb 1\n"
     "\n"
     "",
     "a\rb 2\n"
     "  \n"
     "",
     1,
     "Your output differs from qp's: 2 of 2 lines differ.\n"
     "Line 1:\n"
     "  qp    \"a\\x0Db 1\"\n"
     "  yours \"a\\x0Db 2\"\n"
     "                ^ first difference\n"
     "  1 (qp) and 2 (yours): 0 significant digits agree\n"
     "Line 2:\n"
     "  qp    \"\"\n"
     "  yours \"  \"\n"
     "         ^ first difference\n"
     "  Every number agrees; the text differs: yours has a space or tab at the end of the line that is not there.\n"
     ""},
    {"a DEL byte", "qp", "a 1\n"
     "",
     "a\x7F"" 1\n"
     "",
     1,
     "Your output is not text: byte 2 is 0x7F, which no program's standard output holds. Give the text your program wrote on its standard output.\n"
     ""},
    {"brackets and braces", "qp", "[y 1\n"
     "",
     "{y 1\n"
     "",
     1,
     "Your output differs from qp's: 1 of 1 line differs.\n"
     "Line 1:\n"
     "  qp    \"[y 1\"\n"
     "  yours \"{y 1\"\n"
     "         ^ first difference\n"
     "  Every number agrees; the text differs: the words differ (a prompt's or a message's wording).\n"
     ""},
    {"yours ends before the words do", "qp", "1 ab\n"
     "",
     "1 a\n"
     "",
     1,
     "Your output differs from qp's: 1 of 1 line differs.\n"
     "Line 1:\n"
     "  qp    \"1 ab\"\n"
     "  yours \"1 a\"\n"
     "            ^ first difference\n"
     "  Every number agrees; the text differs: the words differ (a prompt's or a message's wording).\n"
     ""},
    {"yours goes on after the words", "qp", "1 a\n"
     "",
     "1 ab\n"
     "",
     1,
     "Your output differs from qp's: 1 of 1 line differs.\n"
     "Line 1:\n"
     "  qp    \"1 a\"\n"
     "  yours \"1 ab\"\n"
     "            ^ first difference\n"
     "  Every number agrees; the text differs: the words differ (a prompt's or a message's wording).\n"
     ""},
    {"symbols that look alike in small letters", "qp", "@x [y 1\n"
     "",
     "`x {y 1\n"
     "",
     1,
     "Your output differs from qp's: 1 of 1 line differs.\n"
     "Line 1:\n"
     "  qp    \"@x [y 1\"\n"
     "  yours \"`x {y 1\"\n"
     "         ^ first difference\n"
     "  Every number agrees; the text differs: the words differ (a prompt's or a message's wording).\n"
     ""},
    {"a word more", "qp", "a 1\n"
     "",
     "a 1 b\n"
     "",
     1,
     "Your output differs from qp's: 1 of 1 line differs.\n"
     "Line 1:\n"
     "  qp    \"a 1\"\n"
     "  yours \"a 1 b\"\n"
     "            ^ first difference\n"
     "  Every number agrees; the text differs: the words differ (a prompt's or a message's wording).\n"
     ""},
    {"a number more", "qp", "ab 1\n"
     "",
     "ab 1 2\n"
     "",
     1,
     "Your output differs from qp's: 1 of 1 line differs.\n"
     "Line 1:\n"
     "  qp    \"ab 1\"\n"
     "  yours \"ab 1 2\"\n"
     "             ^ first difference\n"
     "  The text differs too, or the numbers are not where qp prints them.\n"
     ""},
    {"a space between words taken out", "qp", "a b 1\n"
     "",
     "ab 1\n"
     "",
     1,
     "Your output differs from qp's: 1 of 1 line differs.\n"
     "Line 1:\n"
     "  qp    \"a b 1\"\n"
     "  yours \"ab 1\"\n"
     "          ^ first difference\n"
     "  Every number agrees; the text differs: the words differ (a prompt's or a message's wording).\n"
     ""},
    {"text ends first", "qp", "ab 1\n"
     "",
     "abc 1\n"
     "",
     1,
     "Your output differs from qp's: 1 of 1 line differs.\n"
     "Line 1:\n"
     "  qp    \"ab 1\"\n"
     "  yours \"abc 1\"\n"
     "           ^ first difference\n"
     "  Every number agrees; the text differs: the words differ (a prompt's or a message's wording).\n"
     ""},
    {"an empty line, then nothing in common", "qp", "\n"
     "abc\n"
     "",
     "\n"
     "xyz\n"
     "",
     1,
     "Your output differs from qp's: 1 of 2 lines differs.\n"
     "Line 2:\n"
     "  qp    \"abc\"\n"
     "  yours \"xyz\"\n"
     "         ^ first difference\n"
     "  Every number agrees; the text differs: the words differ (a prompt's or a message's wording).\n"
     ""},
    {"two lines missing", "qp", "1\n"
     "2\n"
     "3\n"
     "",
     "1\n"
     "",
     1,
     "Your output differs from qp's.\n"
     "Your output ends after line 1; qp's goes on for 2 more lines, from:\n"
     "  \"2\"\n"
     ""},
    {"one number each, as quadpanel prints", "quadpanel", "6.283185",
     "6.201564",
     1,
     "Your output differs from quadpanel's: 1 of 1 line differs.\n"
     "Line 1:\n"
     "  quadpanel \"6.283185\"\n"
     "  yours     \"6.201564\"\n"
     "                ^ first difference\n"
     "  6.283185 (quadpanel) and 6.201564 (yours): 2 significant digits agree\n"
     ""},
    {"empty against one line", "quadpanel", "6.283185",
     "",
     1,
     "Your output is empty; quadpanel's has 1 line, the first of them:\n"
     "  \"6.283185\"\n"
     ""},
    {"a byte that is not text, counted in the file as given", "rootstep", "a 1\n"
     "b\n"
     "",
     "a 1\r\n"
     "b\x1a",
     1,
     "Your output is not text: byte 7 is 0x1A, which no program's standard output holds. Give the text your program wrote on its standard output.\n"
     ""},
    {"UTF-16", "rootstep", "input x0 x1 epsi\n"
     "",
     std::string("\xff\xfei\0n\0", 6),
     1,
     "Your output is UTF-16 text (it starts with the bytes 0xFF 0xFE), as \"Unicode\" in Notepad or PowerShell's > writes it; save it as plain text (UTF-8) and give it again.\n"
     ""},
    {"the sign of a number", "rootstep", "the solution is 1.879385 \n"
     "",
     "the solution is -1.879385 \n"
     "",
     1,
     "Your output differs from rootstep's: 1 of 1 line differs.\n"
     "Line 1:\n"
     "  rootstep \"the solution is 1.879385 \"\n"
     "  yours    \"the solution is -1.879385 \"\n"
     "                            ^ first difference\n"
     "  1.879385 (rootstep) and -1.879385 (yours): 0 significant digits agree; only the sign differs\n"
     ""},
    {"numbers at the same place in other text", "rootstep", "x 1\n"
     "",
     "y 2\n"
     "",
     1,
     "This does not look like rootstep's output: no line has the text or a number of rootstep's line at the same place. Check that it is your program's standard output, for the same input.\n"
     "  rootstep's first line: \"x 1\"\n"
     "  your first line:       \"y 2\"\n"
     ""},
    {"eleven lines differ", "qp", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\nend\n",
     "1.5\n2.5\n3.5\n4.5\n5.5\n6.5\n7.5\n8.5\n9.5\n10.5\n11.5\nend\n",
     1,
     nullptr},
    {"UTF-16 with its big-endian mark", "rootstep", "input x0 x1 epsi\n"
     "",
     std::string("\xfe\xff\0i", 4),
     1,
     "Your output is UTF-16 text (it starts with the bytes 0xFE 0xFF), as \"Unicode\" in Notepad or PowerShell's > writes it; save it as plain text (UTF-8) and give it again.\n"
     ""},
    {"a byte 0xFF that is no UTF-16 mark", "qp", "a\n",
     "\xff" "A\n",
     1,
     "This does not look like qp's output: no line has the text or a number of qp's line at the same place. Check that it is your program's standard output, for the same input.\n"
     "  qp's first line: \"a\"\n"
     "  your first line: \"\\xFFA\"\n"
     ""},
    {"a byte 0xFE that is no UTF-16 mark", "qp", "a\n",
     "\xfe" "A\n",
     1,
     "This does not look like qp's output: no line has the text or a number of qp's line at the same place. Check that it is your program's standard output, for the same input.\n"
     "  qp's first line: \"a\"\n"
     "  your first line: \"\\xFEA\"\n"
     ""},
    {"nan for a number", "qp", "x 1\n"
     "",
     "x nan\n"
     "",
     1,
     "Your output differs from qp's: 1 of 1 line differs.\n"
     "Line 1:\n"
     "  qp    \"x 1\"\n"
     "  yours \"x nan\"\n"
     "           ^ first difference\n"
     "  1 (qp) and nan (yours): 0 significant digits agree\n"
     ""},
};

// Each case names one kind of difference and the report it must give. The table pins down several
// rules. CR LF ends are accepted, with a note. Only the first ten differing lines are shown, then
// a count of the rest. A long line is cut to a window around the first difference. Quotes,
// backslashes, tabs and bytes outside printable ASCII are escaped. NUL, DEL and 0x1A make the
// output "not text". A UTF-16 mark is recognised only as both of its first two bytes.
TEST(CompareOutput, ReportsTheFirstDifferenceOfEachKind)
{
    // EXPECT_ rather than ASSERT_ keeps the loop going after a failure, so one run shows every
    // case that fails, not just the first.
    for (const OutputCase& c : kOutputs) {
        // The trace lasts until the end of this iteration's scope, so each failure message carries
        // exactly the name of the case it came from.
        SCOPED_TRACE(c.name);
        // A fresh Text for each case is needed because Text only appends, as the TextBuffer test
        // shows. Reusing one buffer would prefix each case's report with all the reports before
        // it.
        Text report;
        EXPECT_EQ(numex::compare_output(c.program, bytes(c.reference), bytes(c.yours), report), c.verdict);
        // Building the string from data() and size() keeps the whole report, even if it held a
        // zero byte. Every expected report here shows raw bytes escaped as \xNN, so the comparison
        // below is of plain ASCII.
        std::string got(report.data(), report.size());
        // The one nullptr case has eleven numbered lines that differ and a final "end" that
        // agrees. Ten are listed, and the eleventh is summed up as "1 more line differs", in the
        // singular. Compare the twelve-line case, which ends "... and 2 more lines differ."
        if (c.report == nullptr) {
            // Only the end of a long report matters here.
            EXPECT_NE(got.find("\n... and 1 more line differs.\n"), std::string::npos) << got;
        } else {
            // An exact match: a word, a label's padding or a caret moved by one column fails the
            // case, so any change to the report's layout must change these strings with it.
            EXPECT_EQ(got, c.report);
        }
    }
}

// One row of the compare_trace table: a program trace and a student trace of numeric rows, the
// layout they are read with, and the verdict and report expected.
struct TraceCase {
    // Shown by SCOPED_TRACE when an expectation of this case fails.
    const char* name;
    // Picks the layout. True selects kSingleColumns with 5 columns and a true flag; the reports of
    // those cases speak of a float, of units in the last place of a float and of 9 digits. False
    // selects the three- or four-column layout of kDoubleColumns, whose reports speak of a double
    // and of 17 digits.
    bool single;
    // The program's trace. Lines starting with '#' are not rows. A '#' line may name values as
    // "name = value", which are compared when the student's '#' lines use the same name. A "#~"
    // line gives bounds that a near-zero departure may fall within. A line such as "# ... 2 panels
    // not shown ..." marks rows the program leaves out.
    std::string reference;
    // The student's trace, read with the same layout. Its own "#~" lines and its '#' lines of
    // other names do not count against it, as "named values in odd pieces" and "names that almost
    // agree" show.
    std::string yours;
    // Return expected from compare_trace: 0 where every compared value agrees to the last bit, 1
    // otherwise.
    int verdict;
    // The whole report expected, or nullptr for the two "too few digits" cases whose distance line
    // is not checked; the test then checks the report's opening and its departure sentence.
    const char* report;
    // Left at its default by every case but "the mark of the printed row", so the aggregate
    // initialisers of the others can end at the report.
    bool marked = false; // the double layout with a fourth column, the mark of the printed row
};

// Names used in single-layout reports, as in column "correction" and in the list "row of 5 numbers
// (step, iterate, f(iterate), correction, next iterate)". The first column is the row's own
// number, shown as "(step 2)" after "row 2".
const char* const kSingleColumns[] = {"step", "iterate", "f(iterate)", "correction", "next iterate"};
// The three-column layouts use only the first three names, so "printed" appears in a report only
// when the layout has four columns and marks column 3.
const char* const kDoubleColumns[] = {"it", "scale", "p", "printed"};

// These cases show how a departure is explained. One unit apart points to another order of
// operations. About 7e7 to 1.1e8 units in a double program, as in "single precision's width",
// points to a float where double is declared. A sign alone points to a sign slip. A changed row
// number or mark points to numbering or to the printed row. Anything else points to another
// formula. A single layout also rejects digits no float has, even when they round to the program's
// float.
const TraceCase kTraces[] = {
    {"identical, read by columns, CR LF", true, "#  step iterate f correction next\n"
     "      1 1 -3 -0.75 1.75\n"
     "      2 1.75 -0.890625 -0.316666663 2.0666666\n"
     "",
     "1 1 -3 -0.75 1.75\r\n"
     "2   1.75 -0.890625 -0.316666663  2.0666666\r\n"
     "",
     0,
     "Your trace has CR LF line ends, as a program on Windows writes them; they were read as line ends.\n"
     "Identical: every value of your trace's 2 rows is prog's, to the last bit.\n"
     ""},
    {"a float's neighbour", true, "#  step iterate f correction next\n"
     "      1 1 -3 -0.75 1.75\n"
     "      2 1.75 -0.890625 -0.316666663 2.0666666\n"
     "",
     "1 1 -3 -0.75 1.75\n"
     "2 1.75 -0.890625 -0.316666692 2.0666666\n"
     "",
     1,
     "Your trace departs from prog's in row 2 (step 2), column \"correction\"; the rows before it agree to the last bit.\n"
     "  prog  -0.316666663\n"
     "  yours -0.316666692\n"
     "  distance: 1 unit in the last place of a float\n"
     "  What it usually means: the same operations in another order or grouping (a sum added from the other end, (a*b)*c for a*(b*c), x*(1/y) for x/y), or a fused multiply-add (a*b + c rounded once: build with -ffp-contract=off).\n"
     ""},
    {"a double's digits that round to the float", true, "#  step iterate f correction next\n"
     "      1 1 -3 -0.75 1.75\n"
     "      2 1.75 -0.890625 -0.316666663 2.0666666\n"
     "",
     "1 1 -3 -0.75 1.75\n"
     "2 1.75 -0.890625 -0.316666667 2.06666667\n"
     "",
     1,
     "Every value of your trace rounds to prog's float, row for row, but not every value is a float: row 2, column \"correction\" has digits that no float has.\n"
     "  What it usually means: your program computes in double where float is declared (a variable, or a constant such as 3.0 without its f), and prints the double.\n"
     ""},
    {"a double's digits that do not", true, "#  step iterate f correction next\n"
     "      1 1 -3 -0.75 1.75\n"
     "      2 1.75 -0.890625 -0.316666663 2.0666666\n"
     "",
     "1 1 -3 -0.75 1.75\n"
     "2 1.75 -0.890625 -0.316666667 2.06666672\n"
     "",
     1,
     "Every value of your trace rounds to prog's float, row for row, but not every value is a float: row 2, column \"correction\" has digits that no float has.\n"
     "  What it usually means: your program computes in double where float is declared (a variable, or a constant such as 3.0 without its f), and prints the double.\n"
     ""},
    {"a large difference", true, "#  step iterate f correction next\n"
     "      1 1 -3 -0.75 1.75\n"
     "      2 1.75 -0.890625 -0.316666663 2.0666666\n"
     "",
     "1 1 -3 -0.75 1.75\n"
     "2 1.75 -0.89 -0.316666663 2.0666666\n"
     "",
     1,
     "Your trace departs from prog's in row 2 (step 2), column \"f(iterate)\"; the rows before it agree to the last bit.\n"
     "  prog  -0.890625\n"
     "  yours -0.89\n"
     "  distance: 10486 units in the last place of a float\n"
     "  What it usually means: a different formula, start vector, schedule or stopping test (or a slip in the step that computes this value).\n"
     ""},
    {"a row more", true, "#  step iterate f correction next\n"
     "      1 1 -3 -0.75 1.75\n"
     "      2 1.75 -0.890625 -0.316666663 2.0666666\n"
     "",
     "1 1 -3 -0.75 1.75\n"
     "2 1.75 -0.890625 -0.316666663 2.0666666\n"
     "3 1 1 1 1\n"
     "",
     1,
     "Your trace has 3 rows and prog's has 2; every row both have agrees to the last bit.\n"
     "  What it usually means: another number of iterations, from another iteration count or stopping test (a loop that runs once more or once less, < for <=).\n"
     ""},
    {"a row less", true, "#  step iterate f correction next\n"
     "      1 1 -3 -0.75 1.75\n"
     "      2 1.75 -0.890625 -0.316666663 2.0666666\n"
     "",
     "1 1 -3 -0.75 1.75\n"
     "",
     1,
     "Your trace has 1 row and prog's has 2; every row both have agrees to the last bit.\n"
     "  What it usually means: another number of iterations, from another iteration count or stopping test (a loop that runs once more or once less, < for <=).\n"
     ""},
    {"no rows", true, "#  step iterate f correction next\n"
     "      1 1 -3 -0.75 1.75\n"
     "      2 1.75 -0.890625 -0.316666663 2.0666666\n"
     "",
     "# nothing\n"
     "\n"
     "",
     1,
     "Your trace has no rows: no line of numbers outside the lines that start with '#'. Give what your program wrote in the columns of prog --trace.\n"
     ""},
    {"a short row", true, "#  step iterate f correction next\n"
     "      1 1 -3 -0.75 1.75\n"
     "      2 1.75 -0.890625 -0.316666663 2.0666666\n"
     "",
     "1 1 -3 -0.75\n"
     "",
     1,
     "Line 1 of your trace is not a row of 5 numbers (step, iterate, f(iterate), correction, next iterate) as --trace prints them: it has 4 numbers:\n"
     "  \"1 1 -3 -0.75\"\n"
     ""},
    {"a word in a row", true, "#  step iterate f correction next\n"
     "      1 1 -3 -0.75 1.75\n"
     "      2 1.75 -0.890625 -0.316666663 2.0666666\n"
     "",
     "1 1 -3 -0.75 x\n"
     "",
     1,
     "Line 1 of your trace is not a row of 5 numbers (step, iterate, f(iterate), correction, next iterate) as --trace prints them:\n"
     "  \"1 1 -3 -0.75 x\"\n"
     ""},
    {"seventeen values", true, "#  step iterate f correction next\n"
     "      1 1 -3 -0.75 1.75\n"
     "      2 1.75 -0.890625 -0.316666663 2.0666666\n"
     "",
     "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n"
     "",
     1,
     "Line 1 of your trace is not a row of 5 numbers (step, iterate, f(iterate), correction, next iterate) as --trace prints them:\n"
     "  \"1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\"\n"
     ""},
    {"nan in a float trace, a blank CR LF line", true, "1 nan 1 1 1\n"
     "",
     "\r\n"
     "1 nan 1 1 1\r\n"
     "",
     0,
     "Your trace has CR LF line ends, as a program on Windows writes them; they were read as line ends.\n"
     "Identical: every value of your trace's 1 row is prog's, to the last bit.\n"
     ""},
    {"a step a few units off", false, "1 2 0.5\n"
     "2 3 0.25\n"
     "",
     "1 2 0.5\n"
     "2.0000000000000004 3 0.25\n"
     "",
     1,
     "Your trace departs from prog's in row 2 (it 2), column \"it\"; the rows before it agree to the last bit.\n"
     "  prog  2\n"
     "  yours 2.0000000000000004\n"
     "  the row's number differs\n"
     "  What it usually means: your rows are numbered otherwise than prog's (its first row is numbered 1), or a row before this one is missing or extra.\n"
     ""},
    {"no rows in either", false, "# nothing\n"
     "",
     "# nothing\n"
     "",
     0,
     "Identical: every value of your trace's 0 rows is prog's, to the last bit.\n"
     ""},
    {"an empty file", false, "0 1 0.5\n"
     "",
     "",
     1,
     "Your trace is empty: the file has no bytes. Give what your program wrote in the columns of prog --trace (on standard error, or wherever it prints its trace).\n"
     ""},
    {"not text", false, "0 1 0.5\n"
     "",
     std::string("0 1 0.5\r\n\0", 10),
     1,
     "Your trace is not text: byte 10 is 0x00, which no program's trace holds. Give the text your program wrote as its trace.\n"
     ""},
    {"one row", false, "0 1 0.5\n"
     "",
     "0 1 0.5\n"
     "",
     0,
     "Identical: every value of your trace's 1 row is prog's, to the last bit.\n"
     ""},
    {"a first row past step 0", false, "5 1 0.5\n"
     "6 1 0.25\n"
     "",
     "0 1 7\n"
     "5 1 0.5\n"
     "",
     1,
     "Your trace departs from prog's in row 1 (it 5), column \"it\"; the rows before it agree to the last bit.\n"
     "  prog  5\n"
     "  yours 0\n"
     "  the row's number differs\n"
     "  What it usually means: your rows are numbered otherwise than prog's (its first row is numbered 5), or a row before this one is missing or extra.\n"
     ""},
    {"a float in a double program", false, "# it scale p\n"
     "0 4.3000000000000007 -4.8571428571428585\n"
     "1 1.6976744186046524 -2.6670048186659905\n"
     "",
     "0 4.3000000000000007 -4.8571428571428585\n"
     "1 1.69767439365386963 -2.6670048186659905\n"
     "",
     1,
     "Your trace departs from prog's in row 2 (it 1), column \"scale\"; the rows before it agree to the last bit.\n"
     "  prog  1.6976744186046524\n"
     "  yours 1.69767439365386963\n"
     "  distance: 112368336 units in the last place of a double\n"
     "  What it usually means: about the width of single precision in a double program: a float where double is declared (a variable, a constant such as 0.1f, or a function such as sqrtf).\n"
     ""},
    {"single precision's width", false, "# it scale p\n"
     "0 4.3000000000000007 -4.8571428571428585\n"
     "1 1.6976744186046524 -2.6670048186659905\n"
     "",
     "0 4.3000000000000007 -4.8571428571428585\n"
     "1 1.6976744186046524 -2.66700485\n"
     "",
     1,
     "Your trace departs from prog's in row 2 (it 1), column \"p\"; the rows before it agree to the last bit.\n"
     "  prog  -2.6670048186659905\n"
     "  yours -2.66700485\n"
     "  distance: 70557917 units in the last place of a double\n"
     "  What it usually means: about the width of single precision in a double program: a float where double is declared (a variable, a constant such as 0.1f, or a function such as sqrtf).\n"
     ""},
    {"one unit", false, "# it scale p\n"
     "0 4.3000000000000007 -4.8571428571428585\n"
     "1 1.6976744186046524 -2.6670048186659905\n"
     "",
     "0 4.3000000000000007 -4.8571428571428585\n"
     "1 1.6976744186046524 -2.6670048186659909\n"
     "",
     1,
     "Your trace departs from prog's in row 2 (it 1), column \"p\"; the rows before it agree to the last bit.\n"
     "  prog  -2.6670048186659905\n"
     "  yours -2.6670048186659909\n"
     "  distance: 1 unit in the last place of a double\n"
     "  What it usually means: the same operations in another order or grouping (a sum added from the other end, (a*b)*c for a*(b*c), x*(1/y) for x/y), or a fused multiply-add (a*b + c rounded once: build with -ffp-contract=off).\n"
     ""},
    {"nan for a number", false, "# it scale p\n"
     "0 4.3000000000000007 -4.8571428571428585\n"
     "1 1.6976744186046524 -2.6670048186659905\n"
     "",
     "0 4.3000000000000007 nan\n"
     "",
     1,
     "Your trace departs from prog's in row 1 (it 0), column \"p\"; the rows before it agree to the last bit.\n"
     "  prog  -4.8571428571428585\n"
     "  yours nan\n"
     "  One of the two is not a number (nan) and the other is.\n"
     "  What it usually means: a different formula, start vector, schedule or stopping test (or a slip in the step that computes this value).\n"
     ""},
    {"another count", false, "# it scale p\n"
     "0 4.3000000000000007 -4.8571428571428585\n"
     "1 1.6976744186046524 -2.6670048186659905\n"
     "",
     "0 4.3000000000000007 -4.8571428571428585\n"
     "2 1.6976744186046524 -2.6670048186659905\n"
     "",
     1,
     "Your trace departs from prog's in row 2 (it 1), column \"it\"; the rows before it agree to the last bit.\n"
     "  prog  1\n"
     "  yours 2\n"
     "  the row's number differs\n"
     "  What it usually means: your rows are numbered otherwise than prog's (its first row is numbered 0), or a row before this one is missing or extra.\n"
     ""},
    {"near zero, within the rounding of the step's operands", false, "0 1 -0.75\n"
     "1 2 -5.5511151231257827e-17\n"
     "#~ 0 2 3\n"
     "",
     "0 1 -0.75\n"
     "1 2 0\n"
     "",
     1,
     "Your trace departs from prog's in row 2 (it 1), column \"p\"; the rows before it agree to the last bit.\n"
     "  prog  -5.5511151231257827e-17\n"
     "  yours 0\n"
     "  distance: 4363988038922010624 units in the last place of a double, within the rounding of what this step adds and subtracts (up to 1.1e+17 units of this value)\n"
     "  What it usually means: the same operations in another order or grouping (a sum added from the other end, (a*b)*c for a*(b*c), x*(1/y) for x/y), or a fused multiply-add (a*b + c rounded once: build with -ffp-contract=off).\n"
     ""},
    {"near zero, beyond the rounding of the step's operands", false, "0 1 -0.75\n"
     "1 2 -5.5511151231257827e-17\n"
     "#~ 0 2 1e-12\n"
     "",
     "0 1 -0.75\n"
     "1 2 0\n"
     "",
     1,
     "Your trace departs from prog's in row 2 (it 1), column \"p\"; the rows before it agree to the last bit.\n"
     "  prog  -5.5511151231257827e-17\n"
     "  yours 0\n"
     "  distance: 4363988038922010624 units in the last place of a double\n"
     "  What it usually means: a different formula, start vector, schedule or stopping test (or a slip in the step that computes this value).\n"
     ""},
    {"a sign slip", true, "#  step iterate f correction next\n"
     "      1 1 -3 -0.75 1.75\n"
     "",
     "1 1 -3 0.75 1.75\n"
     "",
     1,
     "Your trace departs from prog's in row 1 (step 1), column \"correction\"; the rows before it agree to the last bit.\n"
     "  prog  -0.75\n"
     "  yours 0.75\n"
     "  only the sign differs\n"
     "  What it usually means: a sign slip: a difference taken the other way round (b - a for a - b), or a minus sign lost or added.\n"
     ""},
    {"values separated by commas, quoted whole", false, "0 0.70000000000000007 0.5\n"
     "",
     "0, 0.7000000000000001, 0.5, 0.25000000000000006, 0.125, 0.0625, 0.03125, 0.015625000000000003, 0.0078125, 7\n"
     "",
     1,
     "Line 1 of your trace is not a row of 3 numbers (it, scale, p) as --trace prints them:\n"
     "  \"0, 0.7000000000000001, 0.5, 0.25000000000000006, 0.125, 0.0625, 0.03125, 0.015625000000000003, 0.0078125, 7\"\n"
     ""},
    {"a list, as Python prints one", false, "0 0.70000000000000007 0.5\n"
     "",
     "[0, 0.7000000000000001, 0.5]\n"
     "",
     1,
     "Line 1 of your trace is not a row of 3 numbers (it, scale, p) as --trace prints them: its values are separated by commas (or written as a list); separate them by spaces (in Python, print(*values) or \" \".join(...)):\n"
     "  \"[0, 0.7000000000000001, 0.5]\"\n"
     ""},
    {"the student's digits as written", false, "0 0.70000000000000007 0.5\n"
     "",
     "0 0.7000000000000001 0.49999999999999994\n"
     "",
     1,
     "Your trace departs from prog's in row 1 (it 0), column \"p\"; the rows before it agree to the last bit.\n"
     "  prog  0.5\n"
     "  yours 0.49999999999999994\n"
     "  distance: 1 unit in the last place of a double\n"
     "  What it usually means: the same operations in another order or grouping (a sum added from the other end, (a*b)*c for a*(b*c), x*(1/y) for x/y), or a fused multiply-add (a*b + c rounded once: build with -ffp-contract=off).\n"
     ""},
    {"too few digits, agreeing at them", false, "0 2.3333333333333335 -0.33333333333333331\n"
     "1 2.1428571428571428 -0.42857142857142855\n"
     "",
     "0 2.33333333333333 -0.333333333333333\n"
     "1 2.14285714285714 -0.428571428571429\n"
     "",
     1,
     "Your trace prints at most 15 significant digits, and a double needs 17 to be told from its neighbours, so it was compared to the digits it prints. In row 1, column \"scale\", prog's 2.3333333333333335 is yours, 2.33333333333333, to those digits.\n"
     "  What it usually means: your trace carries too few digits for the type: print every value with %.17g (in Python, repr(x) or f\"{x!r}\"; numpy prints 8 digits unless told otherwise) to see whether it agrees to the last bit.\n"
     "At the digits it prints, every value of your trace's 2 rows agrees with prog's.\n"
     ""},
    {"too few digits, and a departure beyond them", false, "0 2.3333333333333335 -0.33333333333333331\n"
     "1 2.1428571428571428 -0.42857142857142855\n"
     "",
     "0 2.3333333 -0.33333333\n"
     "1 2.1428571 -0.42857\n"
     "",
     1,
     "Your trace prints at most 8 significant digits, and a double needs 17 to be told from its neighbours, so it was compared to the digits it prints. In row 1, column \"scale\", prog's 2.3333333333333335 is yours, 2.3333333, to those digits.\n"
     "  What it usually means: your trace carries too few digits for the type: print every value with %.17g (in Python, repr(x) or f\"{x!r}\"; numpy prints 8 digits unless told otherwise) to see whether it agrees to the last bit.\n"
     "At the digits it prints, your trace departs from prog's in row 2 (it 1), column \"p\"; the rows before it agree to the last bit.\n"
     "  prog  -0.42857142857142855\n"
     "  yours -0.42857\n"
     "  distance: 25734855013 units in the last place of a double\n"
     "  What it usually means: a different formula, start vector, schedule or stopping test (or a slip in the step that computes this value).\n"
     ""},
    {"a whole number where the program's is not", false, "0 2.3333333333333335 0.5\n"
     "",
     "0 2 0.5\n"
     "",
     1,
     "Your trace departs from prog's in row 1 (it 0), column \"scale\"; the rows before it agree to the last bit.\n"
     "  prog  2.3333333333333335\n"
     "  yours 2\n"
     "  distance: 750599937895083 units in the last place of a double\n"
     "  What it usually means: a different formula, start vector, schedule or stopping test (or a slip in the step that computes this value).\n"
     ""},
    {"named values, compared where the program has them", false, "# m = 2, half-width 1/m = 0.5\n"
     "0 1 0.5\n"
     "1 2 0.25\n"
     "# sum S1 + S2 = 3.1415926535897931\n"
     "#~ 5\n"
     "",
     "# m = 2, half-width 1/m = 0.5\n"
     "0 1 0.5\n"
     "1 2 0.25\n"
     "#   sum  S1 + S2 =   3.1415926535897931\n"
     "",
     0,
     "Identical: every value of your trace's 2 rows is prog's, to the last bit.\n"
     "  The values of your '#' lines named as in prog's trace agree too: m, half-width 1/m, sum S1 + S2.\n"
     ""},
    {"a named value that departs", false, "0 1 0.5\n"
     "1 2 0.25\n"
     "# S1 = 1.5707963267948966, S2 = 1.5707963267948966 (each node sum divided by m)\n"
     "#~ 4 4\n"
     "# sum S1 + S2 = 3.1415926535897931\n"
     "",
     "0 1 0.5\n"
     "1 2 0.25\n"
     "# S1 = 1.5707963267948966, S2 = 1.5707963267948963\n"
     "# sum S1 + S2 = 3.1415926535897927\n"
     "",
     1,
     "Your trace departs from prog's at \"S2\", a value of its '#' lines; everything before it agrees to the last bit.\n"
     "  prog  1.5707963267948966\n"
     "  yours 1.5707963267948963\n"
     "  distance: 1 unit in the last place of a double\n"
     "  What it usually means: the same operations in another order or grouping (a sum added from the other end, (a*b)*c for a*(b*c), x*(1/y) for x/y), or a fused multiply-add (a*b + c rounded once: build with -ffp-contract=off).\n"
     ""},
    {"named values the student's trace has not", false, "0 1 0.5\n"
     "# sum S1 + S2 = 3.1415926535897931\n"
     "",
     "0 1 0.5\n"
     "# the sum is 3.14\n"
     "",
     0,
     "Identical: every value of your trace's 1 row is prog's, to the last bit.\n"
     "  The values that prog's '#' lines name (its sums) were not compared: your trace names none of them.\n"
     ""},
    {"the mark of the printed row", false, "0 1 0.5 0\n"
     "1 2 0.25 1\n"
     "2 3 0.125 0\n"
     "",
     "0 1 0.5 0\n"
     "1 2 0.25 0\n"
     "2 3 0.125 1\n"
     "",
     1,
     "Your trace departs from prog's in row 2 (it 1), column \"printed\"; the rows before it agree to the last bit.\n"
     "  prog  1\n"
     "  yours 0\n"
     "  the mark differs\n"
     "  What it usually means: your program prints the result of another row than prog's (the one marked 1): another iteration count, or the result taken from another step.\n"
     "", true},
    {"named values in odd pieces, and the student's own bounds line", false, "# m = 4; x = y, = 5, w = \n"
     "0 1 0.5\n"
     "# sum = 2\n"
     "",
     "# m = 4\n"
     "0 1 0.5\n"
     "#~ 1 2 3\n"
     "# sum = 2\n"
     "",
     0,
     "Identical: every value of your trace's 1 row is prog's, to the last bit.\n"
     "  The values of your '#' lines named as in prog's trace agree too: m, sum.\n"
     ""},
    {"a name with bytes outside printable ASCII is shown in plain ASCII", false, "# \xCE\xA3\tx = 4\n"
     "0 1 0.5\n"
     "",
     "# \xCE\xA3 x = 4\n"
     "0 1 0.5\n"
     "",
     0,
     "Identical: every value of your trace's 1 row is prog's, to the last bit.\n"
     "  The values of your '#' lines named as in prog's trace agree too: \\xCE\\xA3\\x09x.\n"
     ""},
    {"bounds not given or not finite are not known", false, "0 1 -0.75\n"
     "1 2 -5.5511151231257827e-17\n"
     "#~ 0 inf\n"
     "",
     "0 1 -0.75\n"
     "1 2 0\n"
     "",
     1,
     "Your trace departs from prog's in row 2 (it 1), column \"p\"; the rows before it agree to the last bit.\n"
     "  prog  -5.5511151231257827e-17\n"
     "  yours 0\n"
     "  distance: 4363988038922010624 units in the last place of a double\n"
     "  What it usually means: a different formula, start vector, schedule or stopping test (or a slip in the step that computes this value).\n"
     ""},
    {"a list in parentheses", false, "0 0.70000000000000007 0.5\n"
     "",
     "(0, 0.7000000000000001, 0.5)\n"
     "",
     1,
     "Line 1 of your trace is not a row of 3 numbers (it, scale, p) as --trace prints them: its values are separated by commas (or written as a list); separate them by spaces (in Python, print(*values) or \" \".join(...)):\n"
     "  \"(0, 0.7000000000000001, 0.5)\"\n"
     ""},
    {"commas around a word", false, "0 0.70000000000000007 0.5\n"
     "",
     "0, x, 0.5\n"
     "",
     1,
     "Line 1 of your trace is not a row of 3 numbers (it, scale, p) as --trace prints them:\n"
     "  \"0, x, 0.5\"\n"
     ""},
    {"commas, but too few numbers", false, "0 0.70000000000000007 0.5\n"
     "",
     "0, 0.7\n"
     "",
     1,
     "Line 1 of your trace is not a row of 3 numbers (it, scale, p) as --trace prints them:\n"
     "  \"0, 0.7\"\n"
     ""},
    {"commas alone", false, "0 0.70000000000000007 0.5\n"
     "",
     ",,,\n"
     "",
     1,
     "Line 1 of your trace is not a row of 3 numbers (it, scale, p) as --trace prints them:\n"
     "  \",,,\"\n"
     ""},
    {"too few digits, and a 0 where the program has a value", false, "0 2.3333333333333335 -1e-30\n"
     "",
     "0 2.33333333333333 0\n"
     "",
     1,
     nullptr},
    {"too few digits, and inf where the program has a value", false, "0 2.3333333333333335 1e300\n"
     "",
     "0 2.33333333333333 inf\n"
     "",
     1,
     nullptr},
    {"too few digits, and a row more", false, "0 2.3333333333333335 0.5\n"
     "",
     "0 2.33333333333333 0.5\n"
     "1 2.33333333333333 0.5\n"
     "",
     1,
     "Your trace prints at most 15 significant digits, and a double needs 17 to be told from its neighbours, so it was compared to the digits it prints. In row 1, column \"scale\", prog's 2.3333333333333335 is yours, 2.33333333333333, to those digits.\n"
     "  What it usually means: your trace carries too few digits for the type: print every value with %.17g (in Python, repr(x) or f\"{x!r}\"; numpy prints 8 digits unless told otherwise) to see whether it agrees to the last bit.\n"
     "Your trace has 2 rows and prog's has 1; every row both have agrees to the last bit.\n"
     "  What it usually means: another number of iterations, from another iteration count or stopping test (a loop that runs once more or once less, < for <=).\n"
     ""},
    {"another sign, and another size", false, "0 1 0.5\n"
     "",
     "0 1 -0.25\n"
     "",
     1,
     "Your trace departs from prog's in row 1 (it 0), column \"p\"; the rows before it agree to the last bit.\n"
     "  prog  0.5\n"
     "  yours -0.25\n"
     "  the sign differs\n"
     "  What it usually means: a different formula, start vector, schedule or stopping test (or a slip in the step that computes this value).\n"
     ""},
    {"a value where the program has 0", false, "0 1 0\n"
     "",
     "0 1 0.25\n"
     "",
     1,
     "Your trace departs from prog's in row 1 (it 0), column \"p\"; the rows before it agree to the last bit.\n"
     "  prog  0\n"
     "  yours 0.25\n"
     "  distance: 4598175219545276416 units in the last place of a double\n"
     "  What it usually means: a different formula, start vector, schedule or stopping test (or a slip in the step that computes this value).\n"
     ""},
    {"a CR that ends no line", false, "0 1 0.5\n"
     "",
     "0 1 0.5 \r \n"
     "",
     0,
     "Identical: every value of your trace's 1 row is prog's, to the last bit.\n"
     ""},
    {"the program's rows with gaps, and yours the same", false, "0 1 0.5\n"
     "1 1 0.25\n"
     "# ... 2 panels not shown ...\n"
     "4 1 0.125\n"
     "",
     "0 1 0.5\n"
     "1 1 0.25\n"
     "4 1 0.125\n"
     "",
     0,
     "Identical: prog's trace shows 3 of its rows (it 0 to 1 and 4), and every value of yours in them is prog's, to the last bit; your trace has 3 rows.\n"
     ""},
    {"more gaps than are listed", false, "0 1 1\n"
     "2 1 1\n"
     "4 1 1\n"
     "6 1 1\n"
     "8 1 1\n"
     "",
     "0 1 1\n"
     "1 1 1\n"
     "2 1 1\n"
     "3 1 1\n"
     "4 1 1\n"
     "5 1 1\n"
     "6 1 1\n"
     "7 1 1\n"
     "8 1 1\n"
     "",
     0,
     "Identical: prog's trace shows 5 of its rows (it 0, 2, 4, 6 and others), and every value of yours in them is prog's, to the last bit; your trace has 9 rows.\n"
     ""},
    {"a float trace with too few digits", true, "1 1 -3 -0.75 1.75\n"
     "2 1.75 -0.890625 -0.316666663 2.06666660\n"
     "",
     "1 1 -3 -0.75 1.75\n"
     "2 1.75 -0.890625 -0.316667 2.06667\n"
     "",
     1,
     "Your trace prints at most 6 significant digits, and a float needs 9 to be told from its neighbours, so it was compared to the digits it prints. In row 2, column \"correction\", prog's -0.316666663 is yours, -0.316667, to those digits.\n"
     "  What it usually means: your trace carries too few digits for the type: print every value with %.9g (in Python, repr(x) or f\"{x!r}\"; numpy prints 8 digits unless told otherwise) to see whether it agrees to the last bit.\n"
     "At the digits it prints, every value of your trace's 2 rows agrees with prog's.\n"
     ""},
    {"names that almost agree are other names", false, "# m = 4, sum S1 + S2 = 6, x = 1\n"
     "0 1 0.5\n"
     "",
     "#~ a bounds line of the student's own\n"
     "# mm = 5, sum S1 +S2 = 7, sum S1 +  S2 = 6\n"
     "0 1 0.5\n"
     "",
     0,
     "Identical: every value of your trace's 1 row is prog's, to the last bit.\n"
     "  The values of your '#' lines named as in prog's trace agree too: sum S1 + S2.\n"
     ""},
    {"a row of another length after the program's last", false, "0 1 0.5\n"
     "",
     "0 1 0.5\n"
     "1 1\n"
     "",
     1,
     "Line 2 of your trace is not a row of 3 numbers (it, scale, p) as --trace prints them: it has 2 numbers:\n"
     "  \"1 1\"\n"
     ""},
    {"names of more or fewer words are other names", false, "# x = 1, p q = 2\n"
     "0 1 0.5\n"
     "",
     "# x y = 1, p = 2, s um = 3\n"
     "0 1 0.5\n"
     "",
     0,
     "Identical: every value of your trace's 1 row is prog's, to the last bit.\n"
     "  The values that prog's '#' lines name (its sums) were not compared: your trace names none of them.\n"
     ""},
    {"a row with a word after the program's last", false, "0 1 0.5\n"
     "",
     "0 1 0.5\n"
     "1 x 0.5\n"
     "",
     1,
     "Line 2 of your trace is not a row of 3 numbers (it, scale, p) as --trace prints them:\n"
     "  \"1 x 0.5\"\n"
     ""},
    {"rows the program leaves out", false, "0 1 0.5\n"
     "1 1 0.25\n"
     "# ... 2 panels not shown ...\n"
     "4 1 0.125\n"
     "5 1 0.0625\n"
     "",
     "0 1 0.5\n"
     "1 1 0.25\n"
     "2 1 7\n"
     "3 1 7\n"
     "4 1 0.125\n"
     "5 1 0.0625\n"
     "",
     0,
     "Identical: prog's trace shows 4 of its rows (it 0 to 1 and 4 to 5), and every value of yours in them is prog's, to the last bit; your trace has 6 rows.\n"
     ""},
    {"after rows the program leaves out", false, "0 1 0.5\n"
     "1 1 0.25\n"
     "# ... 2 panels not shown ...\n"
     "4 1 0.125\n"
     "5 1 0.0625\n"
     "",
     "0 1 0.5\n"
     "1 1 0.25\n"
     "2 1 7\n"
     "3 1 7\n"
     "4 1 0.25\n"
     "5 1 0.0625\n"
     "",
     1,
     "Your trace departs from prog's in row 3 (it 4), column \"p\"; the rows before it agree to the last bit.\n"
     "  prog  0.125\n"
     "  yours 0.25\n"
     "  distance: 4503599627370496 units in the last place of a double\n"
     "  What it usually means: a different formula, start vector, schedule or stopping test (or a slip in the step that computes this value).\n"
     ""},
    {"a row repeated where rows are left out", false, "0 1 0.5\n"
     "1 1 0.25\n"
     "# ... 2 panels not shown ...\n"
     "4 1 0.125\n"
     "5 1 0.0625\n"
     "",
     "0 1 0.5\n"
     "1 1 0.25\n"
     "1 1 0.25\n"
     "4 1 0.125\n"
     "5 1 0.0625\n"
     "",
     1,
     "Your trace departs from prog's in row 3 (it 4), column \"it\"; the rows before it agree to the last bit.\n"
     "  prog  4\n"
     "  yours 1\n"
     "  the row's number differs\n"
     "  What it usually means: your rows are numbered otherwise than prog's (its first row is numbered 0), or a row before this one is missing or extra.\n"
     ""},
    {"a broken row where rows are left out", false, "0 1 0.5\n"
     "1 1 0.25\n"
     "# ... 2 panels not shown ...\n"
     "4 1 0.125\n"
     "5 1 0.0625\n"
     "",
     "0 1 0.5\n"
     "1 1 0.25\n"
     "2 x 7\n"
     "4 1 0.125\n"
     "5 1 0.0625\n"
     "",
     1,
     "Line 3 of your trace is not a row of 3 numbers (it, scale, p) as --trace prints them:\n"
     "  \"2 x 7\"\n"
     ""},
};

// Runs every kTraces case through compare_trace and checks the verdict and the report, or, for the
// two nullptr cases, the report's opening and its departure line.
TEST(CompareTrace, NamesTheFirstDepartureAndItsUsualCause)
{
    // As in the output test, EXPECT_ keeps the loop going, so every case that fails is reported in
    // one run.
    for (const TraceCase& c : kTraces) {
        // Scoped to this iteration, so each failure names the case it came from.
        SCOPED_TRACE(c.name);
        // The chosen TraceLayout has the column names, their count and a flag, plus a fourth
        // member, 3, for the marked case; that member is the index of "printed", the column the
        // marked case's report names with "the mark differs". The three-column layout reuses
        // kDoubleColumns but stops at "p", so a student row needs exactly three numbers: "1 1"
        // after the program's last row is reported as having 2.
        numex::TraceLayout layout = c.single   ? numex::TraceLayout{kSingleColumns, 5, true}
                                    : c.marked ? numex::TraceLayout{kDoubleColumns, 4, false, 3}
                                               : numex::TraceLayout{kDoubleColumns, 3, false};
        // A new Text for each case, since Text only appends and an old report would otherwise lead
        // the new one.
        Text report;
        // The name "prog" is why every expected report says "prog's". The reference goes before
        // yours, as in compare_output. In "a float's neighbour", -0.316666663 and -0.316666692 are
        // adjacent floats, so the distance is 1 unit and the cause given is another order or
        // grouping of the same operations.
        EXPECT_EQ(numex::compare_trace("prog", layout, bytes(c.reference), bytes(c.yours), report), c.verdict);
        // Copies the whole report by its size, so any byte it holds is kept for the comparison.
        std::string got(report.data(), report.size());
        // Both nullptr cases print 15 digits, and agree at them in column "scale". In column "p"
        // the program has -1e-30 or 1e300 and the student 0 or inf. So the report first notes the
        // shortened digits and then names a departure in row 1, column "p". Only those two parts
        // are checked here, not the distance line between.
        if (c.report == nullptr) {
            // A trace of too few digits that departs beyond them: the note, then the departure.
            EXPECT_EQ(got.rfind("Your trace prints at most 15 significant digits", 0), 0u) << got;
            // The departure sentence follows the digits note and carries "At the digits it prints"
            // before it, and row 1 is named with its number 0 from column "it".
            EXPECT_NE(got.find("At the digits it prints, your trace departs from prog's in row 1 (it 0), column \"p\""),
                      std::string::npos) << got;
        } else {
            // An exact match: wording, the distance in units, the bounds clause and the cause
            // sentence all have to agree.
            EXPECT_EQ(got, c.report);
        }
    }
}

// Lines that name more values than a line holds, and traces that name more
// than are looked up: the first of them count, and nothing is read past them.
TEST(CompareTrace, ManyNamedValues)
{
    // Two columns are enough here; only the '#' lines are under test, and the one row "0 1" has to
    // agree for the verdict to be kIdentical.
    const char* const columns[] = {"it", "p"};
    // The false flag gives the double reading, as in the three-column cases above.
    numex::TraceLayout layout{columns, 2, false};
    // Builds one '#' line that names more values than a single line is read for.
    std::string line = "#";
    // Twenty names, a0 to a19, each "= 1,", on one line; the checks below show that only a0 to
    // a15, the first 16, are taken from it.
    for (int k = 0; k < 20; k++) {
        line += " a" + std::to_string(k) + " = 1,";
    }
    // Seventy more '#' lines, one name each, v0 to v69, to run past the number of names the
    // comparison looks up.
    std::string many;
    for (int k = 0; k < 70; k++) {
        many += "# v" + std::to_string(k) + " = 2\n";
    }
    // The named line, a single row and the 70 one-name lines. The same text is given as both
    // traces, so every name the reference has is also in yours with the same value.
    std::string trace = line + "\n0 1\n" + many;
    Text report;
    // Identical bytes give kIdentical whatever the number of names; the limits below decide only
    // how many names are listed, not the verdict.
    EXPECT_EQ(numex::compare_trace("prog", layout, bytes(trace), bytes(trace), report), numex::kIdentical);
    std::string got(report.data(), report.size());
    // 16 of the first line's values, and of the 70 lines' the 48 of the 64 looked up that are left.
    EXPECT_NE(got.find("agree too: a0, a1, "), std::string::npos) << got;
    // a15 is followed straight by v0, so a16 to a19 were never looked up. Of the 64 names looked
    // up in all, 16 came from the first line and 48 are left for the one-name lines.
    EXPECT_NE(got.find("a15, v0, "), std::string::npos) << got;
    // No name past the sixteenth of the first line appears anywhere in the report.
    EXPECT_EQ(got.find("a16"), std::string::npos) << got;
    // The 48 left go to v0 to v47, and the list ends at v47 with its full stop: 16 + 48 = 64 names
    // in all.
    EXPECT_NE(got.find(", v47.\n"), std::string::npos) << got;
    // v48 to v69 lie past the 64 names looked up and are not listed.
    EXPECT_EQ(got.find("v48"), std::string::npos) << got;
    // One name the program's trace gives over and over: 64 of them are listed.
    std::string again;
    for (int k = 0; k < 70; k++) {
        again += "# v = 2\n";
    }
    // A separate Text for the second comparison, so the first report does not lead this one.
    Text repeated;
    // A single "# v = 2" line in the student's trace is enough for all 70 of the reference's uses
    // of v to agree, so a repeated name is matched against the same student value.
    EXPECT_EQ(numex::compare_trace("prog", layout, bytes("0 1\n" + again), bytes("0 1\n# v = 2\n"), repeated),
              numex::kIdentical);
    // The report ends with the list of names, so its size fixes how many were listed.
    std::string listed(repeated.data(), repeated.size());
    // The list is "v", then 63 times ", v", then ".\n". The report must end exactly there: the
    // prefix's 12 bytes plus 63 × 3 plus 2 is 203 bytes past where "agree too: v" starts. That is
    // 64 entries and nothing after them.
    EXPECT_EQ(listed.size(), listed.find("agree too: v") + std::strlen("agree too: v") + 63 * std::strlen(", v") + 2)
        << listed;
}

// agreeing_digits counts the significant digits two printed numbers share, from the first nonzero
// digit, and at most as many as the shorter of them prints. "1.25" and "1.2" give 2, and "1e5" and
// "100000" give 1 because 1e5 prints one digit. Another sign, another magnitude, nan, or zero on
// either side give 0, as do "123" and "12.3" and exponents too large to hold.
TEST(PrintedNumbers, AgreeingDigits)
{
    // One case: two printed numbers and the count of digits expected for them.
    struct {
        const char* a;
        const char* b;
        // Expected count of shared significant digits, 0 when none agree, the signs differ or
        // either is not a number.
        int agree;
    } cases[] = {
        {"1.879385", "1.879386", 6}, {"1.879385", "1.879385", 7}, {"-1.5", "1.5", 0},  {"0.001", "0.0011", 1},
        {"123", "12.3", 0},          {"1e5", "100000", 1},        {"nan", "1", 0},     {"0", "0.0", 0},
        {"2.5e-3", "0.0025", 2},     {"1", "1e9999999", 0},   {"1", "1e-9999999", 0}, {"1", "0.0", 0},        {"+2.5", "2.50", 2}, {"1.25", "1.2", 2},
        // More digits than any printf of a double gives.
        {"10000000000000000000000000000000000000000000000000000000000000000000", "1", 0},
    };
    // Each pair is run separately, with the failure tied to its pair by the trace below.
    for (const auto& c : cases) {
        // Names both numbers in a failure, since the same string appears in several pairs.
        SCOPED_TRACE(std::string(c.a) + " and " + c.b);
        // Each argument is braced from a pointer and strlen, so the function sees the printed
        // characters without a terminator; it gets the same pieces as those cut from an output
        // line.
        EXPECT_EQ(numex::agreeing_digits({c.a, std::strlen(c.a)}, {c.b, std::strlen(c.b)}), c.agree);
    }
}

// one_apart_in_last_digit is true when two printed numbers differ by exactly one unit of their
// last printed place. A borrow or carry across digits still counts: 0.99 and 1.00, or 9.99 and
// 10.00. Zero apart, as "1.5" and "1.50" or "0.00" and "-0.00", and two apart, as "-0.01" and
// "0.01" or 19 and 21, are false, and so is any pair with nan. The output report's "only the last
// printed digit differs, by one" rests on this.
TEST(PrintedNumbers, OneApartInTheLastDigit)
{
    // One case: two printed numbers and whether they are one unit of the last printed place apart.
    struct {
        const char* a;
        const char* b;
        // Expected answer: true only for a difference of exactly one unit in the last printed
        // place.
        bool apart;
    } cases[] = {
        {"1.879385", "1.879386", true}, {"1.879386", "1.879385", true}, {"0.99", "1.00", true},
        {"9.99", "10.00", true},        {"1.879385", "1.879387", false}, {"1.5", "1.50", false},
        {"0.01", "-0.00", true},        {"-0.00", "0.01", true},         {"0.02", "-0.00", false},
        {"-0.01", "0.01", false},       {"nan", "nan", false},           {"1.5", "1.5", false},
        {"19", "21", false},            {"-1.25", "-1.24", true},        {"0.00", "-0.00", false},
        {"0.00", "0.01", true},         {"1.5", "nan", false},           {"0.00", "-0.02", false},
    };
    // Each pair is checked on its own, in both orders where the table lists them so, since the
    // answer must not depend on which is the program's.
    for (const auto& c : cases) {
        // Names both numbers in a failure message.
        SCOPED_TRACE(std::string(c.a) + " and " + c.b);
        // Pieces are passed as pointer and length, as for agreeing_digits.
        EXPECT_EQ(numex::one_apart_in_last_digit({c.a, std::strlen(c.a)}, {c.b, std::strlen(c.b)}), c.apart);
    }
}

// units_apart counts the steps between two values along the floating-point numbers of their type.
// +0 and -0 are one point, so -min and +min are 2 apart. NaNs of either sign are 0 apart from each
// other, and UINT64_MAX apart from any number. Counting up from 0, a positive double's distance is
// its bit pattern read as an integer: 0.25 is 0x3FD0000000000000, the 4598175219545276416 units of
// the trace case "a value where the program has 0".
TEST(UnitsInTheLastPlace, CountTheValuesBetween)
{
    // A quiet NaN; its negation below has the other sign bit, which units_apart must ignore.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The next double above 1.0 is one unit away, the smallest nonzero distance.
    EXPECT_EQ(numex::units_apart(1.0, std::nextafter(1.0, 2.0)), 1u);
    // The count has no sign and does not depend on the order of the two values.
    EXPECT_EQ(numex::units_apart(std::nextafter(1.0, 2.0), 1.0), 1u);
    // The two zeros count as the same value, so a student printing -0 where the program prints 0
    // has no distance.
    EXPECT_EQ(numex::units_apart(0.0, -0.0), 0u);
    // From the smallest negative subnormal through zero to the smallest positive one is 2 units:
    // the two zeros count as one point, not two.
    EXPECT_EQ(numex::units_apart(-DBL_TRUE_MIN, DBL_TRUE_MIN), 2u);
    // Two NaNs of opposite sign count as agreeing, as the trace case with nan in both traces
    // shows.
    EXPECT_EQ(numex::units_apart(nan, -nan), 0u);
    // NaN against a number gives UINT64_MAX, the largest count, so that no bounds or near-unit
    // explanation can cover it.
    EXPECT_EQ(numex::units_apart(nan, 1.0), UINT64_MAX);
    // Same in the other order: the NaN side does not matter.
    EXPECT_EQ(numex::units_apart(1.0, nan), UINT64_MAX);
    // Both arguments are float, so std::nextafter returns a float and the float overload of
    // units_apart is chosen; one float step down from 1.0f is 1 unit.
    EXPECT_EQ(numex::units_apart(1.0f, std::nextafter(1.0f, 0.0f)), 1u);
    // The float zeros count as one point as well, giving 2.
    EXPECT_EQ(numex::units_apart(-FLT_TRUE_MIN, FLT_TRUE_MIN), 2u);
    // 1.0f to 2.0f spans one binade, which holds 2^23 floats for the 23 fraction bits: 8388608
    // units. For doubles the binade holds 2^52, the 4503599627370496 units between 0.125 and 0.25
    // in the case "after rows the program leaves out".
    EXPECT_EQ(numex::units_apart(1.0f, 2.0f), 1u << 23);
    // Two float NaNs are 0 apart, as for doubles.
    EXPECT_EQ(numex::units_apart(std::nanf(""), std::nanf("")), 0u);
}

// Text is the buffer every report is written into. It starts as an empty string and grows with
// append and printf. A single printf adds at most 4095 bytes. An append it cannot hold sets a
// failed state, after which it takes nothing more.
TEST(TextBuffer, GrowsAndSaysWhenItCannot)
{
    // A new Text has no bytes yet.
    Text text;
    // data() is a valid empty C string even before anything is written, so a report can be printed
    // or compared without a null check.
    EXPECT_STREQ(text.data(), "");
    // Appends the bytes of a C string up to its terminator.
    text.append("abc");
    // Formats onto the end, after "abc", giving "abc42-x" so far.
    text.printf("%d-%s", 42, "x");
    // A format that yields no characters leaves the size at 7.
    text.printf("%s", ""); // nothing
    // The first seven bytes are the append and the printf in order, with no separator between
    // them.
    EXPECT_EQ(std::string(text.data(), text.size()), "abc42-x");
    // 5000 bytes, more than one printf call will add.
    std::string wide(5000, 'w');
    // Only 4095 of the 5000 bytes are kept.
    text.printf("%s", wide.c_str()); // cut at 4095 bytes
    // 7 bytes before, plus the 4095 kept: 4102.
    EXPECT_EQ(text.size(), 7u + 4095u);
    // The cut at 4095 bytes does not count as a failure; only a refused append does.
    EXPECT_FALSE(text.failed());
    // The length is checked before anything is copied, so the buffer's 4102 bytes stay as they
    // were.
    text.append(text.data(), SIZE_MAX); // more than any memory: refused, and kept so
    // The refusal is recorded, so a caller can tell that a report is incomplete.
    EXPECT_TRUE(text.failed());
    // Once failed, even a four-byte append is turned away.
    text.append("more");
    // The size is still 4102, so the report stays as it was when the failure happened.
    EXPECT_EQ(text.size(), 7u + 4095u);
}

} // namespace
