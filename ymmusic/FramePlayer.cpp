/*
 * Feeds a song to the sound chip one row per frame and has the chip render the samples between
 * rows. FramedPlayer converts between milliseconds and rows and works out frame lengths at the
 * output rate, while stepFrame writes a row, starts its effects and moves on. Two paths drive
 * stepFrame: render counts its slot in samplesIntoFrame_, renderFloat in steadyIntoFrame_, and
 * both share framePosition_ and the chip. start must come first, since it sets the song that the
 * other methods read. The end of a song is reported through state_.endReached.
 */
#include "FramePlayer.h"

#include "BuiltinDrums.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Clock of the effect timers, the prescaler settings of the MC68901 that
// drove them (index 0 stops a timer).
constexpr uint32_t kEffectTimerClock = 2457600;
constexpr uint32_t timerPredivisors[8] = {0, 4, 10, 16, 50, 64, 100, 200};

// The top three bits of one byte choose the predivisor and another byte is the count. With 0x60
// and 10 this is 16 * 10 = 160, and 2457600 / 160 = 15360 Hz. A stopped timer or a zero count
// gives 0, so callers must test before dividing.
uint32_t timerCount(const uint8_t* p, int timerByte, int countByte) {
    return timerPredivisors[p[timerByte] >> 5] * p[countByte];
}

}  // namespace

// Returns the time really sought: at or past the end it becomes 0. At 50 frames per second, 1500
// ms is row 75.
uint32_t FramedPlayer::seek(uint32_t timeMs) {
    if (timeMs >= song_->lengthMs()) timeMs = 0;
    // Below the length, so the frame is below the frame count.
    framePosition_ = static_cast<int32_t>(uint64_t{timeMs} * song_->playedFrameRate() / 1000u);
    return timeMs;
}

// stepFrame has already moved past the row being heard, so this is the time of the next row to be
// written.
uint32_t FramedPlayer::positionMs() const {
    const uint32_t rate = song_->playedFrameRate();
    if (song_->frameCount <= 0 || rate == 0) return 0;
    const uint64_t ms = static_cast<uint64_t>(framePosition_) * 1000u / rate;
    return ms < UINT32_MAX ? static_cast<uint32_t>(ms) : UINT32_MAX;
}

int32_t FramedPlayer::nextFrameLength(uint32_t frameRate) {
    const uint32_t rate = state_.outputRate;
    uint32_t length = rate / frameRate;
    if (rate != static_cast<uint32_t>(YM_SAMPLE_RATE)) {
        // Carries the fraction from frame to frame. At 48,000 Hz and 70 frames per second the
        // remainder is 50, so the lengths run 685, 686, 686, 685 and 70 frames take exactly 48,000
        // samples. frameRate must not be 0.
        frameRemainder_ += rate % frameRate;
        if (frameRemainder_ >= frameRate) {
            frameRemainder_ -= frameRate;
            ++length;
        }
    }
    return length == 0 ? 1 : static_cast<int32_t>(length);
}

void FramePlayer::start(const Song& song) {
    song_ = &song;
    framePosition_ = 0;
    endingSlot_ = false;
    restartFrameClock();
    frameRemainder_ = 0;
}

void FramePlayer::rewind() {
    FramedPlayer::rewind();
    endingSlot_ = false;
    restartFrameClock();
}

uint32_t FramePlayer::seek(uint32_t timeMs) {
    const uint32_t result = FramedPlayer::seek(timeMs);
    endingSlot_ = false;
    restartFrameClock();
    return result;
}

void FramePlayer::restartFrameClock() {
    // The clock of render restarts only under the steady timing, whereas renderFloat always begins
    // a new position with a fresh frame.
    if (state_.steadyTiming()) samplesIntoFrame_ = 0;
    steadyIntoFrame_ = 0;
}

