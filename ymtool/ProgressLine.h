// A progress line for long work, on standard error and only when that is a
// terminal: nothing reaches a file or a pipe.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace ymtool {

class ProgressLine {
public:
    // total samples of work, shown as time at the output rate.
    ProgressLine(std::string label, uint64_t total);
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    ~ProgressLine() { finish(); }

    // Redraws at most ten times a second.
    void update(uint64_t done);
    // Clears the line.
    void finish();

private:
    bool active_;
    bool drawn_ = false;
    std::string label_;
    uint64_t total_;
    std::chrono::steady_clock::time_point next_{};
};

}  // namespace ymtool
