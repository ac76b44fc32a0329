/*
 * Plays one song through two separately loaded player objects and records in a SoakFigures how far
 * they stray from a computed timetable and from each other. soakSong loads both with looping on,
 * fills in the song's figures, then calls Soak::request() until enough samples are rendered. Each
 * request renders one large buffer, steps the second object frame by frame until it has caught up,
 * and only then checks the first object. LoopPlan turns a count of frames into a pass and frame
 * for both sides, and figures.samples is the clock they share.
 */
#include "LoopSoak.h"

#include "MusicObject.h"
#include "ymMusic.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kRequestSamples = 11025;  // one buffer of the sound server
constexpr int kComparedRegisters[] = {0, 1, 2, 3, 4, 5, 6, 7, 11, 12, 13};
constexpr std::size_t kComparedCount = std::size(kComparedRegisters);
// Relies on 13 staying last in kComparedRegisters; compare() uses this index to leave the shape
// out.
constexpr std::size_t kShapeIndex = kComparedCount - 1;  // register 13

using Registers = std::array<int32_t, kComparedCount>;
using MusicPtr = std::unique_ptr<YmMusic, void (*)(YmMusic*)>;

Registers registersOf(YmMusic* music) {
    Registers r{};
    for (std::size_t i = 0; i < kComparedCount; ++i) r[i] = ymMusicGetRegister(music, kComparedRegisters[i]);
    return r;
}

// Where a looping song stands after a number of frame steps: pass 0 plays
// every frame, each later pass the frames from the loop frame on.
class LoopPlan {
public:
    LoopPlan(int32_t frames, int32_t loopStart)
        : frames_(static_cast<uint64_t>(frames)),
          loopStart_(static_cast<uint64_t>(loopStart)),
          loopFrames_(frames_ - loopStart_) {}

    // A step count marks the moment after a frame is written, so frame is the index of the last
    // frame played, not of the next one.
    struct Place {
        uint64_t pass;
        int32_t frame;  // written by the last step; -1 before the first
    };
    // With 10 frames looping to frame 4, a repeat has 6 frames. Step 10 is pass 0, frame 9; step
    // 11 gives intoRepeats 0, so pass 1, frame 4; step 16 is pass 1, frame 9; step 17 starts pass
    // 2 at frame 4. The loop start must lie below the frame count, as the repeat length is the
    // divisor.
    Place after(uint64_t steps) const {
        if (steps <= frames_) return {0, static_cast<int32_t>(steps) - 1};
        const uint64_t intoRepeats = steps - frames_ - 1;
        return {1 + intoRepeats / loopFrames_, static_cast<int32_t>(loopStart_ + intoRepeats % loopFrames_)};
    }
    // The number of steps at the end of a pass.
    uint64_t stepsThrough(uint64_t pass) const { return frames_ + pass * loopFrames_; }

private:
    uint64_t frames_;
    uint64_t loopStart_;
    uint64_t loopFrames_;
};

double decibels(uint64_t sumOfSquares, uint64_t count) {
    // Silence would give log10(0), minus infinity, and every deviation from it would be infinite
    // or NaN; the floor keeps the figures finite. A constant level of 16384 gives about -6.02 dB.
    if (sumOfSquares == 0 || count == 0) return -200.0;
    return 10.0 * std::log10(static_cast<double>(sumOfSquares) / static_cast<double>(count) / (32768.0 * 32768.0));
}

class Soak {
public:
    // The figures must already hold loopStartFrame, which is read here. plan_ and frameLength_ are
    // declared ahead of the members computed from them, and that order has to stay.
    Soak(YmMusic* byRequest, YmMusic* byFrame, const Song& song, SoakFigures& figures)
        : byRequest_(byRequest),
          byFrame_(byFrame),
          figures_(figures),
          plan_(song.frameCount, figures.loopStartFrame),
          frameLength_(frameLengthOf(song.frameRate)),
          firstPass_(static_cast<std::size_t>(song.frameCount)),
          firstRepeat_(static_cast<std::size_t>(song.frameCount - figures.loopStartFrame)),
          frameBuffer_(frameLength_),
          referencePass_(figures.loopStartFrame == 0 ? 0 : 1),
          passEnd_(plan_.stepsThrough(0) * frameLength_) {}