void FramePlayer::stepFrame() {
    const Song& song = *song_;
    Ym2149Emulator& chip = state_.chip;
    if (framePosition_ < 0) framePosition_ = 0;
    if (framePosition_ >= song.frameCount) {
        if (!state_.looping()) {
            state_.endReached = 1;
            // framePosition_ stays at the frame count, so a further call ends the song again
            // unless looping has been switched on.
            chip.reset();
            return;
        }
        // A loop frame outside the song falls back to the first frame.
        framePosition_ = song.loopStartFrame < static_cast<uint32_t>(song.frameCount)
                             ? static_cast<int32_t>(song.loopStartFrame)
                             : 0;
        if (framePosition_ >= song.frameCount) return;  // a song without frames
    }
    const uint8_t* p =
        song.frames() + static_cast<std::size_t>(song.bytesPerFrame) * static_cast<std::size_t>(framePosition_);

    // Registers 11 to 13 wait, because their handling depends on the song kind.
    for (int r = 0; r <= 10; ++r) chip.setRegister(r, p[r]);
    // Timer effects last only while rows ask for them, so they are cancelled before this row's
    // effects start. Drums are not cancelled here.
    chip.cancelTimerSid(0);
    chip.cancelTimerSid(1);
    chip.cancelTimerSid(2);
    chip.cancelSyncBuzzer();

    if (song.kind == KindYm2) {
        // 0xFF means no envelope write in this row. It must be skipped, since a write to register
        // 13 restarts the envelope even with an unchanged shape.
        if (p[13] != 0xFF) {
            chip.setRegister(11, p[11]);
            chip.setRegister(12, 0);
            chip.setRegister(13, 10);
        }
        if (p[10] & 0x80) {
            // Sets the tone and noise disable bits of the third voice, leaving the drum alone on
            // it. The other bits keep the value written above.
            chip.setRegister(7, chip.getRegister(7) | 0x24);
            const int n = p[10] & 0x7F;
            // Here byte 12 is the drum's timer divisor rather than an envelope period: 200 gives
            // 2457600 / 200 = 12288 Hz. Zero or an unknown drum number starts nothing.
            if (p[12] != 0 && n < kBuiltinDrumCount) {
                chip.triggerDrum(2, builtinDrumSamples(n), builtinDrumSize(n), kEffectTimerClock / p[12]);
            }
        }
    } else {
        chip.setRegister(11, p[11]);
        chip.setRegister(12, p[12]);
        if (p[13] != 0xFF) chip.setRegister(13, p[13]);
        if (song.kind == KindYm6) {
            applyYm6Effect(p, 1, 6, 14);
            applyYm6Effect(p, 3, 8, 15);
        } else if (song.kind == KindYm5) {
            // 0 means no effect, 1 to 3 name a voice. With p[1] = 0x20 the voice is 2, so the chip
            // gets index 1 and the level comes from p[9].
            const int sidVoice = (p[1] >> 4) & 3;
            if (sidVoice != 0) {
                const uint32_t c = timerCount(p, 6, 14);
                if (c != 0) chip.triggerTimerSid(sidVoice - 1, kEffectTimerClock / c, p[8 + sidVoice - 1] & 0x0F);
            }
            const int drumVoice = (p[3] >> 4) & 3;
            if (drumVoice != 0) {
                // The voice's level byte doubles as the drum number while a drum is requested.
                const int n = p[8 + drumVoice - 1] & 0x1F;
                if (n < song.drumCount()) {
                    const uint32_t c = timerCount(p, 8, 15);
                    const DigiDrum& drum = song.drums[static_cast<std::size_t>(n)];
                    if (c != 0)
                        chip.triggerDrum(drumVoice - 1, drum.samples.data(), drum.size(), kEffectTimerClock / c);
                }
            }
        }
    }
    // Comes last, so the row pointer and the end test above use the row being played.
    ++framePosition_;
}

// Bits 4 and 5 of the code give the voice plus one, bits 6 and 7 the effect. Code 0x90 is voice 0
// with effect 2, a sinus SID whose level is in p[8]. No voice or a zero timer count leaves the
// chip alone.
void FramePlayer::applyYm6Effect(const uint8_t* p, int codeByte, int timerByte, int countByte) {
    Ym2149Emulator& chip = state_.chip;
    const int code = p[codeByte] & 0xF0;
    if ((code & 0x30) == 0) return;
    const int v = ((code >> 4) & 3) - 1;
    const uint32_t c = timerCount(p, timerByte, countByte);
    if (c == 0) return;
    const uint32_t f = kEffectTimerClock / c;
    const int parameter = p[8 + v];
    switch ((code >> 6) & 3) {
    case 0: chip.triggerTimerSid(v, f, parameter & 0x0F); break;
    case 1: {
        const int n = parameter & 0x1F;
        if (n < song_->drumCount()) {
            const DigiDrum& drum = song_->drums[static_cast<std::size_t>(n)];
            chip.triggerDrum(v, drum.samples.data(), drum.size(), f);
        }
        break;
    }
    case 2: chip.triggerSinusSid(v, f, parameter & 0x0F); break;
    // The sync buzzer takes no voice; the voice bits only choose which level byte holds its
    // parameter.
    default: chip.triggerSyncBuzzer(f, parameter & 0x0F); break;
    }
}

