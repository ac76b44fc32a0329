// Writes one small song of every kind into a directory, as the seed corpus
// of the song-load fuzzer (the directory is created when missing).
#include "SongBuilder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace songbuilder;

namespace {

// Binary mode keeps the bytes exact, and a seed of the same name from an earlier run is replaced.
void write(const std::string& dir, const char* name, const Bytes& bytes) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    // An existing directory is fine, so the writer can be run again on the same corpus.
    std::filesystem::create_directories(dir);

    for (const char* tag : {"YM2!", "YM3!", "YM3b"}) {
        RegisterDump song;
        song.tag = tag;
        song.frames = patternFrames<14>(6);
        song.loopFrame = 2;
        // The last two characters of the tag keep the names apart: dump_2!, dump_3! and dump_3b.
        write(dir, (std::string("dump_") + tag[2] + tag[3]).c_str(), song.build());
    }

    HeaderDump ym6;
    ym6.frames = patternFrames<16>(8);
    ym6.frames[1][1] |= 0x30;  // an effect code in the first slot
    // The second drum is empty, which seeds the zero-length case beside an ordinary one.
    ym6.drums = {{128, 200, 40}, {}};
    write(dir, "ym6_interleaved", ym6.build());
    // The copy keeps the frames, the effect code and the drums, so only the fields set below
    // differ from the ym6 seed.
    HeaderDump ym5 = ym6;
    ym5.tag = "YM5!";
    ym5.attributes = kFourBitDrums;
    ym5.extra = {1, 2, 3};
    ym5.loopFrame = 3;
    write(dir, "ym5_fourbit", ym5.build());
    ArchiveMember packed;
    // The member wraps the same bytes as ym6_interleaved, so the fuzzer gets one song both bare
    // and packed.
    packed.song = ym6.build();
    write(dir, "ym6_packed", packed.build());

    MixSong mix;
    mix.flags = 0;
    // The 64 samples climb from 0 to 252 in steps of 4, so the last one still fits in a byte.
    for (int i = 0; i < 64; ++i) mix.samples.push_back(static_cast<uint8_t>(i * 4));
    mix.blocks = {{0, 32, 2, 11025}, {16, 48, 3, 22050}};
    write(dir, "mix1", mix.build());

    for (const char* tag : {"YMT1", "YMT2"}) {
        TrackerSong tracker;
        tracker.tag = tag;
        tracker.voiceCount = 3;
        tracker.attributes = kInterleaved | 0x20000000u;
        tracker.samples = {{{128, 160, 200, 160, 128, 90, 60, 90}, 4, {}}, {{100, 156}, 2, {}}};
        // The lines hold two, two and one cells, each fewer than the three voices declared above.
        tracker.lines = {{TrackerCell{0, 63, true, 440}, TrackerCell{1, 30, false, 220}},
                         {TrackerCell{0xFF, 40, true, 660}, TrackerCell{5, 30, false, 110}},
                         {TrackerCell{1, 63, true, 0}}};
        write(dir, tag, tracker.build());
    }
    return 0;
}
