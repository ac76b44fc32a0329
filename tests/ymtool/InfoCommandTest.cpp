// ymtool info: the texts, every detail the library tells of each kind of
// song, as text and JSON, for every song length, and the CRC of packed songs.
#include "ToolRunner.h"

#include <gtest/gtest.h>

using namespace tooltest;
using namespace songbuilder;

namespace {

// Uses EXPECT, so one run reports all the missing parts and not just the first. It takes an
// initializer list, which is why the table-driven tests below, whose parts sit in vectors, loop
// over them on their own.
void expectParts(const std::string& text, std::initializer_list<std::string> parts) {
    for (const std::string& part : parts) EXPECT_TRUE(contains(text, part)) << part << " in " << text;
}

TEST(InfoCommand, PrintsTheSongAsTextOrJson) {
    HeaderDump song;
    song.frames = patternFrames<16>(125);  // 2.5 s at 50 frames per second
    song.title = "Say \"hi\"\\";
    // A hex escape runs on over every hex digit that follows it, so the letter after each one here
    // must not be a to f. The r and the m end them.
    song.author = "J\xe9r\xf4me";
    song.comment = "line\nbreak \xc3\xa9";
    const std::string path = scratch("info.ym");
    writeFile(path, song.build());

    const Result json = ymtool("info --json " + path);
    ASSERT_EQ(json.status, 0) << json.err;
    // 125 frames at 50 a second are 2500 ms. The whole seconds are cut off, not rounded, so 2.5 s
    // gives a durationSeconds of 2.
    expectParts(json.out, {"\"title\": \"Say \\\"hi\\\"\\\\\"", "\"author\": \"J\\u00e9r\\u00f4me\"",
                           "\"comment\": \"line\\nbreak \xc3\xa9\"", "\"formatName\": \"YM 6\"",
                           "\"playerName\": \"YM-Chip driver\"", "\"durationMs\": 2500", "\"durationSeconds\": 2",
                           "\"seekable\": true", "\"frameRate\": 50", "\"frames\": 125", "\"packed\": false"});
    EXPECT_EQ(json.out.front(), '{');
    // The object closes with one newline directly after the brace, so the output is a single
    // complete JSON value and a finished line.
    EXPECT_EQ(json.out.substr(json.out.size() - 2), "}\n");

    const Result text = ymtool("info " + path);
    ASSERT_EQ(text.status, 0);
    expectParts(text.out, {"format:     YM 6", "duration:   0:02.500 (2500 ms)", "frames:     125", "frame rate: 50 Hz",
                           "packed:     no"});
}

// Every field of the song's details, in both forms, for each kind; short
// songs included, whose frame count and rate used to be left out.
TEST(InfoCommand, ShowsEveryDetailOfEachKind) {
    HeaderDump half;
    // The rate is left at the builder's default of 50, so 25 frames are 500 ms. This song also
    // pins the other defaults: loop frame 0, a chip clock of 2000000 and the interleaved bit alone
    // as attributes.
    half.frames = patternFrames<16>(25);  // half a second
    HeaderDump ym5;
    ym5.tag = "YM5!";
    ym5.frames = patternFrames<16>(90);
    ym5.frameRate = 300;  // 0.3 s
    ym5.loopFrame = 40;
    ym5.clock = 1000000;
    // Interleaved is bit 0 and signed samples is bit 1, so the two give 3. The text form names
    // both bits, while the mix song below shows bit 1 alone as 0x2.
    ym5.attributes = kInterleaved | kSignedSamples;
    ym5.drums = {Bytes(8, 1), Bytes(9, 2)};
    RegisterDump ym3b;
    ym3b.tag = "YM3b";
    ym3b.frames = patternFrames<14>(7);
    // The loop frame shows in the format name, "YM 3b (loop)", and in its own field, but the kind
    // stays plain YM3. The 7 frames last 7 x 20 = 140 ms.
    ym3b.loopFrame = 3;
    MixSong mix;
    mix.samples = Bytes(2205, 0);
    // A block is start, length, plays and rate: 2205 samples x 2 plays / 22050 Hz is 200 ms, and
    // 1000 / 10000 Hz is 100 ms. A mix has no frames, so its frame count and rate are expected as
    // 0.
    mix.blocks = {{0, 2205, 2, 22050}, {0, 1000, 1, 10000}};  // 200 ms + 100 ms
    TrackerSong tracker;
    tracker.tag = "YMT1";
    tracker.voiceCount = 6;
    // Reported as stored, but not used for the length: the 10 lines last 200 ms, which is 50 lines
    // a second. At 20 a second they would last 500 ms.
    tracker.frameRate = 20;
    tracker.loopFrame = 2;
    // The cells of a line must agree with voiceCount above, which is set separately.
    tracker.lines.assign(10, std::vector<TrackerCell>(6));
    // The samples of a tracker song are counted in the digidrums field, so these three are
    // expected there.
    tracker.samples.resize(3);
    for (auto& sample : tracker.samples) sample.data = Bytes(4, 128);

    struct Case {
        // Names both the scratch file and the failure trace, so it has to be unique within the
        // table and fit for a file name.
        const char* name;
        Bytes song;
        std::vector<std::string> json;
        std::vector<std::string> text;
    };
    const Case cases[] = {
        {"half",
         half.build(),
         {"\"durationMs\": 500", "\"kind\": \"YM6\"", "\"frames\": 25", "\"frameRate\": 50", "\"loopFrame\": 0",
          "\"chipClock\": 2000000", "\"attributes\": 1", "\"digidrums\": 0", "\"mixBlocks\": 0",
          "\"trackerVoices\": 0"},
         {"duration:   0:00.500 (500 ms)", "frames:     25", "frame rate: 50 Hz", "kind:       YM6"}},
        {"ym5",
         ym5.build(),
         {"\"durationMs\": 300", "\"kind\": \"YM5\"", "\"frames\": 90", "\"frameRate\": 300", "\"loopFrame\": 40",
          "\"chipClock\": 1000000", "\"attributes\": 3", "\"digidrums\": 2"},
         {"frames:     90", "frame rate: 300 Hz", "loop frame: 40", "chip clock: 1000000 Hz",
          "attributes: 0x3 (interleaved, signed samples)", "digidrums:  2"}},
        {"ym3b",
         ym3b.build(),
         {"\"durationMs\": 140", "\"kind\": \"YM3\"", "\"frames\": 7", "\"loopFrame\": 3",
          "\"formatName\": \"YM 3b (loop)\""},
         {"duration:   0:00.140 (140 ms)", "frames:     7", "loop frame: 3"}},
        {"mix",
         mix.build(),
         {"\"durationMs\": 300", "\"kind\": \"digi-mix\"", "\"frames\": 0", "\"frameRate\": 0", "\"chipClock\": 0",
          "\"attributes\": 2", "\"mixBlocks\": 2"},
         {"kind:       digi-mix", "mix blocks: 2", "attributes: 0x2 (signed samples)"}},
        {"tracker",
         tracker.build(),
         {"\"durationMs\": 200", "\"kind\": \"tracker\"", "\"frames\": 10", "\"frameRate\": 20", "\"loopFrame\": 2",
          "\"digidrums\": 3", "\"trackerVoices\": 6"},
         {"kind:       tracker", "voices:     6", "digidrums:  3", "frame rate: 20 Hz"}},
    };
    // Both forms are read from the same file, so a detail that only one of them shows is caught. A
    // failing ASSERT ends the whole test and the remaining kinds are then not run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch(std::string(c.name) + ".ym");
        writeFile(path, c.song);
        const Result json = ymtool("info --json " + path);
        ASSERT_EQ(json.status, 0) << json.err;
        for (const std::string& part : c.json) EXPECT_TRUE(contains(json.out, part)) << part << " in " << json.out;
        const Result text = ymtool("info " + path);
        ASSERT_EQ(text.status, 0) << text.err;
        for (const std::string& part : c.text) EXPECT_TRUE(contains(text.out, part)) << part << " in " << text.out;
    }
}

