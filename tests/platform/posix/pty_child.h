// A child process on a pseudo-terminal of its own, for tests of the POSIX terminal: the pty is its
// controlling terminal, standard input and standard output, and it reports what it saw, a line per
// step, through a pipe.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <gtest/gtest.h>

struct PtyChild {
    pid_t pid = -1;
    int master = -1;
    int report = -1;
    termios settings{};  // the terminal's settings before the child changed them
};

inline void writeLine(int fd, const std::string& line) {
    const std::string text = line + "\n";
    const ssize_t written = ::write(fd, text.data(), text.size());
    (void)written;
}

inline std::string readLine(int fd) {
    std::string line;
    char c = 0;
    pollfd readable{fd, POLLIN, 0};
    while (poll(&readable, 1, 5000) == 1 && ::read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

// Runs body(report) in the child, which then ends with status 0.
template <typename Body>
PtyChild startPtyChild(Body body) {
    PtyChild child;
    child.master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(child.master, 0);
    grantpt(child.master);
    unlockpt(child.master);
    tcgetattr(child.master, &child.settings);
    std::array<char, 64> slaveName{};
    EXPECT_EQ(ptsname_r(child.master, slaveName.data(), slaveName.size()), 0);
    std::array<int, 2> ends{};
    EXPECT_EQ(pipe(ends.data()), 0);
    child.pid = fork();
    if (child.pid == 0) {
        close(ends[0]);
        setsid();
        const int slave = open(slaveName.data(), O_RDWR);
        dup2(slave, STDIN_FILENO);
        dup2(slave, STDOUT_FILENO);
        body(ends[1]);
        _exit(0);
    }
    close(ends[1]);
    child.report = ends[0];
    return child;
}

// The child's exit status. A child still waiting for something that never reached it is killed,
// so that the test fails instead of hanging.
inline int endOfChild(pid_t pid) {
    int status = 0;
    for (int tries = 0; tries < 100; ++tries) {
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return status;
}
