// Runs a program and reports its peak resident memory and the processor
// time it took: `peak_memory PROGRAM` passes on standard input and output,
// waits, and writes "cpu_s S peak_kib N" on standard error (S: user and
// system time in seconds), then exits with the program's status. A launcher this
// small keeps its own memory out of the figure: the kernel's peak for a
// child includes what its parent had when it forked, which for a Python
// script is more than a small matrix needs.
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: peak_memory PROGRAM\n");
        return 2;
    }
    pid_t child = fork();
    if (child == 0) {
        execl(argv[1], argv[1], static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) {
        return 2;
    }
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::fprintf(stderr, "cpu_s %.6f peak_kib %ld\n", cpu, usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
