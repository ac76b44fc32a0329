// The frame player: pulls samples for ymMusicCompute, writes one song frame
// into the chip per frame length, decodes the YM2 drums and the YM5/YM6
// effect slots, and carries the exported position controls.
#include "YmMusic.h"
#include "builtinDrums.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

// Clock of the effect timers, the prescaler settings of the MC68901 that
// drove them (index 0 stops a timer).
constexpr uint32_t kEffectTimerClock = 2457600;
constexpr uint32_t timerPredivisors[8] = {0, 4, 10, 16, 50, 64, 100, 200};

bool isDigiMix(int32_t kind) { return kind >= KindDigiMix && kind <= KindDigiMix + 1; }
bool isTracker(int32_t kind) { return kind >= KindTracker && kind <= KindTracker + 1; }

// Multiplies the divider chosen by the top three bits of the timer byte by the count byte. Timer
// byte 0x20 picks divider 4, and a count of 100 gives 400, so the effect runs at 2457600 / 400 =
// 6144 Hz. The result is 0 when either factor is 0, so callers must test it before dividing.
uint32_t timerCount(const uint8_t* p, int timerByte, int countByte) {
    return timerPredivisors[p[timerByte] >> 5] * p[countByte];
}

}  // namespace

void YmMusic::stepFrame() {
    if (framePosition < 0) framePosition = 0;
    if (framePosition >= frameCount) {
        if (!loopMode.load(relaxed)) {
            endReached = 1;
            // Returning here leaves framePosition at or past frameCount and writes no frame.
            chip.reset();
            return;
        }
        // A loop frame outside the song falls back to the first frame.
        framePosition = loopStartFrame < static_cast<uint32_t>(frameCount) ? static_cast<int32_t>(loopStartFrame) : 0;
        if (framePosition >= frameCount) return;  // a song without frames
    }
    const uint8_t* p = frameStream + static_cast<std::size_t>(bytesPerFrame) * static_cast<std::size_t>(framePosition);

    for (int r = 0; r <= 10; ++r) chip.setRegister(r, p[r]);
    // Effects last one frame: each is cancelled here and starts again below only if this frame
    // asks for it.
    chip.cancelTimerSid(0);
    chip.cancelTimerSid(1);
    chip.cancelTimerSid(2);
    chip.cancelSyncBuzzer();

    if (songKind == KindYm2) {
        // 0xFF in byte 13 leaves the envelope registers alone. Otherwise only the low period byte
        // comes from the song; the high byte and the shape are fixed.
        if (p[13] != 0xFF) {
            chip.setRegister(11, p[11]);
            chip.setRegister(12, 0);
            chip.setRegister(13, 10);
        }
        if (p[10] & 0x80) {
            // Sets the tone and noise disable bits of voice C (0x04 and 0x20), leaving the drum
            // alone on that voice.
            chip.setRegister(7, chip.getRegister(7) | 0x24);
            const int n = p[10] & 0x7F;
            // Byte 12 is the drum's rate divisor here, so 0 must be kept from the division.
            if (p[12] != 0 && n < kBuiltinDrumCount) {
                chip.triggerDrum(2, builtinDrumSamples(n), builtinDrumSize(n), kEffectTimerClock / p[12]);
            }
        }
    } else {
        chip.setRegister(11, p[11]);
        chip.setRegister(12, p[12]);
        // A write to register 13 restarts the envelope even with an unchanged shape, hence the
        // 0xFF mark for "no write".
        if (p[13] != 0xFF) chip.setRegister(13, p[13]);
        if (songKind == KindYm6) {
            applyYm6Effect(p, 1, 6, 14);
            applyYm6Effect(p, 3, 8, 15);
        } else if (songKind == KindYm5) {
            // Bits 4 and 5 hold the voice number plus one, 0 meaning no effect: 0x20 gives 2,
            // which is voice index 1.
            const int sidVoice = (p[1] >> 4) & 3;
            if (sidVoice != 0) {
                const uint32_t c = timerCount(p, 6, 14);
                if (c != 0) chip.triggerTimerSid(sidVoice - 1, kEffectTimerClock / c, p[8 + sidVoice - 1] & 0x0F);
            }
            const int drumVoice = (p[3] >> 4) & 3;
            if (drumVoice != 0) {
                // The voice's volume byte doubles as the drum number while a drum is asked for.
                const int n = p[8 + drumVoice - 1] & 0x1F;
                if (n < drumCount) {
                    const uint32_t c = timerCount(p, 8, 15);
                    if (c != 0) chip.triggerDrum(drumVoice - 1, drums[n].samples, drums[n].size, kEffectTimerClock / c);
                }
            }
        }
    }
    ++framePosition;
}

