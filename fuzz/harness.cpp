// libFuzzer entry point that runs one program's whole dialogue in-process:
// the fuzz input becomes the program's standard input, its standard output
// goes to /dev/null, and its main (compiled under the name
// numex_program_main) runs once per input. The programs keep no state
// between runs and release what they allocate, so runs are independent.
// Each run ends by closing descriptor 1 (to learn whether the output
// arrived), so the harness opens it again before the next.
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

int numex_program_main(int argc, char** argv);

namespace {

void open_output()
{
    int null = open("/dev/null", O_WRONLY); // descriptor 1 itself, since the run closed it
    if (null >= 0 && null != STDOUT_FILENO) {
        dup2(null, STDOUT_FILENO);
        close(null);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    int input = memfd_create("fuzz-stdin", 0);
    if (input < 0) {
        return 0;
    }
    if (write(input, data, size) != static_cast<ssize_t>(size) || lseek(input, 0, SEEK_SET) != 0) {
        close(input);
        return 0;
    }
    dup2(input, STDIN_FILENO);
    close(input);
    // The programs read the descriptor itself, through a reader of their own
    // that starts empty on every run.
    char name[] = "program";
    char* arguments[] = {name, nullptr};
    numex_program_main(1, arguments);
    open_output();
    return 0;
}
