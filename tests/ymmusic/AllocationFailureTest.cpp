// Fails one allocation of a load at a time. This executable is linked with
// malloc and operator new wrapped, so the count below decides which
// allocation comes back null (or throws, for the throwing new).
#include "MusicFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <set>
#include <string>

namespace {
int allocationsBeforeFailure = -1;  // below 0: never fail
int failuresInjected = 0;

bool injectFailure() {
    if (allocationsBeforeFailure < 0) return false;
    if (allocationsBeforeFailure-- > 0) return false;
    ++failuresInjected;
    return true;
}
}  // namespace

extern "C" {
void* __real_malloc(std::size_t size);
void* __real__ZnamRKSt9nothrow_t(std::size_t size, const std::nothrow_t& tag);
void* __real__ZnwmRKSt9nothrow_t(std::size_t size, const std::nothrow_t& tag);
void* __real__Znwm(std::size_t size);

void* __wrap_malloc(std::size_t size) { return injectFailure() ? nullptr : __real_malloc(size); }
void* __wrap__ZnamRKSt9nothrow_t(std::size_t size, const std::nothrow_t& tag) {
    return injectFailure() ? nullptr : __real__ZnamRKSt9nothrow_t(size, tag);
}
void* __wrap__ZnwmRKSt9nothrow_t(std::size_t size, const std::nothrow_t& tag) {
    return injectFailure() ? nullptr : __real__ZnwmRKSt9nothrow_t(size, tag);
}
void* __wrap__Znwm(std::size_t size) {
    if (injectFailure()) throw std::bad_alloc();
    return __real__Znwm(size);
}
}

namespace {

using namespace formats_test;
using namespace songbuilder;

struct Song {
    const char* name;
    Bytes bytes;
};

std::vector<Song> songs() {
    RegisterDump ym2;
    ym2.tag = "YM2!";
    ym2.frames = patternFrames<14>(5);
    HeaderDump ym6;
    ym6.frames = patternFrames<16>(6);
    ym6.drums = {{1, 2}, {}, {3}};
    ym6.attributes = kInterleaved | kFourBitDrums;
    MixSong mix;
    mix.flags = 0;
    mix.samples = {1, 2, 3, 4};
    mix.blocks = {{0, 2, 3, 1000}, {2, 2, 1, 1000}};
    TrackerSong tracker;
    tracker.attributes = kInterleaved;
    tracker.samples = {{{1, 2}, 1, {}}, {{}, 0, {}}};
    tracker.lines = {{TrackerCell{0, 63, true, 440}}, {}};
    ArchiveMember packed;
    packed.song = ym6.build();
    return {{"YM2!", ym2.build()},
            {"YM6!", ym6.build()},
            {"MIX1", mix.build()},
            {"YMT2", tracker.build()},
            {"packed", packed.build()}};
}

// Whichever allocation fails, the load reports a memory message, leaves the
// object empty and leaks nothing; the next load works.
TEST(AllocationFailure, EveryFailedAllocationFailsTheLoadCleanly) {
    const std::set<std::string> memoryMessages = {"MALLOC Error", "MALLOC Failed !",
                                                  "Malloc error in deInterleave()\n"};
    auto music = newMusic();
    for (const Song& song : songs()) {
        int failed = 0;
        for (int n = 0;; ++n) {
            failuresInjected = 0;
            allocationsBeforeFailure = n;
            const bool loaded = loadBytes(music.get(), song.bytes);
            allocationsBeforeFailure = -1;
            if (failuresInjected == 0) {
                EXPECT_TRUE(loaded) << song.name << ": " << music->lastError;
                break;
            }
            ++failed;
            ASSERT_FALSE(loaded) << song.name << " with allocation " << n << " failing";
            EXPECT_TRUE(memoryMessages.count(music->lastError))
                << song.name << " allocation " << n << ": " << music->lastError;
            EXPECT_FALSE(music->loaded());
            EXPECT_EQ(music->player, nullptr);
        }
        EXPECT_GT(failed, 3) << song.name;  // the song buffer, texts and labels at least
        ASSERT_TRUE(loadBytes(music.get(), song.bytes)) << song.name;
    }
}

}  // namespace