    // The second object ends level with the first or less than a frame ahead, so the frame
    // checkRequest() looks up is already recorded. With frames of 882 samples, the first request
    // covers 12.5 frames: 13 are played and the check uses the 12th.
    void request() {
        renderByRequest();
        figures_.requests++;
        while (framePlayed_ * frameLength_ < figures_.samples) playFrame();
        checkRequest();
    }

private:
    // Samples per frame as the player counts them.
    static uint64_t frameLengthOf(uint32_t rate) {
        const uint32_t length = static_cast<uint32_t>(YM_SAMPLE_RATE) / rate;
        // A length of 0 would keep the loop in request() from ever ending and divide by zero in
        // checkRequest().
        return length == 0 ? 1 : length;
    }

    void fail(const char* what, const LoopPlan::Place& place, long long got, long long expected) {
        // Later failures are still counted by the callers, but only the first is described.
        if (!figures_.firstFailure.empty()) return;
        char text[200];
        std::snprintf(text, sizeof text, "%s in pass %llu after frame %d: %lld, expected %lld", what,
                      static_cast<unsigned long long>(place.pass), place.frame, got, expected);
        figures_.firstFailure = text;
    }

    // Adds at most one error per call, for the first register that differs, so the error count
    // never exceeds the number of checks.
    void compare(const Registers& got, const Registers& expected, bool withShape, const char* what,
                 const LoopPlan::Place& place, uint64_t& errors) {
        for (std::size_t i = 0; i < kComparedCount; ++i) {
            if ((i == kShapeIndex && !withShape) || got[i] == expected[i]) continue;
            errors++;
            char text[80];
            std::snprintf(text, sizeof text, "%s: register %d", what, kComparedRegisters[i]);
            fail(text, place, got[i], expected[i]);
            return;
        }
    }

    void renderByRequest() {
        // Only the player call is timed; summing the squares is left out.
        const auto started = std::chrono::steady_clock::now();
        ymMusicCompute(byRequest_, buffer_.data(), kRequestSamples);
        figures_.requestRenderSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        for (const int16_t sample : buffer_) {
            passSquares_ += static_cast<uint64_t>(int64_t{sample} * sample);
            // Passes rarely end on a buffer boundary, so the end is tested after every sample.
            // Counting one at a time, the equality cannot be skipped, and a short song may end
            // several passes in one buffer.
            if (++figures_.samples == passEnd_) endPass();
        }
    }

    void endPass() {
        const uint64_t pass = figures_.passes++;
        const double db = decibels(passSquares_, passEnd_ - passStart_);
        // When the loop starts after frame 0, pass 0 contains an introduction the repeats lack, so
        // it matches neither branch and its loudness is not judged.
        if (pass == referencePass_) {
            figures_.referenceDb = db;
            figures_.referencePass = pass;
        } else if (pass > referencePass_) {
            const double deviation = std::fabs(db - figures_.referenceDb);
            if (deviation > figures_.worstDeviationDb) {
                figures_.worstDeviationDb = deviation;
                figures_.worstPass = pass;
            }
        }
        passSquares_ = 0;
        passStart_ = passEnd_;
        passEnd_ = plan_.stepsThrough(pass + 1) * frameLength_;
    }

    // One frame of the second object, whose registers are recorded in the
    // first pass and the first repeat and compared with them afterwards.
    void playFrame() {
        ymMusicCompute(byFrame_, frameBuffer_.data(), static_cast<YmS32>(frameLength_));
        // Counting the step first means frame is at least 0 here, so it can index the records.
        const LoopPlan::Place place = plan_.after(++framePlayed_);
        const Registers now = registersOf(byFrame_);
        const auto f = static_cast<std::size_t>(place.frame);
        if (place.pass == 0) {
            firstPass_[f] = now;
            return;
        }
        Registers& repeat = firstRepeat_[f - static_cast<std::size_t>(figures_.loopStartFrame)];
        const bool firstRepeat = place.pass == 1;
        // Storing before comparing does not make the check compare a frame with itself: the first
        // repeat is held against firstPass_, and only later passes against this record.
        if (firstRepeat) repeat = now;
        const Registers& expected = firstRepeat ? firstPass_[f] : repeat;
        figures_.frameRegisterChecks++;
        compare(now, expected, !firstRepeat, "frame by frame", place, figures_.frameRegisterErrors);
    }

