// Runs a command and prints what its process alone used: peak resident memory, user and system
// CPU time. A program measuring its child directly would see its own size in the child's peak:
// the kernel keeps the peak of the process image an exec replaces, so the child is started from
// this small program instead.
//
// usage: measure_child COMMAND [ARGS...]   (prints "maxrss_kib utime_s stime_s" on stderr's
// last line, exits with the command's status; SIGTERM and SIGINT are passed on to the command)
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {
volatile pid_t gChild = 0;
void PassOn(int sig) {
    if (gChild > 0) kill(gChild, sig);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: measure_child COMMAND [ARGS...]\n");
        return 2;
    }
    pid_t pid = fork();
    if (pid < 0) {
        std::perror("measure_child: fork");
        return 2;
    }
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        std::perror("measure_child: exec");
        _exit(127);
    }
    gChild = pid;
    struct sigaction sa {};
    sa.sa_handler = PassOn;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    int status = 0;
    rusage usage{};
    pid_t got;
    while ((got = wait4(pid, &status, 0, &usage)) < 0 && errno == EINTR) {
    }
    if (got != pid) {
        std::perror("measure_child: wait4");
        return 2;
    }
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    std::fprintf(stderr, "\nmeasure_child %ld %.6f %.6f\n", usage.ru_maxrss,
                 seconds(usage.ru_utime), seconds(usage.ru_stime));
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
