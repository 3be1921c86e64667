// The POSIX half of ChildProcess.h: fork, the streams redirected with dup2, execve, waitpid.
#include "support/ChildProcess.h"

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kv::test {

// Runs a program in a forked child and keeps its process id in m_process, where a nonzero value
// means the child has not been reaped yet. WaitAtMost only peeks at the child and leaves the
// reaping to Wait, which clears the id and stores the status and ending that later calls return.
ChildProcess::ChildProcess(const ChildProcessOptions& options)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(options.program.c_str()));
    for (const std::string& argument : options.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment = options.environment.value_or(std::vector<std::string> {});
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string outputPath = options.outputFile.empty() ? "/dev/null" : options.outputFile.string();
    const std::string errorPath = options.errorFile.empty() ? "/dev/null" : options.errorFile.string();
    const std::string workingFolder = options.workingFolder.string();
    const bool inherit = !options.environment;

    // Between fork and exec the child makes only system calls: the test program may have threads.
    const pid_t child = ::fork();
    if (child == 0) {
        // Changing folder comes first, so relative output paths and a relative program path
        // resolve against the working folder.
        if (!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0)
            ::_exit(126);
        const int input = ::open("/dev/null", O_RDONLY);
        const int output = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int error = ::open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (input < 0 || output < 0 || error < 0 || ::dup2(input, STDIN_FILENO) < 0
            || ::dup2(output, STDOUT_FILENO) < 0 || ::dup2(error, STDERR_FILENO) < 0)
            ::_exit(126);
        // Both calls return only on failure. The parent has already counted the child as started,
        // so a missing program shows up as exit status 127.
        if (inherit)
            ::execvp(argv[0], argv.data());
        else
            ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    m_started = child > 0;
    if (m_started)
        m_process = child;
    else
        m_ending = "fork failed";
}

std::uint32_t ChildProcess::ProcessId() const
{
    return std::uint32_t(m_process);
}

std::optional<int> ChildProcess::WaitAtMost(int milliseconds)
{
    // With 25 ms the loop polls at 0, 10 and 20, then falls through to the kill; with 0 it kills
    // without polling.
    for (int waited = 0; m_process != 0 && waited < milliseconds; waited += 10) {
        // WNOHANG also returns 0 while the child runs, so the zeroed si_pid tells the cases apart.
        // WNOWAIT leaves the child for Wait to reap.
        siginfo_t info {};
        if (::waitid(P_PID, id_t(m_process), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0)
            return Wait();
        ::usleep(10'000);
    }
    if (m_process == 0)
        return m_status;
    ::kill(pid_t(m_process), SIGKILL);
    Wait();
    // The program may have exited by itself just before the kill; dropping that status keeps a
    // timeout's result empty.
    m_status.reset();
    m_ending = "still running after " + std::to_string(milliseconds) + " ms, killed";
    return m_status;
}

std::optional<int> ChildProcess::Wait()
{
    if (m_process == 0)
        return m_status;
    int status = 0;
    while (::waitpid(pid_t(m_process), &status, 0) < 0 && errno == EINTR) { }
    // Once reaped, the id may be reused by the system, so it must not be waited for or signalled
    // again.
    m_process = 0;
    if (WIFEXITED(status)) {
        m_status = WEXITSTATUS(status);
        m_ending = "exit status " + std::to_string(*m_status);
    } else if (WIFSIGNALED(status)) {
        m_ending = "signal " + std::to_string(WTERMSIG(status));
    } else {
        m_ending = "wait status " + std::to_string(status);
    }
    return m_status;
}

} // namespace kv::test
