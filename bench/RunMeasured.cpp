// Runs one command and appends its wall time and CPU time (user + system) in milliseconds and
// its exit status to a file: "wall_ms cpu_ms status". Used by compare.sh, where date and GNU
// time give only whole centiseconds. Usage: kelvane_bench_run OUTPUT COMMAND [ARGUMENT ...]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace {

double Milliseconds(const timeval& value)
{
    return value.tv_sec * 1e3 + value.tv_usec / 1e3;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT COMMAND [ARGUMENT ...]\n", argv[0]);
        return 2;
    }
    timespec start {};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t child = fork();
    if (child < 0)
        return 2;
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    if (wait4(child, &status, 0, &usage) != child)
        return 2;
    timespec end {};
    clock_gettime(CLOCK_MONOTONIC, &end);
    const double wall = (end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6;
    const double cpu = Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::FILE* output = std::fopen(argv[1], "a");
    if (!output)
        return 2;
    std::fprintf(output, "%.2f %.2f %d\n", wall, cpu, code);
    return std::fclose(output) == 0 ? 0 : 2;
}
