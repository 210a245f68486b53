#include "support/VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace VeskTest {

namespace {

using Clock = std::chrono::steady_clock;

bool Have(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

/// In a child just forked: ends it with its parent, who would otherwise leave it running when
/// killed at its time-out.
void EndWithParent(pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
}

/// Starts an X server that takes the first free display number and writes it on a pipe once it
/// accepts clients; returns its process id and the number, or -1 when none came in time.
std::pair<pid_t, int> StartServer() {
    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0) return {-1, -1};
    const pid_t parent = getpid();
    const pid_t server = fork();
    if (server == 0) {
        EndWithParent(parent);
        const int keep = dup(pipe[1]);  // without close-on-exec
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        const std::string fd = std::to_string(keep);
        // Without -noreset the server starts over each time its last client leaves, and a client
        // connecting in that moment is turned away: a window test polls with short-lived clients
        // while the program it tests is still connecting.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", "640x480x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe[1]);
    if (server < 0) {
        close(pipe[0]);
        return {-1, -1};
    }
    // A server starts in well under a second; a minute allows for a machine under any load.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    std::string number;
    while (number.empty() || number.back() != '\n') {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd ready{.fd = pipe[0], .events = POLLIN, .revents = 0};
        if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) break;
        char chunk[16];
        const ssize_t n = read(pipe[0], chunk, sizeof chunk);
        if (n <= 0) break;
        number.append(chunk, static_cast<std::size_t>(n));
    }
    close(pipe[0]);
    if (number.empty() || number.back() != '\n') {
        kill(server, SIGKILL);
        waitpid(server, nullptr, 0);
        return {-1, -1};
    }
    return {server, std::atoi(number.c_str())};
}

}  // namespace

bool CanOpenWindows() {
    const char* display = std::getenv("DISPLAY");
    return Have("xdotool") && ((display && *display) || Have("Xvfb"));
}

bool RerunOnAVirtualDisplay() {
    const char* display = std::getenv("DISPLAY");
    if (display && *display) return false;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
        ADD_FAILURE() << "cannot find the test program";
        return true;
    }
    const auto [server, number] = StartServer();
    if (server < 0) {
        ADD_FAILURE() << "the virtual display did not start";
        return true;
    }
    const pid_t parent = getpid();
    const pid_t test = fork();
    if (test == 0) {
        EndWithParent(parent);
        setenv("DISPLAY", (":" + std::to_string(number)).c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("LSAN_OPTIONS", WindowLeakOptions().c_str(), 1);
        execl(self, self, filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = -1;
    if (test > 0) waitpid(test, &status, 0);
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    EXPECT_GT(test, 0) << "cannot start the test again";
    EXPECT_TRUE(WIFEXITED(status)) << "the test on the virtual display was ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    return true;
}

std::string WaitForWindow(const std::string& pattern, double seconds, const std::function<bool()>& running) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        std::string found = Output("xdotool search --onlyvisible --name '" + pattern + "' 2>/dev/null | head -1");
        if (!found.empty()) return found;
        if ((running && !running()) || Clock::now() > deadline) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string WindowLeakOptions() {
    return "suppressions=" VESK_TEST_SUPPORT_DIR "/lsan-window.supp:print_suppressions=0";
}

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, p)) out += buffer;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

}  // namespace VeskTest