// Info refuses a packed song whose data do not match their CRC-16; with
// --strict the load takes it as the library does by default, and info still
// says whether the data match.
TEST(InfoCommand, TellsWhetherAPackedSongMatchesItsCrc) {
    const Bytes song = threeToneSong();
    ArchiveMember sound;
    sound.song = song;
    ArchiveMember damaged = sound;
    // The packed data come from the undamaged song, while the flipped bit below goes into the
    // member's own copy, from which the header's CRC is made. The archive therefore still unpacks
    // to a loadable song, and only the CRC disagrees.
    damaged.packed = ArchiveMember::runCoding(song);
    // One flipped bit leaves the length as it was, so no size check can fail before the CRC is
    // compared, and a CRC-16 always notices a single changed bit.
    damaged.song[100] ^= 0x01;  // the header's CRC is of other data
    struct Case {
        const char* name;
        Bytes archive;
        // Pasted directly before the path, so options that are not empty must end in a space.
        const char* options;
        // For the damaged song this stops before the CRC values, so the test does not depend on
        // them. The sound one is matched to the end of its line.
        const char* text;
        const char* json;
    };
    const Case cases[] = {
        {"sound", sound.build(), "", "packed:     -lh5-, CRC-16 matches\n", "\"crcMatches\": true"},
        {"damaged", damaged.build(), "--strict ", "packed:     -lh5-, damaged archive: the unpacked data's CRC-16 is",
         "\"crcMatches\": false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch(std::string(c.name) + ".lzh");
        writeFile(path, c.archive);
        const Result text = ymtool(std::string("info ") + c.options + path);
        ASSERT_EQ(text.status, 0) << text.err;
        EXPECT_TRUE(contains(text.out, c.text)) << text.out;
        // The frame count shows that the song itself was read in both cases, the damaged one
        // included.
        EXPECT_TRUE(contains(text.out, "frames:     50")) << text.out;
        const Result json = ymtool(std::string("info --json ") + c.options + path);
        EXPECT_TRUE(contains(json.out, c.json)) << json.out;
        // The header checksum is expected to match even in the damaged archive: it covers the
        // member's header, not the packed data, so the two results have to be reported apart.
        EXPECT_TRUE(contains(json.out, "\"packed\": true, \"headerChecksumMatches\": true")) << json.out;
    }
    // The loop above has left damaged.lzh in place, and this part reuses it, now without --strict.
    const std::string path = scratch("damaged.lzh"), wav = scratch("damaged.wav");
    for (const std::string& command : {"info " + path, "render " + path + " -o " + wav}) {
        SCOPED_TRACE(command);
        const Result refused = ymtool(command);
        EXPECT_EQ(refused.status, 1);
        // Nothing may reach standard output before the refusal, so a caller that reads it never
        // sees half a description.
        EXPECT_EQ(refused.out, "");
        EXPECT_TRUE(contains(refused.err, "damaged: the packed data do not match their checksum")) << refused.err;
        EXPECT_FALSE(exists(wav));
    }
}

// Songs of other programs carry other bytes after the tag: info and render
// take them and say so, --strict refuses them as the library does by
// default.
TEST(InfoCommand, SongsWithAnotherCheckTextLoadUnlessStrict) {
    HeaderDump other;
    // The info line expected below lists these same eight bytes in hex, in file order, so the two
    // must be changed together.
    other.check = "Hv3kT9sB";
    other.frames = patternFrames<16>(25);
    ArchiveMember packedOther;
    packedOther.song = other.build();
    const std::string plain = scratch("other_check.ym"), packed = scratch("other_check.lzh");
    writeFile(plain, other.build());
    writeFile(packed, packedOther.build());
    // The packed copy takes the same checks as the plain one, which shows that the check text is
    // also examined in a song that had to be unpacked first.
    for (const std::string& path : {plain, packed}) {
        SCOPED_TRACE(path);
        const Result text = ymtool("info " + path);
        ASSERT_EQ(text.status, 0) << text.err;
        EXPECT_TRUE(contains(text.out, "check text: other, 48 76 33 6b 54 39 73 42 (")) << text.out;
        EXPECT_TRUE(contains(ymtool("info --json " + path).out, "\"checkText\": \"other\"")) << text.out;
        const std::string wav = scratch("other_check.wav");
        EXPECT_EQ(ymtool("render " + path + " -o " + wav).status, 0);
        EXPECT_TRUE(exists(wav));
        // The strict runs below, which use the same name, check that no file appears, and the next
        // round renders to it again. A file left here would fail both.
        std::remove(wav.c_str());

        for (const std::string& command : {"info --strict " + path, "render --strict " + path + " -o " + wav}) {
            SCOPED_TRACE(command);
            const Result strict = ymtool(command);
            EXPECT_EQ(strict.status, 1);
            EXPECT_TRUE(contains(strict.err, "(Not a valid YM format !)")) << strict.err;
            EXPECT_FALSE(exists(wav));
        }
    }
    // The builder's own check text counts as the standard one.
    HeaderDump standard;
    standard.frames = patternFrames<16>(5);
    const std::string standardPath = scratch("standard_check.ym");
    writeFile(standardPath, standard.build());
    EXPECT_TRUE(contains(ymtool("info " + standardPath).out, "check text: standard\n"));
    // A register dump has no such text after its tag, which is reported as "none" and not as
    // "other".
    RegisterDump ym3;
    ym3.frames = patternFrames<14>(5);
    const std::string ym3Path = scratch("no_check.ym");
    writeFile(ym3Path, ym3.build());
    EXPECT_TRUE(contains(ymtool("info " + ym3Path).out, "check text: none")) << ymtool("info " + ym3Path).out;
}

// Lengths past the largest YmS32 of milliseconds: exact from the frames,
// and never a negative time where the library can only say its largest.
TEST(InfoCommand, LongSongsShowTheirTrueLengthAndNoNegativeTime) {
    // The smallest count that overflows at this rate: 2,147,484 x 1000 ms is 353 above the largest
    // YmS32, 2,147,483,647, while one frame fewer would still fit.
    HeaderDump dump;  // 2,147,484 silent frames at one a second
    dump.frameRate = 1;
    dump.attributes = 0;
    dump.frames.resize(2147484);
    // As many lines at "one a second", which play 50 a second all the same.
    TrackerSong tracker;
    tracker.voiceCount = 1;
    tracker.frameRate = 1;
    // Set by hand because the lines vector stays empty: the builder writes the header for this
    // count and the line data are appended below.
    tracker.frameCount = 2147484;
    tracker.attributes = 0;
    Bytes trackerBytes = tracker.build();
    // Each line is one cell of 4 bytes, as there is one voice, so 8,589,936 zero bytes supply all
    // the lines the header declares.
    trackerBytes.resize(trackerBytes.size() + 4u * 2147484u, 0);
    MixSong mix;  // 32 plays of 1,000,000 samples at 11 Hz
    mix.samples = Bytes(1000000, 0);
    // 32 x 1,000,000 / 11 Hz is about 2,909,090,909 ms, too much for a YmS32. The expected time is
    // therefore the largest value itself, 35791:23.647.
    mix.blocks = {{0, 1000000, 32, 11}};
    struct Case {
        const char* name;
        Bytes song;
        std::string text;
        std::string json;
    };
    // 2,147,484 s are 35791 minutes and 24 s. The tracker's lines take 20 ms each, so 42,949,680
    // ms or 715 minutes and 49.68 s. The comma after each JSON number makes sure that no further
    // digits follow.
    const Case cases[] = {
        {"frames", dump.build(), "duration:   35791:24.000 (2147484000 ms)",
         "\"durationMs\": 2147484000, \"durationSeconds\": 2147484,"},
        {"tracker", trackerBytes, "duration:   715:49.680 (42949680 ms)",
         "\"durationMs\": 42949680, \"durationSeconds\": 42949,"},
        {"mix", mix.build(), "duration:   35791:23.647 (2147483647 ms)", "\"durationMs\": 2147483647,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch(std::string(c.name) + "_long.ym");
        writeFile(path, c.song);
        const Result text = ymtool("info " + path);
        ASSERT_EQ(text.status, 0) << text.err;
        // The newline is part of the match, so nothing may follow the length on its line.
        EXPECT_TRUE(contains(text.out, c.text + "\n")) << text.out;
        EXPECT_TRUE(contains(ymtool("info --json " + path).out, c.json));
        // The frames alone come to some 34 MB, so each file goes as soon as its case is done.
        std::remove(path.c_str());
    }
}

// Several songs: a text block each, headed by its file, or a JSON array
// that another reader takes; one that does not load has its message and,
// in the array, its error, and the exit status says so.
TEST(InfoCommand, ShowsSeveralSongs) {
    HeaderDump first;
    first.title = "First";
    first.frames = patternFrames<16>(50);
    RegisterDump second;
    second.frames = patternFrames<14>(25);
    const std::string a = scratch("first.ym"), b = scratch("second.ym"), junk = scratch("several_junk.ym");
    writeFile(a, first.build());
    writeFile(b, second.build());
    writeFile(junk, Bytes(20, 'x'));

    // The junk file stands between two good songs, so the output proves that a failure does not
    // stop the songs after it. The last song comes through "-", with the shell redirecting its
    // file.
    const Result text = ymtool("info " + a + " " + junk + " - < " + b);
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.err, "ymtool info: " + junk + ": not a YM song: unknown format tag (Unknow YM format !)\n");
    // With a start position of 0, rfind can match only at the very beginning, so this is a test
    // for a prefix that does not search the rest of the output.
    EXPECT_EQ(text.out.rfind("file:       " + a + "\ntitle:      First\n", 0), 0u) << text.out;
    // One blank line parts the blocks, and the song that failed leaves neither a block nor a
    // second blank line between its neighbours.
    EXPECT_TRUE(contains(text.out, "packed:     no\n\nfile:       standard input\ntitle:      Unknown\n")) << text.out;
    EXPECT_TRUE(contains(text.out, "duration:   0:00.500 (500 ms)\n")) << text.out;

    const Result json = ymtool("info --json " + a + " " + junk + " " + b);
    EXPECT_EQ(json.status, 1);
    const std::string check = scratch("several.json");
    writeFile(check, Bytes(json.out.begin(), json.out.end()));
    // The script stands in single quotes for the shell and so may use only double quotes itself.
    // An entry without a title shows its error instead, and a missing duration becomes None.
    const Result read = shell(
        "python3 -c 'import json,sys; print([(o[\"file\"].split(\"/\")[-1], "
        "o.get(\"title\", o.get(\"error\")), o.get(\"durationMs\")) for o in "
        "json.load(open(sys.argv[1]))])' " +
        check);
    EXPECT_EQ(read.out,
              "[('first.ym', 'First', 1000), ('several_junk.ym', 'not a YM song: unknown format tag (Unknow YM format "
              "!)', None), ('second.ym', 'Unknown', 500)]\n")
        << read.err << json.out;

    // One song prints as it always did: no file line, one object.
    EXPECT_EQ(ymtool("info " + a).out.rfind("title:      First\n", 0), 0u);
    // A single song gives a bare object, not an array of one, so a reader has to expect a
    // different outer type from two songs on.
    EXPECT_EQ(ymtool("info --json " + a).out.rfind("{\"title\": \"First\"", 0), 0u);
}

}  // namespace
