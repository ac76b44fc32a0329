/*
 * Draws and erases one terminal line that shows how far a long job has come. update() holds itself
 * back until next_ and notes in drawn_ that something is on screen. finish() erases only then, so
 * the destructor can call it again without effect.
 */
#include "ProgressLine.h"

#include "ymMusic.h"

#include <unistd.h>

#include <cstdio>

namespace ymtool {
namespace {

std::string minutes(uint64_t samples) {
    const uint64_t seconds = samples / YM_SAMPLE_RATE;
    char text[32];
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
    return text;
}

}  // namespace

ProgressLine::ProgressLine(std::string label, uint64_t total)
    : active_(isatty(STDERR_FILENO) != 0), label_(std::move(label)), total_(total) {}

void ProgressLine::update(uint64_t done) {
    if (!active_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now < next_) return;
    next_ = now + std::chrono::milliseconds(100);
    // An empty job shows as 100% instead of dividing by zero.
    const unsigned percent = total_ ? static_cast<unsigned>(done * 100 / total_) : 100;
    std::fprintf(stderr, "\r%s %3u%% %s / %s\033[K", label_.c_str(), percent, minutes(done).c_str(),
                 minutes(total_).c_str());
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressLine::finish() {
    if (!drawn_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    drawn_ = false;
}

}  // namespace ymtool