    void checkRequest() {
        const uint64_t steps = figures_.samples / frameLength_;
        const LoopPlan::Place place = plan_.after(steps);
        // The position counts the frame last written: frame 11 at 50 frames a second gives 12 *
        // 1000 / 50 = 240 ms, and frame -1 gives 0.
        const uint64_t expectedMs = static_cast<uint64_t>(place.frame + 1) * 1000u / figures_.frameRate;
        const uint32_t position = ymMusicGetPos(byRequest_);
        figures_.positionChecks++;
        if (position != expectedMs) {
            figures_.positionErrors++;
            fail("position in ms", place, position, static_cast<long long>(expectedMs));
        }
        // A wrap is a position lower than at the previous request, so several loops within one
        // request count once at most. Both counters follow the same rule and stay comparable.
        if (position < lastPosition_) figures_.wrapsSeen++;
        if (expectedMs < lastExpectedMs_) figures_.wrapsExpected++;
        lastPosition_ = position;
        lastExpectedMs_ = expectedMs;
        // A song of fewer than four frames a second writes its first frame
        // only in a later request: nothing to compare yet.
        if (place.frame < 0) return;

        const auto f = static_cast<std::size_t>(place.frame);
        const Registers& expected =
            place.pass == 0 ? firstPass_[f] : firstRepeat_[f - static_cast<std::size_t>(figures_.loopStartFrame)];
        figures_.requestRegisterChecks++;
        // The shape can be included even in pass 0, because both objects have played the same
        // frames from the same start.
        compare(registersOf(byRequest_), expected, true, "by request", place, figures_.requestRegisterErrors);
    }

    YmMusic* byRequest_;
    YmMusic* byFrame_;
    SoakFigures& figures_;
    LoopPlan plan_;
    uint64_t frameLength_;
    std::vector<Registers> firstPass_;
    std::vector<Registers> firstRepeat_;
    std::array<int16_t, kRequestSamples> buffer_{};
    std::vector<int16_t> frameBuffer_;
    uint64_t framePlayed_ = 0;
    uint64_t referencePass_;
    uint64_t passStart_ = 0;
    uint64_t passEnd_;
    uint64_t passSquares_ = 0;
    uint32_t lastPosition_ = 0;
    uint64_t lastExpectedMs_ = 0;
};

MusicPtr loadLooping(const std::string& path, std::string& error) {
    MusicPtr music(ymMusicCreate(), ymMusicDestroy);
    if (!music) {
        error = "out of memory";
        return music;
    }
    if (!ymMusicLoad(music.get(), path.c_str())) {
        // The message is copied out before reset() destroys the object it came from.
        error = ymMusicGetLastError(music.get());
        music.reset();
        return music;
    }
    ymMusicSetLoopMode(music.get(), 1);
    return music;
}

}  // namespace

bool soakSong(const std::string& path, uint64_t audioSeconds, const SoakProgress& progress, SoakFigures& figures,
              std::string& error) {
    MusicPtr byRequest = loadLooping(path, error);
    // The second load is skipped when the first fails, leaving the first error in place.
    MusicPtr byFrame = byRequest ? loadLooping(path, error) : MusicPtr(nullptr, ymMusicDestroy);
    if (!byFrame) return false;
    const Song& song = *byRequest->song;
    if (song.kind != KindYm2 && song.kind != KindYm3 && song.kind != KindYm5 && song.kind != KindYm6) {
        error = "not a register-dump song (YM2 to YM6)";
        return false;
    }
    // Reached only once the song is accepted, so a false return leaves the caller's figures
    // untouched.
    figures = SoakFigures{};
    figures.frameCount = song.frameCount;
    figures.loopStartFrame = static_cast<int32_t>(song.loopStartFrame);
    figures.frameRate = song.frameRate;

    const auto started = std::chrono::steady_clock::now();
    const uint64_t total = audioSeconds * YM_SAMPLE_RATE;
    // Rounds up to whole requests: 50000 samples take 5, so slightly more than asked for may be
    // played.
    const uint64_t requests = (total + kRequestSamples - 1) / kRequestSamples;
    // Keeps progress to 200 calls at most: 1000 requests give a step of 6 and 167 calls. The share
    // reported stays below 1.
    const uint64_t progressStep = requests / 200 + 1;
    Soak soak(byRequest.get(), byFrame.get(), song, figures);
    for (uint64_t r = 0; r < requests; ++r) {
        soak.request();
        if (progress && r % progressStep == 0) progress(static_cast<double>(r) / static_cast<double>(requests));
    }
    figures.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // True means the run was completed; whether the checks held is for SoakFigures::passed() to
    // tell.
    return true;
}
