/*
 * Draws one status line on standard error for work split into numbered pieces. start, update and
 * end record the state of a piece under one lock, and update redraws the line from all pieces,
 * limited by a timer. print and finish remove the line first.
 */
#include "ProgressLine.h"

#include <unistd.h>

#include <cstdio>

namespace ymtool {
namespace {

// Rounds down to whole seconds: 5,512,500 samples at 44,100 Hz are 125 seconds, shown as 2:05.
// rate must not be 0, which start ensures by storing 1 instead.
std::string minutes(uint64_t samples, uint32_t rate) {
    const uint64_t seconds = samples / rate;
    char text[32];
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
    return text;
}

}  // namespace

ProgressLine::ProgressLine(std::string name, std::size_t pieces, bool enabled)
    : name_(std::move(name)), active_(enabled && isatty(STDERR_FILENO) != 0), pieces_(pieces) {}

void ProgressLine::start(std::size_t piece, std::string label, uint64_t total, uint32_t rate) {
    std::lock_guard<std::mutex> guard(lock_);
    pieces_[piece] = {std::move(label), total, 0, rate ? rate : 1, true, false};
    // Lets the next update draw at once instead of waiting out the 100 ms.
    next_ = {};
}

void ProgressLine::update(std::size_t piece, uint64_t done) {
    if (!active_) return;
    std::lock_guard<std::mutex> guard(lock_);
    // Stored before the time check, so a call too early to draw still counts in the next drawing.
    pieces_[piece].done = done;
    const auto now = std::chrono::steady_clock::now();
    if (now < next_) return;
    next_ = now + std::chrono::milliseconds(100);
    std::size_t running = 0, ended = 0;
    double share = 0;
    const Piece* shown = nullptr;
    for (const Piece& p : pieces_) {
        running += p.running;
        ended += p.ended;
        if (p.running) shown = &p;
        // An ended piece counts as 1 and a running one as its part done, or 0 if its total is 0.
        // With 4 pieces, one ended and two running at half, share is 2 and the line shows 50%.
        share += p.ended ? 1.0 : p.running && p.total ? static_cast<double>(p.done) / static_cast<double>(p.total) : 0;
    }
    // shown may be null when no piece runs, so only this branch uses it.
    if (running == 1) {
        const unsigned percent = shown->total ? static_cast<unsigned>(shown->done * 100 / shown->total) : 100;
        std::fprintf(stderr, "\r%s %3u%% %s / %s\033[K", shown->label.c_str(), percent,
                     minutes(shown->done, shown->rate).c_str(), minutes(shown->total, shown->rate).c_str());
    } else {
        std::fprintf(stderr, "\r%s: %zu of %zu done, %zu running, %3u%%\033[K", name_.c_str(), ended, pieces_.size(),
                     running, static_cast<unsigned>(share * 100 / static_cast<double>(pieces_.size())));
    }
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressLine::end(std::size_t piece) {
    std::lock_guard<std::mutex> guard(lock_);
    pieces_[piece].running = false;
    pieces_[piece].ended = true;
}

// Takes no lock: print and finish call it with lock_ held, and a std::mutex must not be locked
// twice by one thread.
void ProgressLine::clear() {
    if (!drawn_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    drawn_ = false;
    next_ = {};
}

// The text needs its own line end, or the next drawing, which starts with a carriage return,
// overwrites it.
void ProgressLine::print(const std::string& text) {
    std::lock_guard<std::mutex> guard(lock_);
    clear();
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

void ProgressLine::finish() {
    std::lock_guard<std::mutex> guard(lock_);
    clear();
}

}  // namespace ymtool
