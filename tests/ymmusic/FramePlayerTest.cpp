// Register-dump playback: where frames land in the output, what each kind
// writes into the chip, looping, the ended state and the position controls.
// Expected output comes from a second chip fed the expected writes.
#include "BuiltinDrums.h"
#include "PlayerSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace playertest;
using songbuilder::Frame14;
using songbuilder::Frame16;

namespace {

constexpr int32_t kFrame = 882;  // 44,100 Hz / 50 frames per second

// A chip rendered up to chosen sample positions, with writes in between.
struct ReferenceChip {
    // The comparisons are exact, so this chip must be set up like the one the player uses for
    // these songs.
    Ym2149Emulator chip{2000000, 1, 44100};
    Samples out;
    ReferenceChip() { chip.reset(); }
    // Positions are absolute and must not go down: a smaller one would shrink the output and ask
    // the chip for a negative count. Rendering to the current position adds nothing.
    void renderTo(int32_t position) {
        const auto start = static_cast<int32_t>(out.size());
        out.resize(static_cast<std::size_t>(position));
        chip.render(out.data() + start, position - start);
    }
    // What every register-dump frame starts with.
    void writeCommon(const uint8_t* p) {
        // The cancels mean a timer effect lasts one frame unless the frame starts it again, so
        // expected effects must be triggered after this call. Drums are not cancelled here.
        for (int r = 0; r <= 10; ++r) chip.setRegister(r, p[r]);
        for (int v = 0; v < 3; ++v) chip.cancelTimerSid(v);
        chip.cancelSyncBuzzer();
    }
    void writeEnvelope(const uint8_t* p) {
        chip.setRegister(11, p[11]);
        chip.setRegister(12, p[12]);
        // Writing R13 restarts the envelope even with an unchanged shape, so 0xFF has to skip the
        // write altogether.
        if (p[13] != 0xFF) chip.setRegister(13, p[13]);
    }
};

// Frames where R0 names the frame, for reading the position back.
std::vector<Frame14> numberedFrames(std::size_t count) {
    auto frames = songbuilder::patternFrames<14>(count);
    // The number is one byte, so it names frames uniquely up to a count of 256.
    for (std::size_t f = 0; f < count; ++f) frames[f][0] = static_cast<uint8_t>(f);
    return frames;
}

songbuilder::Bytes ym3Song(const std::vector<Frame14>& frames, const std::string& tag = "YM3!", uint32_t loop = 0) {
    songbuilder::RegisterDump song;
    song.tag = tag;
    song.frames = frames;
    song.loopFrame = loop;
    return song.build();
}

TEST(FramePlayer, EachFrameIsWrittenBeforeThePieceThatCompletesIt) {
    auto frames = songbuilder::patternFrames<14>(12);
    // Voice A on the envelope, which restarts on every R13 byte but 0xFF,
    // an unchanged shape included.
    const uint8_t shapes[3] = {0x0C, 0x0C, 0xFF};
    for (std::size_t f = 0; f < frames.size(); ++f) {
        // Mixer value 0x3E leaves on just the tone of voice A, and bit 4 of R8 hands its level to
        // the envelope. A restart at the wrong sample then shows in the output.
        frames[f][7] = 0x3E;
        frames[f][8] = 0x10;
        frames[f][12] = 0;
        frames[f][13] = shapes[f % 3];
    }
    const auto song = ym3Song(frames);
    // Ten of the twelve frames are rendered, so the end of the song does not come into play.
    const int32_t total = 10 * kFrame;
    // The sizes are below, equal to and above a frame, with and without dividing it evenly.
    for (int32_t request : {1, 100, 441, 882, 1000, 4410, 11025}) {
        SCOPED_TRACE("request " + std::to_string(request));
        auto music = loadSong(song);
        const Samples got = pull(music.get(), total, request);

        ReferenceChip ref;
        for (int32_t j = 0; (j + 1) * kFrame <= total; ++j) {
            // The start of the request that holds the frame's last sample. With requests of 100,
            // frame 0 ends at sample 881 and is written at 800; with 1000, frame 1 ends at 1763
            // and is written at 1000.
            const int32_t pieceStart = request * (((j + 1) * kFrame - 1) / request);
            // A request that began before this frame is split at the frame boundary, so the write
            // cannot come earlier than j * kFrame.
            ref.renderTo(std::max(j * kFrame, pieceStart));
            ref.writeCommon(frames[j].data());
            ref.writeEnvelope(frames[j].data());
        }
        ref.renderTo(total);
        EXPECT_EQ(got, ref.out);
    }
}

TEST(FramePlayer, HundredSampleRequestsWriteTheFirstFrameDuringTheNinth) {
    const auto frames = numberedFrames(4);
    auto music = loadSong(ym3Song(frames));
    Samples buffer(100);
    for (int call = 1; call <= 8; ++call) ymMusicCompute(music.get(), buffer.data(), 100);
    // R0 of frame 0 is 0 before and after the write, so R2 is the register that shows whether the
    // frame has arrived.
    EXPECT_EQ(ymMusicGetRegister(music.get(), 0), 0);
    EXPECT_EQ(ymMusicGetRegister(music.get(), 2), 0);
    ymMusicCompute(music.get(), buffer.data(), 100);
    EXPECT_EQ(ymMusicGetRegister(music.get(), 2), frames[0][2]);
    // Nine calls make 900 samples: one frame of 882 and 18 samples of the next.
    EXPECT_EQ(music->framePlayer.samplesIntoFrame(), 18);
}

// The sounding registers of the effect tests: three tones at moderate levels.
Frame16 effectBaseFrame() {
    // The levels 0x0F, 0x0C and 0x0A differ per voice, so an effect that takes its level from the
    // wrong voice is heard. R13 is 0xFF and the two timer counts are 0, so an unmarked frame
    // starts nothing.
    return {0x40, 0x01, 0x80, 0x00, 0x20, 0x02, 0x10, 0x38, 0x0F, 0x0C, 0x0A, 0x00, 0x10, 0xFF, 0x00, 0x00};
}

// The two drums differ in length and content, so a wrong drum number shows. With two drums stored,
// 2 is the first number out of range.
const songbuilder::Bytes kDrum0 = {128, 200, 255, 180, 90, 30, 0, 60, 128};
const songbuilder::Bytes kDrum1 = {128, 250, 10, 240, 20, 230, 30, 220, 40, 210, 128, 128};

struct EffectCase {
    const char* name;
    const char* tag;
    std::function<void(Frame16&)> mark;           // applied to frames 0 and 1
    std::function<void(Ym2149Emulator&)> expect;  // the chip calls those frames make
};

// Integer division drops the remainder: timerHz(10, 50) is 4915, not 4915.2. Neither argument may
// be 0.
uint32_t timerHz(uint32_t predivisor, uint32_t count) { return 2457600 / (predivisor * count); }

// Slot 1 uses the high bits of R1, the top three bits of R6 and the count in R14; slot 2 uses R3,
// R8 and R15. In YM6! bits 6 and 7 give the type and bits 4 and 5 the voice plus one: 0x60 is type
// 1, a digidrum, on voice B. Predivisor indexes 1 to 4 stand for 4, 10, 16 and 50.
TEST(FramePlayer, EffectSlotsStartTheirEffectForOneFrame) {
    const auto none = [](Ym2149Emulator&) {};
    const EffectCase cases[] = {
        {"SID on voice A", "YM6!", [](Frame16& p) { p[1] |= 0x10, p[6] = 0x20 | 0x10, p[14] = 100; },
         [](Ym2149Emulator& c) { c.triggerTimerSid(0, timerHz(4, 100), 0x0F); }},
        {"digidrum on voice B from slot 2", "YM6!",
         [](Frame16& p) { p[3] |= 0x60, p[8] = (2 << 5) | 0x0C, p[9] = 0x01, p[15] = 50; },
         [](Ym2149Emulator& c) {
             // The drum number comes from the level register of the drum's own voice, here R9 = 1
             // for voice B.
             c.triggerDrum(1, kDrum1.data(), static_cast<uint32_t>(kDrum1.size()), timerHz(10, 50));
         }},
        {"sinus SID on voice C", "YM6!", [](Frame16& p) { p[1] |= 0xB0, p[6] = (3 << 5) | 0x10, p[14] = 20; },
         [](Ym2149Emulator& c) { c.triggerSinusSid(2, timerHz(16, 20), 0x0A); }},
        {"sync-buzzer with voice A's shape", "YM6!",
         [](Frame16& p) { p[3] |= 0xD0, p[8] = (4 << 5) | 0x1A, p[15] = 10; },
         [](Ym2149Emulator& c) { c.triggerSyncBuzzer(timerHz(50, 10), 0x0A); }},
        {"voice field 0 is an empty slot", "YM6!",
         [](Frame16& p) { p[1] |= 0xC0, p[3] |= 0x40, p[6] = 0x30, p[8] = 0x2F, p[14] = 9, p[15] = 9; }, none},
        {"predivisor index 0 starts nothing", "YM6!", [](Frame16& p) { p[1] |= 0x10, p[6] = 0x10, p[14] = 100; }, none},
        {"count 0 starts nothing", "YM6!", [](Frame16& p) { p[3] |= 0x50, p[8] = (1 << 5) | 0x01, p[15] = 0; }, none},
        {"drum number past the song's drums", "YM6!",
         [](Frame16& p) { p[3] |= 0x50, p[8] = (2 << 5) | 0x05, p[15] = 50; }, none},
        {"second slot replaces the first", "YM6!",
         [](Frame16& p) { p[1] |= 0x10, p[6] = 0x20, p[14] = 100, p[3] |= 0x10, p[8] = (2 << 5) | 0x0C, p[15] = 30; },
         [](Ym2149Emulator& c) { c.triggerTimerSid(0, timerHz(10, 30), 0x0C); }},
        {"YM5 SID ignores the type bits", "YM5!", [](Frame16& p) { p[1] |= 0xD0, p[6] = 0x20, p[14] = 100; },
         [](Ym2149Emulator& c) { c.triggerTimerSid(0, timerHz(4, 100), 0x0F); }},
        {"YM5 slot 2 is always a digidrum", "YM5!",
         [](Frame16& p) { p[3] |= 0x20, p[8] = (2 << 5) | 0x0C, p[9] = 0x00, p[15] = 50; },
         [](Ym2149Emulator& c) {
             // R3 is marked 0x20: voice B with type bits 0, which YM6! would read as a SID. R9 = 0
             // picks the first drum.
             c.triggerDrum(1, kDrum0.data(), static_cast<uint32_t>(kDrum0.size()), timerHz(10, 50));
         }},
        {"YM5 drum number past the song's drums", "YM5!",
         [](Frame16& p) { p[3] |= 0x20, p[8] = (2 << 5) | 0x0C, p[9] = 0x02, p[15] = 50; }, none},
    };
    for (const EffectCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Frames 0 and 1 carry the effect, so it is started twice in a row. Frame 2 is clean and
        // shows that it stops; frame 3 keeps the song from ending.
        std::vector<Frame16> frames(4, effectBaseFrame());
        c.mark(frames[0]);
        c.mark(frames[1]);
        songbuilder::HeaderDump song;
        song.tag = c.tag;
        song.frames = frames;
        song.drums = {kDrum0, kDrum1};
        auto music = loadSong(song.build());
        const Samples got = pull(music.get(), 3 * kFrame, kFrame);

        ReferenceChip ref;
        for (int j = 0; j < 3; ++j) {
            ref.renderTo(j * kFrame);
            ref.writeCommon(frames[j].data());
            ref.writeEnvelope(frames[j].data());
            // Follows the common writes because those cancel timer effects; the other order would
            // silence what was just started.
            if (j < 2) c.expect(ref.chip);
        }
        ref.renderTo(3 * kFrame);
        EXPECT_EQ(got, ref.out);
    }
}

TEST(FramePlayer, Ym2FramesPlayTheBuiltInDrumsOnVoiceC) {
    struct Case {
        const char* name;
        uint8_t r10, r12, r13;
        // The division by R12 further down happens only for a drum of 0 or more, so the case with
        // R12 = 0 does not reach it.
        int drum;  // -1: none started
    };
    const Case cases[] = {
        {"drum 5", 0x80 | 5, 200, 0x00, 5},
        {"drum 39, envelope left running", 0x80 | 39, 160, 0xFF, 39},
        {"drum 40 starts nothing", 0x80 | 40, 200, 0x00, -1},
        {"drum 127 starts nothing", 0x80 | 127, 200, 0x00, -1},
        {"count 0 starts nothing", 0x80 | 5, 0, 0x00, -1},
        {"no drum bit", 0x0C, 200, 0x00, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // R8 = 0x1F puts voice A on the envelope, so the envelope writes below affect the sound
        // while voice C plays the drum.
        Frame14 frame = {0x40, 0x01, 0x80, 0x00, 0x20, 0x02, 0x10, 0x38, 0x1F, 0x0C, c.r10, 0x30, c.r12, c.r13};
        const std::vector<Frame14> frames(3, frame);
        auto music = loadSong(ym3Song(frames, "YM2!"));
        const Samples got = pull(music.get(), 2 * kFrame, kFrame);

        ReferenceChip ref;
        for (int j = 0; j < 2; ++j) {
            ref.renderTo(j * kFrame);
            ref.writeCommon(frame.data());
            // The stored R12 and R13 do not reach the envelope: R12 serves as the drum's timer
            // count, so the period's high byte is written as 0 and the shape as 10. R13 = 0xFF
            // skips all three writes.
            if (c.r13 != 0xFF) {
                ref.chip.setRegister(11, frame[11]);
                ref.chip.setRegister(12, 0);
                ref.chip.setRegister(13, 10);
            }
            // 0x24 switches off tone and noise of voice C, turning the stored 0x38 into 0x3C. It
            // follows the drum bit alone, so drum 40, which starts nothing, still mutes the
            // voice's tone.
            if (c.r10 & 0x80) ref.chip.setRegister(7, ref.chip.getRegister(7) | 0x24);
            // The low seven bits of R10 are the drum number, and 39 is the highest that plays. The
            // rate has no predivisor: R12 = 200 gives 12288 Hz.
            if (c.drum >= 0)
                ref.chip.triggerDrum(2, builtinDrumSamples(c.drum), builtinDrumSize(c.drum), 2457600 / c.r12);
        }
        ref.renderTo(2 * kFrame);
        EXPECT_EQ(got, ref.out);
    }
}

TEST(FramePlayer, LastFrameLoopsOrEnds) {
    const auto frames = numberedFrames(4);
    struct Case {
        const char* name;
        bool loop;
        uint32_t loopStart;       // as stored after the load
        std::vector<int> played;  // frame per step, -1 for the end
    };
    const Case cases[] = {
        {"loop on", true, 2, {0, 1, 2, 3, 2, 3, 2}},
        {"loop frame outside the song", true, 9, {0, 1, 2, 3, 0, 1}},
        {"loop off", false, 2, {0, 1, 2, 3, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto music = loadSong(ym3Song(frames, "YM3b", 2), c.loop);
        // Replacing the loaded value lets a case use a loop frame outside the song. Frame 9 of 4
        // falls back to frame 0.
        music->song->loopStartFrame = c.loopStart;
        const auto steps = static_cast<int32_t>(c.played.size());
        Samples got(static_cast<std::size_t>(steps * kFrame));
        for (int32_t j = 0; j < steps; ++j) {
            // Even the step that ends the song returns 1, because it still renders a piece.
            EXPECT_EQ(ymMusicCompute(music.get(), got.data() + j * kFrame, kFrame), 1) << "step " << j;
        }
        ReferenceChip ref;
        for (int32_t j = 0; j < steps; ++j) {
            ref.renderTo(j * kFrame);
            if (c.played[j] < 0) {
                // The ending step resets the chip and renders it, so the expectation comes from a
                // reset chip instead of assumed zeros.
                ref.chip.reset();
            } else {
                ref.writeCommon(frames[c.played[j]].data());
                ref.writeEnvelope(frames[c.played[j]].data());
            }
        }
        ref.renderTo(steps * kFrame);
        EXPECT_EQ(got, ref.out);
        if (!c.loop) {
            Samples after(300, 7);
            EXPECT_EQ(ymMusicCompute(music.get(), after.data(), 300), 0);
            EXPECT_EQ(after, Samples(300, 0));
            // The position stays behind the last frame: 4 frames of 20 ms.
            EXPECT_EQ(ymMusicGetPos(music.get()), 80u);
        }
    }
}

TEST(FramePlayer, SeekAndPositionArithmetic) {
    const auto frames = numberedFrames(100);  // 2,000 ms at 50 frames per second
    struct Case {
        uint32_t seekMs, result, position;
        int nextFrame;
    };
    // The time is cut down to a whole frame: 1234 ms is frame 61, which starts at 1220 ms, yet the
    // seek returns the 1234 it was asked for. From 2000 ms on, the end of the song, the seek goes
    // to frame 0 and returns 0.
    const Case cases[] = {
        {1234, 1234, 1220, 61}, {0, 0, 0, 0}, {1999, 1999, 1980, 99}, {2000, 0, 0, 0}, {70000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("seek " + std::to_string(c.seekMs));
        auto music = loadSong(ym3Song(frames));
        // Playing five frames first moves the position to 100 ms, so the results of 0 prove a move
        // to the start. Whole frames also leave no partial frame to disturb the next pull.
        pull(music.get(), 5 * kFrame, kFrame);
        EXPECT_EQ(ymMusicSeek(music.get(), c.seekMs), c.result);
        EXPECT_EQ(ymMusicGetPos(music.get()), c.position);
        // One whole frame after the seek writes the frame that was sought, and R0 then names it.
        pull(music.get(), kFrame, kFrame);
        EXPECT_EQ(ymMusicGetRegister(music.get(), 0), c.nextFrame);
    }
    // An empty object answers as a song that cannot seek.
    auto empty = newMusic();
    EXPECT_EQ(ymMusicSeek(empty.get(), 500), 0u);
    EXPECT_EQ(ymMusicGetPos(empty.get()), 0u);
}

TEST(FramePlayer, RestartLeavesTheEndedState) {
    const auto frames = numberedFrames(3);
    Samples buffer(kFrame);
    // Plays until a call returns 0. The limit of 10 keeps a song that fails to end from hanging
    // the test.
    const auto endSong = [&](YmMusic* music) {
        int calls = 0;
        while (ymMusicCompute(music, buffer.data(), kFrame) == 1 && calls < 10) ++calls;
        // A failed assertion in a lambda leaves just the lambda, so the calling block carries on.
        ASSERT_EQ(calls, 4) << "three frames, then the step that ends the song";
    };
    {
        SCOPED_TRACE("stop and play do not leave it, restart does");
        auto music = loadSong(ym3Song(frames));
        endSong(music.get());
        ymMusicStop(music.get());
        ymMusicPlay(music.get());
        EXPECT_EQ(ymMusicCompute(music.get(), buffer.data(), kFrame), 0);
        EXPECT_EQ(ymMusicRestart(music.get()), 0);
        EXPECT_EQ(ymMusicCompute(music.get(), buffer.data(), kFrame), 1);
        EXPECT_EQ(ymMusicGetRegister(music.get(), 0), 0);
        // R0 is 0 for frame 0 and also in a freshly reset chip; R2 confirms that the frame was
        // written.
        EXPECT_EQ(ymMusicGetRegister(music.get(), 2), frames[0][2]);
    }
    {
        SCOPED_TRACE("restart does not unpause");
        auto music = loadSong(ym3Song(frames));
        endSong(music.get());
        ymMusicPause(music.get());
        ymMusicRestart(music.get());
        Samples quiet(100, 5);
        // Silence with a result of 1 means paused; an ended song would return 0.
        EXPECT_EQ(ymMusicCompute(music.get(), quiet.data(), 100), 1);
        EXPECT_EQ(quiet, Samples(100, 0));
    }
    {
        SCOPED_TRACE("a song that cannot seek only leaves the ended state");
        auto music = loadSong(ym3Song(frames));
        endSong(music.get());
        music->song->attributes &= ~AttrSeekable;
        ymMusicRestart(music.get());
        // Without the rewind the player still stands behind the last frame. The next step
        // therefore ends the song again: one call returns 1, then 0.
        EXPECT_EQ(music->framePlayer.framePosition(), 3);
        EXPECT_EQ(ymMusicCompute(music.get(), buffer.data(), kFrame), 1);
        EXPECT_EQ(ymMusicCompute(music.get(), buffer.data(), kFrame), 0);
    }
}

TEST(FramePlayer, StopRewindsButKeepsThePendingFrame) {
    const auto frames = numberedFrames(6);
    auto music = loadSong(ym3Song(frames));
    // Three whole frames write frames 0 to 2. The last 441 samples begin a frame that is not
    // complete, so frame 3 is not written yet.
    pull(music.get(), 3 * kFrame + 441, kFrame);
    ymMusicStop(music.get());
    Samples quiet(10, 5);
    // Samples rendered while stopped do not count towards the pending frame; otherwise the 440
    // below would complete it.
    ymMusicCompute(music.get(), quiet.data(), 10);
    EXPECT_EQ(quiet, Samples(10, 0));
    ymMusicPlay(music.get());
    // 441 + 440 = 881, one sample short of a frame, so R0 still holds the 2 from before the stop.
    pull(music.get(), 440, 440);
    EXPECT_EQ(ymMusicGetRegister(music.get(), 0), 2);
    // Sample 882 completes the frame. The frame written is number 0, which shows the rewind.
    pull(music.get(), 1, 1);
    EXPECT_EQ(ymMusicGetRegister(music.get(), 0), 0);
}

// Leftover samples of a song with longer frames must not run the split
// backwards past the caller's buffer.
TEST(FramePlayer, LeftoverFromLongerFramesStaysInsideTheBuffer) {
    auto music = loadSong(ym3Song(numberedFrames(4)));
    pull(music.get(), 800, 800);
    // The test needs a leftover above 441, the frame length of the next song. The load does not
    // clear it.
    ASSERT_EQ(music->framePlayer.samplesIntoFrame(), 800);

    songbuilder::HeaderDump fast;
    fast.frameRate = 100;  // 441 samples per frame
    fast.frames = std::vector<Frame16>(4, effectBaseFrame());
    for (int f = 0; f < 4; ++f) fast.frames[f][0] = static_cast<uint8_t>(0x50 + f);
    const auto bytes = fast.build();
    ASSERT_EQ(ymMusicLoadMemory(music.get(), bytes.data(), static_cast<uint32_t>(bytes.size())), 1);

    // The 16 samples behind the requested 100 hold a pattern that must survive. A split at 441 -
    // 800 = -359 would leave 459 samples to render into a buffer of 100.
    Samples buffer(100 + 16, 0x5A5A);
    EXPECT_EQ(ymMusicCompute(music.get(), buffer.data(), 100), 1);
    EXPECT_EQ(Samples(buffer.begin() + 100, buffer.end()), Samples(16, 0x5A5A));
    // The leftover already covers a whole frame, so frame 0 is written at once and the 100 samples
    // count towards the next frame.
    EXPECT_EQ(ymMusicGetRegister(music.get(), 0), 0x50);
    // 100 + 341 = 441 samples complete that frame. The excess of the old leftover is dropped, not
    // carried on.
    pull(music.get(), 341, 341);
    EXPECT_EQ(ymMusicGetRegister(music.get(), 0), 0x51);
}

TEST(FramePlayer, FrameRatesWithoutAWholeFrameLengthStaySafe) {
    {
        SCOPED_TRACE("frame rate 0: silence, no frame is played");
        auto music = loadSong(ym3Song(numberedFrames(3)));
        // Set after the load, because the loader refuses a rate of 0.
        music->song->frameRate = 0;
        Samples buffer(2000, 3);
        EXPECT_EQ(ymMusicCompute(music.get(), buffer.data(), 2000), 1);
        EXPECT_EQ(buffer, Samples(2000, 0));
        EXPECT_EQ(music->framePlayer.framePosition(), 0);
    }
    {
        SCOPED_TRACE("faster than the output: one frame per sample");
        auto music = loadSong(ym3Song(numberedFrames(3)));
        // 44100 / 88200 is 0 in whole numbers, so a frame length of at least one sample has to be
        // enforced.
        music->song->frameRate = 88200;
        Samples buffer(10);
        EXPECT_EQ(ymMusicCompute(music.get(), buffer.data(), 3), 1);
        // Three samples play frames 0, 1 and 2. The next call meets the end of the song and still
        // returns 1; the one after it returns 0.
        EXPECT_EQ(ymMusicGetRegister(music.get(), 0), 2);
        EXPECT_EQ(ymMusicCompute(music.get(), buffer.data(), 10), 1);
        EXPECT_EQ(ymMusicCompute(music.get(), buffer.data(), 10), 0);
    }
}

}  // namespace
