// libFuzzer target for the check of a student's run: any bytes, as the
// student's output or trace, against any other bytes as the program's.
//
// The first byte chooses where the input is cut into the program's part and
// the student's, and which program's trace columns apply. Every report must
// be one or more lines of printable ASCII (nothing a student gave reaches
// the terminal as a control character or a byte outside ASCII), the verdict
// must be identical or different, and an output compared with itself must
// be identical.
#include "compare.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

void check_report(const numex::Text& report, int verdict)
{
    check(verdict == numex::kIdentical || verdict == numex::kDifferent);
    check(report.size() > 0 && report.data()[report.size() - 1] == '\n');
    for (std::size_t i = 0; i < report.size(); i++) {
        unsigned char c = static_cast<unsigned char>(report.data()[i]);
        check(c == '\n' || (c >= 0x20 && c < 0x7f));
    }
}

const char* const kRootstep[] = {"step", "iterate", "f(iterate)", "correction", "next iterate"};
const char* const kQuadpanel[] = {"panel", "centre", "node centre+d", "node centre-d", "f(centre+d)", "f(centre-d)"};
const char* const kEigpair[] = {"it", "scale", "p", "q", "Re lam", "Im lam", "printed"};
const numex::TraceLayout kLayouts[] = {{kRootstep, 5, true}, {kQuadpanel, 6, false}, {kEigpair, 7, false}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    std::size_t rest = size - 1;
    std::size_t cut = rest * data[0] / 255;
    const numex::TraceLayout& layout = kLayouts[data[0] % 3];
    numex::Bytes program{bytes, cut};
    numex::Bytes student{bytes + cut, rest - cut};

    numex::Text output;
    check_report(output, numex::compare_output("prog", program, student, output));
    numex::Text trace;
    check_report(trace, numex::compare_trace("prog", layout, program, student, trace));

    // The program's own output has LF line ends (it is kept before any
    // system could make them CR LF); with those, it is its own match.
    bool cr_lf = false;
    for (std::size_t i = 0; i + 1 < program.size; i++) {
        cr_lf = cr_lf || (program.data[i] == '\r' && program.data[i + 1] == '\n');
    }
    numex::Text same;
    check(cr_lf || numex::compare_output("prog", program, program, same) == numex::kIdentical);
    return 0;
}
