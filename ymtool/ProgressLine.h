// A progress line for long work, on standard error and only when that is a
// terminal: nothing reaches a file or a pipe. It follows several pieces of
// work at once, from any thread: with one running it shows that one's label
// and time, with more the count done and the share of the whole. Messages
// go through it so that they never break into the line.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace ymtool {

class ProgressLine {
public:
    // pieces of work, numbered from 0; shown only when enabled and on a
    // terminal.
    ProgressLine(std::string name, std::size_t pieces, bool enabled);
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    ~ProgressLine() { finish(); }

    // total samples of work, shown as time at rate.
    void start(std::size_t piece, std::string label, uint64_t total, uint32_t rate);
    // Redraws at most ten times a second.
    void update(std::size_t piece, uint64_t done);
    void end(std::size_t piece);
    // Prints text (whole lines) on standard error, with the line cleared
    // first and drawn again later.
    void print(const std::string& text);
    // Clears the line.
    void finish();

private:
    struct Piece {
        std::string label;
        uint64_t total = 0;
        uint64_t done = 0;
        uint32_t rate = 1;
        bool running = false;
        bool ended = false;
    };
    void clear();

    std::mutex lock_;
    std::string name_;
    bool active_;
    bool drawn_ = false;
    std::vector<Piece> pieces_;
    std::chrono::steady_clock::time_point next_{};
};

}  // namespace ymtool