void FramePlayer::render(int16_t* buffer, int32_t count) {
    const uint32_t frameRate = song_->frameRate;
    // A song without a frame rate never advances; one faster than the output
    // rate plays one frame per output sample.
    if (frameRate == 0) {
        std::memset(buffer, 0, static_cast<std::size_t>(count) * sizeof(int16_t));
        return;
    }
    // Uses the fixed sample rate and drops the remainder: 50 frames per second gives 882 samples.
    const uint32_t rawLength = static_cast<uint32_t>(YM_SAMPLE_RATE) / frameRate;
    const int32_t frameLength = rawLength == 0 ? 1 : static_cast<int32_t>(rawLength);
    // A leftover count from a song with longer frames completes the pending
    // frame at once rather than running the split backwards.
    if (samplesIntoFrame_ > frameLength) samplesIntoFrame_ = frameLength;
    if (state_.steadyTiming()) {
        renderSteadily(buffer, count, frameLength);
    } else {
        renderAsRequested(buffer, count, frameLength);
    }
}

// A frame's registers go in at the start of the part of the request that
// completes its slot.
void FramePlayer::renderAsRequested(int16_t* buffer, int32_t count, int32_t frameLength) {
    // An end held back by the steady timing is dropped if the timing changes midway; stepFrame
    // finds the end again at the next row.
    endingSlot_ = false;
    while (count > 0) {
        int32_t k = frameLength - samplesIntoFrame_;
        if (k > count) k = count;
        samplesIntoFrame_ += k;
        // With 882-sample frames and requests of 500, the first request writes no row and the
        // second writes one before its first 382 samples, so the timing follows the request sizes.
        // When a clamped count makes k 0, the row is written without any samples and the loop goes
        // on with a full slot.
        if (samplesIntoFrame_ >= frameLength) {
            stepFrame();
            samplesIntoFrame_ -= frameLength;
        }
        if (k > 0) {
            state_.chip.render(buffer, k);
            buffer += k;
        }
        count -= k;
    }
}

// A frame's registers go in at the first sample of its slot. The slot after
// the last frame of a song that ends plays the reset chip to its end, as
// whole-slot requests do under the requested timing, and only then does the
// song end.
void FramePlayer::renderSteadily(int16_t* buffer, int32_t count, int32_t frameLength) {
    // A count clamped to the frame length means the old slot is over, so the next sample begins a
    // new one.
    if (samplesIntoFrame_ >= frameLength) samplesIntoFrame_ = 0;
    while (count > 0) {
        if (samplesIntoFrame_ == 0) {
            stepFrame();
            if (state_.endReached) {
                // Held back until the slot is over.
                state_.endReached = 0;
                endingSlot_ = true;
            }
        }
        int32_t k = frameLength - samplesIntoFrame_;
        if (k > count) k = count;
        state_.chip.render(buffer, k);
        buffer += k;
        count -= k;
        samplesIntoFrame_ += k;
        if (samplesIntoFrame_ < frameLength) continue;
        samplesIntoFrame_ = 0;
        // If a request of 1000 starts with the ending slot, 882 samples come from the reset chip
        // and the other 118 are zeros.
        if (endingSlot_) {
            endingSlot_ = false;
            state_.endReached = 1;
            std::memset(buffer, 0, static_cast<std::size_t>(count) * sizeof(int16_t));
            return;
        }
    }
}

// Returns the samples that came from the song and fills the rest with silence. Unlike
// renderSteadily, it ends at once, without a slot of the reset chip. A null right means mono.
int32_t FramePlayer::renderFloat(float* left, float* right, int32_t count) {
    const auto silence = [&](int32_t from) {
        std::fill(left + from, left + count, 0.0f);
        if (right) std::fill(right + from, right + count, 0.0f);
    };
    const uint32_t frameRate = song_->frameRate;
    if (frameRate == 0) {
        silence(0);
        return count;
    }
    Ym2149Emulator& chip = state_.chip;
    int32_t done = 0;
    while (done < count) {
        if (steadyIntoFrame_ == 0) {
            stepFrame();
            if (state_.endReached) break;
            // Chosen once per frame, so a changed output rate takes effect from the next frame.
            steadyFrameLength_ = nextFrameLength(frameRate);
        }
        const int32_t k = std::min(steadyFrameLength_ - steadyIntoFrame_, count - done);
        if (right) {
            chip.renderStereo(left + done, right + done, k);
        } else {
            // The chip's 16-bit output is not used here, only the float samples. k must not exceed
            // kFloatChunk, the size of this buffer.
            int16_t rounded[kFloatChunk];
            chip.render(rounded, k, left + done);
        }
        steadyIntoFrame_ += k;
        if (steadyIntoFrame_ >= steadyFrameLength_) steadyIntoFrame_ = 0;
        done += k;
    }
    silence(done);
    return done;
}
