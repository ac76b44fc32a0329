// ymtool run on a pseudo-terminal: its standard input, output and error are
// the terminal, so it takes keys and draws its status and progress lines.
#pragma once

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tooltest {

class PseudoTerminal {
public:
    // Runs ymtool with the arguments and the environment settings on a
    // terminal of 132 columns.
    PseudoTerminal(const std::vector<std::string>& args,
                   const std::vector<std::pair<std::string, std::string>>& environment = {}) {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = 132;
        child_ = forkpty(&master_, nullptr, nullptr, &size);
        if (child_ == 0) {
            for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> argv{const_cast<char*>(YMTOOL_PATH)};
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(YMTOOL_PATH, argv.data());
            _exit(127);
        }
    }
    ~PseudoTerminal() {
        if (child_ > 0 && !exited_) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool started() const { return child_ > 0; }
    void type(const std::string& keys) {
        ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // Reads until the newest status line matches; the line, or "" after
    // five seconds.
    std::string waitForStatus(const std::regex& pattern) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::size_t end = screen_.rfind("\033[K");
            const std::size_t begin = end == std::string::npos ? std::string::npos : screen_.rfind('\r', end);
            if (begin != std::string::npos) {
                const std::string line = screen_.substr(begin + 1, end - begin - 1);
                if (std::regex_search(line, pattern)) return line;
            }
            readSome();
        }
        return "";
    }

    // The exit status, or -1 when it does not exit within the time.
    int waitForExit(int seconds = 5) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(child_, &status, WNOHANG) == child_) {
                exited_ = true;
                readSome();
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            readSome();
        }
        return -1;
    }

    termios settings() const {
        termios t{};
        tcgetattr(master_, &t);
        return t;
    }

    // Everything the program wrote to the terminal so far.
    const std::string& screen() const { return screen_; }

private:
    void readSome() {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) return;
        char chunk[4096];
        const ssize_t n = read(master_, chunk, sizeof chunk);
        if (n > 0) screen_.append(chunk, static_cast<std::size_t>(n));
        else std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the child has closed the terminal
    }

    int master_ = -1;
    pid_t child_ = -1;
    bool exited_ = false;
    std::string screen_;
};

}  // namespace tooltest
