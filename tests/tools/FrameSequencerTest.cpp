#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameSequencer.h"
#include "SongParser.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr uint32_t kClock = 1773400;

// Compiles a song of steps of two frames and four steps a bar.
std::vector<songc::Frame> Sequence(const std::string& body) {
    return songc::SequenceFrames(songc::ParseSong("step 2\nbar 4\n" + body));
}

std::vector<int> Register(const std::vector<songc::Frame>& frames, int reg) {
    std::vector<int> values;
    for (const songc::Frame& frame : frames) values.push_back(frame[reg]);
    return values;
}

std::vector<int> TonePeriods(const std::vector<songc::Frame>& frames, int voice) {
    std::vector<int> values;
    for (const songc::Frame& frame : frames) values.push_back(frame[2 * voice] | (frame[2 * voice + 1] & 0x0F) << 8);
    return values;
}

TEST(TonePeriod, FollowsTheChipClockAndStaysWithinTwelveBits) {
    EXPECT_EQ(songc::TonePeriod(kClock, 6900), 252);   // a4, 440 Hz
    EXPECT_EQ(songc::TonePeriod(kClock, 3300), 2015);  // a1, 55 Hz
    EXPECT_EQ(songc::TonePeriod(kClock, 3350), 1958);  // a quarter tone higher
    EXPECT_EQ(songc::TonePeriod(kClock, 0), 4095);     // far below the chip's range
}

TEST(FrameSequencer, HoldsNotesThroughTheVolumeTableAndItsLoop) {
    const auto frames = Sequence(R"(
instrument i
  volume 15 12 | 9 8
end
pattern p i
  a4 . . .
end
pattern q i
  . - . a4
end
order
  p - -
  q - -
end
)");
    ASSERT_EQ(frames.size(), 16u);
    // A note held into the next bar keeps its table running; a hold after a
    // rest stays silent.
    EXPECT_THAT(Register(frames, 8), ElementsAre(15, 12, 9, 8, 9, 8, 9, 8, 9, 8, 0, 0, 0, 0, 15, 12));
    EXPECT_THAT(Register(frames, 7),
                ElementsAreArray(std::vector<int>{0x3E, 0x3E, 0x3E, 0x3E, 0x3E, 0x3E, 0x3E, 0x3E, 0x3E, 0x3E, 0x3F,
                                                  0x3F, 0x3F, 0x3F, 0x3E, 0x3E}));
    EXPECT_THAT(Register(frames, 9), ::testing::Each(0));
}

TEST(FrameSequencer, CyclesChordsPerFrameAndTransposesFromTheOrder) {
    const auto frames = Sequence(R"(
chord m 0 3 7
instrument i
  volume 10
end
instrument loud
  volume 14
end
pattern p i
  a3:m . . .
end
order
  - - p+3@loud
end
)");
    const int c4 = songc::TonePeriod(kClock, 6000), eb4 = songc::TonePeriod(kClock, 6300),
              g4 = songc::TonePeriod(kClock, 6700);
    EXPECT_THAT(TonePeriods(frames, 2), ElementsAre(c4, eb4, g4, c4, eb4, g4, c4, eb4));
    EXPECT_THAT(Register(frames, 10), ::testing::Each(14));
    EXPECT_THAT(Register(frames, 7), ::testing::Each(0x3B));
}

TEST(FrameSequencer, LetsADrumBorrowTheVoiceAndHandsItBack) {
    const auto frames = Sequence(R"(
instrument tone
  volume 15 14 13 12 11 10 9 8
end
instrument hat
  volume 10 7 4
  mixer n
  noise 3
end
drum h hat c4
pattern p tone
  a4 *h . .
end
order
  p - -
end
)");
    // The hat lasts three frames; the note's volume table ran on beneath it.
    EXPECT_THAT(Register(frames, 8), ElementsAre(15, 14, 10, 7, 4, 10, 9, 8));
    EXPECT_THAT(Register(frames, 7), ElementsAre(0x3E, 0x3E, 0x37, 0x37, 0x37, 0x3E, 0x3E, 0x3E));
    EXPECT_THAT(Register(frames, 6), ElementsAre(0, 0, 3, 3, 3, 3, 3, 3));
    const int a4 = songc::TonePeriod(kClock, 6900);
    EXPECT_EQ(TonePeriods(frames, 0)[5], a4);
}

TEST(FrameSequencer, DrivesTheBuzzEnvelopeAtTheNotesPitch) {
    const auto frames = Sequence(R"(
instrument saw
  volume 15 15 15 0
  mixer -
  buzz 8
end
pattern p saw
  a2 . e2 .
end
order
  - p -
end
)");
    EXPECT_THAT(Register(frames, 9), ElementsAre(0x10, 0x10, 0x10, 0, 0x10, 0x10, 0x10, 0));
    // Envelope period = clock / (256 * f): 63 for 110 Hz, 84 for 82.4 Hz,
    // kept while the voice is silent.
    EXPECT_THAT(Register(frames, 11), ElementsAre(63, 63, 63, 63, 84, 84, 84, 84));
    EXPECT_THAT(Register(frames, 12), ::testing::Each(0));
    // The shape is written, restarting the envelope, only where a note starts.
    EXPECT_THAT(Register(frames, 13), ElementsAre(8, 0xFF, 0xFF, 0xFF, 8, 0xFF, 0xFF, 0xFF));
    EXPECT_THAT(Register(frames, 7), ::testing::Each(0x3F));
}

TEST(FrameSequencer, SlidesIntoAMarkedNoteAndVibratesAfterTheDelay) {
    const auto frames = Sequence(R"(
instrument i
  volume 12
  glide 2
  vibrato 3 40 4
end
pattern p i
  a4 ~b4 . .
end
order
  p - -
end
)");
    auto period = [](int cents) { return songc::TonePeriod(kClock, cents); };
    // Slide from a4 over two frames; the vibrato (delay 3, 40 cents, 4
    // frames a cycle) counts from the new note's start.
    EXPECT_THAT(TonePeriods(frames, 0), ElementsAre(period(6900), period(6900), period(6900), period(7000),
                                                    period(7100), period(7100), period(7140), period(7100)));
}

}  // namespace