// Decodes one effect slot. The high nibble of the code byte holds the effect kind in bits 6 and 7
// and the voice plus one in bits 4 and 5: 0x60 is kind 1, a drum, on voice index 1. The voice's
// volume byte supplies the level or drum number.
void YmMusic::applyYm6Effect(const uint8_t* p, int codeByte, int timerByte, int countByte) {
    const int code = p[codeByte] & 0xF0;
    if ((code & 0x30) == 0) return;
    const int v = ((code >> 4) & 3) - 1;
    const uint32_t c = timerCount(p, timerByte, countByte);
    if (c == 0) return;
    const uint32_t f = kEffectTimerClock / c;
    const int parameter = p[8 + v];
    switch ((code >> 6) & 3) {
    case 0:
        chip.triggerTimerSid(v, f, parameter & 0x0F);
        break;
    case 1: {
        const int n = parameter & 0x1F;
        if (n < drumCount) chip.triggerDrum(v, drums[n].samples, drums[n].size, f);
        break;
    }
    case 2:
        chip.triggerSinusSid(v, f, parameter & 0x0F);
        break;
    default:
        chip.triggerSyncBuzzer(f, parameter & 0x0F);
        break;
    }
}

// The caller holds renderLock and passes a positive count.
void YmMusic::computeLocked(int16_t* buffer, int32_t count) {
    if (isDigiMix(songKind)) {
        renderDigiMix(buffer, count);
        return;
    }
    if (isTracker(songKind)) {
        renderTracker(buffer, count);
        return;
    }
    // A song without a frame rate never advances; one faster than the output
    // rate plays one frame per output sample.
    if (frameRate == 0) {
        std::memset(buffer, 0, static_cast<std::size_t>(count) * sizeof(int16_t));
        return;
    }
    const uint32_t rawLength = static_cast<uint32_t>(outputRate) / frameRate;
    const int32_t frameLength = rawLength == 0 ? 1 : static_cast<int32_t>(rawLength);
    // A leftover count from a song with longer frames completes the pending
    // frame at once rather than running the split backwards.
    if (samplesIntoFrame > frameLength) samplesIntoFrame = frameLength;
    while (count > 0) {
        // Renders up to the next frame boundary or the end of the request. With 882 samples per
        // frame (50 Hz), a request for 1000 from 0 splits into 882 and 118; the remaining 118
        // carry over in samplesIntoFrame. The piece that completes a frame length steps the song
        // before it is rendered.
        int32_t k = frameLength - samplesIntoFrame;
        if (k > count) k = count;
        samplesIntoFrame += k;
        if (samplesIntoFrame >= frameLength) {
            stepFrame();
            samplesIntoFrame -= frameLength;
        }
        // k is 0 when the pending frame was already full; that pass only steps the song.
        if (k > 0) {
            chip.render(buffer, k);
            buffer += k;
        }
        count -= k;
    }
}

// A time at or past the end goes to the start. A digi-mix seek also returns 0, so 0 does not mean
// the seek was refused.
uint32_t YmMusic::seekMs(uint32_t timeMs) {
    if (!songLoaded || !(attributes & AttrSeekable)) return 0;
    if (isDigiMix(songKind)) {
        seekDigiMix(timeMs);
        return 0;
    }
    if (timeMs >= songLengthMs()) timeMs = 0;
    framePosition = static_cast<int32_t>(timeMs * frameRate / 1000u);
    return timeMs;
}

extern "C" {

// A paused song gives silence but returns 1, as it is not over. The request during which the song
// ends still returns 1; the next one returns 0.
YMMUSIC_API YmBool ymMusicCompute(YmMusic* music, YmS16* buffer, YmS32 count) {
    std::lock_guard<std::mutex> guard(music->renderLock);
    if (!music->songLoaded || music->paused.load(relaxed) || music->endReached) {
        if (count > 0) std::memset(buffer, 0, static_cast<std::size_t>(count) * sizeof(YmS16));
        return music->endReached ? 0 : 1;
    }
    if (count > 0) music->computeLocked(buffer, count);
    return 1;
}

YMMUSIC_API void ymMusicStop(YmMusic* music) {
    std::lock_guard<std::mutex> guard(music->renderLock);
    music->stop();
}

YMMUSIC_API YmS32 ymMusicRestart(YmMusic* music) {
    std::lock_guard<std::mutex> guard(music->renderLock);
    music->seekMs(0);
    // Seeking does not clear this flag, and ymMusicCompute gives only silence while it is set.
    music->endReached = 0;
    return 0;
}

YMMUSIC_API YmU32 ymMusicSeek(YmMusic* music, YmU32 timeMs) {
    std::lock_guard<std::mutex> guard(music->renderLock);
    return music->seekMs(timeMs);
}

YMMUSIC_API YmU32 ymMusicGetPos(YmMusic* music) {
    std::lock_guard<std::mutex> guard(music->renderLock);
    if (!music->songLoaded || !(music->attributes & AttrSeekable)) return 0;
    if (music->frameCount <= 0 || music->frameRate == 0) return 0;
    // Precise to one frame: frame 75 at 50 Hz is 1500 ms.
    return static_cast<uint32_t>(music->framePosition) * 1000u / music->frameRate;
}

}  // extern "C"
