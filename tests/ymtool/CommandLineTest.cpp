// What every subcommand shares: the overview, --version, each command's help
// with every option explained, the one argument parser's errors, standard
// input as "-", and the plain explanations of the library's load messages.
#include "ToolRunner.h"
#include "ymMusic.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <set>
#include <utility>
#include <vector>

using namespace tooltest;
using namespace songbuilder;

namespace {

// Both halves of the version line are compared with the same macro from ymMusic.h, so the test
// fails if the tool reports a version other than that of the header compiled in here.
TEST(CommandLine, VersionAndOverview) {
    const Result version = ymtool("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "ymtool " YMMUSIC_VERSION_STRING " (ymmusic library " YMMUSIC_VERSION_STRING ")\n");

    // Help that was asked for is a success: it goes to standard output with status 0 and leaves
    // standard error empty.
    for (const char* args : {"--help", "-h", "help"}) {
        SCOPED_TRACE(args);
        const Result r = ymtool(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        for (const char* part : {"info ", "render ", "play ", "pack ", "unpack ", "help COMMAND", "--version",
                                 "0  success", "1  a song, file or device error", "2  a usage error"})
            EXPECT_TRUE(contains(r.out, part)) << part << " in " << r.out;
    }
    // With no command at all the usage text is an error report, so it has to arrive on standard
    // error with status 2.
    const Result bare = ymtool("");
    EXPECT_EQ(bare.status, 2);
    EXPECT_TRUE(contains(bare.err, "usage: ymtool COMMAND"));
}

TEST(CommandLine, EveryCommandExplainsEveryOption) {
    struct Case {
        const char* command;
        std::vector<std::string> options;
    };
    // The options are written as the help prints them, with the short form and the value's
    // placeholder. Only forms listed here are looked up, so a new option needs its entry in this
    // table to be checked.
    const Case cases[] = {
        {"info", {"--json"}},
        {"render",
         {"-o, --output OUT", "--seconds S", "--samples N", "--loop", "--no-lowpass", "--seek MS", "--chunk N",
          "--mute VOICES"}},
        {"play", {"--loop", "--seek MS", "--mute VOICES"}},
        {"pack", {"-o, --output OUT"}},
        {"unpack", {"-o, --output OUT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const Result help = ymtool(std::string("help ") + c.command);
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        // With a start position of 0, rfind can match only at the very beginning, so this tests
        // that the help starts with the command's own usage line.
        EXPECT_EQ(help.out.rfind(std::string("usage: ymtool ") + c.command + " ", 0), 0u) << help.out;
        for (const char* form : {" --help", " -h"}) {
            const Result again = ymtool(c.command + std::string(form));
            EXPECT_EQ(again.status, 0);
            EXPECT_EQ(again.out, help.out);
        }
        std::vector<std::string> options = c.options;
        // Each command takes the help option, so it is added here instead of being repeated in
        // each row.
        options.push_back("-h, --help");
        // The option becomes part of a regular expression, so each hyphen and comma gets a
        // backslash first: --json turns into \-\-json. A match needs a new line indented by 2 to 6
        // spaces and an explanation of at least nine characters, the first a letter or digit, so a
        // bare option name fails.
        for (const std::string& option : options) {
            // The option, two spaces or more, then its explanation.
            const std::regex line("\n {2,6}" + std::regex_replace(option, std::regex(R"([-,])"), R"(\$&)") +
                                  R"( {2,}[a-zA-Z0-9][^\n]{8,})");
            EXPECT_TRUE(std::regex_search(help.out, line)) << option << " in\n" << help.out;
        }
    }
    const Result unknown = ymtool("help frobnicate");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(contains(unknown.err, "unknown command 'frobnicate'"));
}

TEST(CommandLine, UsageErrorsAndSongErrors) {
    const std::string song = threeToneSongFile();
    const std::string junk = scratch("junk.ym");
    // The first four bytes are no format tag the library knows, so the file can be opened and read
    // but is refused as a song: status 1, not 2.
    writeFile(junk, Bytes{'N', 'O', 'P', 'E', 0, 1, 2, 3});
    const std::string out = scratch("x.wav");
    const std::string folder = scratch("");
    struct Case {
        std::string args;
        int status;
        const char* message;
    };
    // Each message is a fragment that standard error must contain. Several rows sit right at a
    // limit: the song lasts 1000 ms, so --seek 1000 is the first position outside it, and 7999 and
    // 192001 are one step beyond the accepted rates. 4000000000 is above the largest signed 32-bit
    // number, 2147483647, and must be refused with its value intact. After a lone --, the word
    // --json is a file name, so that row ends in a file error with status 1.
    const Case cases[] = {
        {"frobnicate", 2, "unknown command"},
        {"info", 2, "no song given"},
        {"info --xml " + song, 2, "unknown option '--xml'"},
        {"info -x " + song, 2, "unknown option '-x'"},
        {"info --json=yes " + song, 2, "--json takes no value"},
        {"render " + song, 2, "no output"},
        {"render -o " + out, 2, "no song given"},
        {"render " + song + " -o", 2, "-o needs a file name"},
        {"render " + song + " -o " + scratch("x.mp3"), 2, ".wav or .raw"},
        {"render " + song + " -o " + out + " --seconds soon", 2, "--seconds needs a number of seconds, not 'soon'"},
        {"render " + song + " -o " + out + " --seconds -1", 2, "--seconds"},
        {"render " + song + " -o " + out + " --samples 10 --seconds 1", 2, "not both"},
        {"render " + song + " -o " + out + " --chunk 0", 2, "--chunk"},
        {"render " + song + " -o " + out + " --seek", 2, "--seek needs milliseconds"},
        {"render " + song + " -o " + out + " --loud", 2, "unknown option '--loud'"},
        {"render " + song + " -o " + out + " --mute XYZ", 2, "--mute needs voice letters A to H, not 'XYZ'"},
        {"render " + song + " -o " + out + " --mute=", 2, "--mute needs voice letters"},
        {"render " + song + " -o " + out + " --seek 1000", 2,
         "--seek 1000 is not within the song, which lasts 1000 ms"},
        {"render " + song + " -o " + out + " --seek 4000000000", 2, "--seek 4000000000 is not within the song"},
        {"render " + song + " " + junk + " -o " + out, 2, "with several songs, -o must name a folder"},
        {"render - -o " + folder, 2, "a song from standard input needs an output file name"},
        {"render " + song + " " + song + " -o " + folder, 2, "two songs would both be written to"},
        {"render " + song + " -o " + out + " --rate 7999", 2, "--rate needs a sample rate from 8000 to 192000"},
        {"render " + song + " -o " + out + " --rate 192001", 2, "not '192001'"},
        {"render " + song + " -o " + out + " --stereo ABD", 2, "--stereo needs a layout ABC, ACB, BAC"},
        {"render " + song + " -o " + out + " --stereo acb:101", 2, "not 'acb:101'"},
        {"render " + song + " -o " + out + " --stereo ABC:", 2, "not 'ABC:'"},
        {"render " + song + " -o " + out + " --format s8", 2, "--format needs s16, s24, f32 or flac, not 's8'"},
        {"render " + song + " -o " + out + " --format flac", 2, "--format flac writes FLAC: name the output"},
        {"render " + song + " -o " + scratch("x.flac") + " --format f32", 2, "FLAC holds 16- or 24-bit samples"},
        {"render " + song + " -o " + out + " --gain 40.5", 2, "--gain needs decibels from -60 to 40"},
        {"render " + song + " -o " + out + " --gain loud", 2, "not 'loud'"},
        {"render " + song + " -o " + out + " --dither shaped", 2, "--dither needs none or tpdf"},
        {"render " + song + " -o " + out + " --repeat 0", 2, "--repeat needs a count from 1 to 10000"},
        {"render " + song + " -o " + out + " --repeat 2 --seconds 3", 2, "give --repeat or a length, not both"},
        {"render " + song + " -o " + out + " --fade 121", 2, "--fade needs a number of seconds up to 120"},
        {"render " + song + " -o " + out + " -j 0", 2, "-j needs a count from 1 to 256"},
        {"render " + song + " -o " + out + " --chunk 882 --stereo ABC", 2, "--chunk renders 44,100 Hz mono"},
        {"play " + song + " --seek=soon", 2, "--seek needs milliseconds, not 'soon'"},
        {"pack - -o " + out, 2, "pack needs a file"},
        {"unpack " + song + " " + song + " -o " + out, 2, "more than one input"},
        {"info -- --json", 1, "--json: cannot open: No such file or directory"},
        {"info " + scratch("missing.ym"), 1, "missing.ym: cannot open: No such file or directory"},
        {"render " + junk + " -o " + out, 1, "junk.ym: not a YM song: unknown format tag (Unknow YM format !)"},
        // An output that cannot be made is a file error, as for pack and unpack.
        {"render " + song + " -o /nonexistent/dir/x.wav", 1, "x.wav: cannot open for writing: No such file"},
        {"render " + song + " -o /nonexistent/dir/", 1, "dir/: cannot make the folder: No such file"},
        {"pack " + song + " -o /nonexistent/dir/x.lzh", 1, "x.lzh: cannot open for writing: No such file"},
        {"info --json " + junk, 1, "not a YM song: unknown format tag (Unknow YM format !)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = ymtool(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(contains(r.err, c.message)) << r.err;
        // A failed command leaves standard output empty, so whatever reads it in a pipe never
        // takes an error text for data.
        EXPECT_EQ(r.out, "");
        // A usage error says how to get help.
        if (c.status == 2 && !contains(c.args, "frobnicate") && !contains(c.message, "cannot open")) {
            // The text looked for stops after "help " so that it fits whichever command the row
            // runs. The row with the unknown command is left out by the condition above.
            EXPECT_TRUE(contains(r.err, "Try 'ymtool help ")) << r.err;
        }
    }
    // Most rows name this one output, and none may have created it, whether the command failed on
    // its arguments or on the song.
    EXPECT_FALSE(exists(out));
}

// Every fixed text of the library comes with a plain explanation, and the
// text itself stays as it is.
TEST(CommandLine, ExplainsTheLibrarysMessages) {
    // Cutting the finished bytes in half leaves the header as it was, still announcing 20 frames
    // that are no longer all there.
    HeaderDump cut;
    cut.frames = patternFrames<16>(20);
    Bytes cutBytes = cut.build();
    cutBytes.resize(cutBytes.size() / 2);
    HeaderDump noRate;
    noRate.frames = patternFrames<16>(20);
    noRate.frameRate = 0;
    HeaderDump noCheck;
    noCheck.check = "ZiRfOnK?";
    // The third byte of the file is the version digit of its tag, so this one change turns a valid
    // dump into a YM4 song.
    Bytes ym4 = HeaderDump{}.build();
    ym4[2] = '4';
    ArchiveMember level1;
    level1.song = threeToneSong();
    level1.level = 1;
    // The five bytes are taken off after build(), so the sizes in the member's header still
    // describe the full packed data.
    ArchiveMember cutMember;
    cutMember.song = threeToneSong();
    Bytes cutMemberBytes = cutMember.build();
    cutMemberBytes.resize(cutMemberBytes.size() - 5);
    // The order matters: the data are packed from the intact song, and only then is one bit
    // flipped in the copy that build() takes the checksum from. Flipping it first would make both
    // agree. The length stays the same, so nothing but the checksum can fail.
    ArchiveMember wrongCrc;
    wrongCrc.song = threeToneSong();
    wrongCrc.packed = ArchiveMember::runCoding(wrongCrc.song);
    wrongCrc.song[100] ^= 0x01;  // the header's CRC is of other data
    MixSong slowMix;
    slowMix.samples = Bytes(100, 0);
    slowMix.blocks = {{0, 100, 1, 0}};
    struct Case {
        const char* name;
        Bytes song;
        const char* message;
        const char* options = "";
    };
    // The cut song and the empty file get the same library text, "File is corrupted.", but
    // different explanations, so the explanation cannot be chosen by that text alone. Only the
    // check text row sets options, and its trailing space is needed because the path is appended
    // directly.
    const Case cases[] = {
        {"cut", cutBytes, "damaged song: its data end before its header says they do (File is corrupted.)"},
        {"rate", noRate.build(),
         "the song's frame rate is 0 or faster than 44,100 frames per second (Frame rate out of range.)"},
        {"check", noCheck.build(),
         "the eight bytes after the tag are not the standard check text, which --strict asks for "
         "(Not a valid YM format !)",
         "--strict "},
        {"cutmember", cutMemberBytes,
         "damaged: the packed data end before the size their header gives (LH5 data cut short !)"},
        {"crc", wrongCrc.build(), "damaged: the packed data do not match their checksum (LH5 CRC-16 mismatch !)"},
        {"ym4", ym4, "YM4 songs are not supported; convert the song to YM5 (No more YM4! support. Use YM5! format.)"},
        {"level1", level1.build(),
         "packed with an LHA header level other than 0, which songs may not use (LHARC Header must be 0 !)"},
        {"empty", Bytes{}, "the file is empty (File is corrupted.)"},
        {"slow", slowMix.build(),
         "a sample block of the digi-mix song has a rate below 11 Hz, too slow to play (Sample block rate out of "
         "range.)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch(std::string(c.name) + ".ym");
        writeFile(path, c.song);
        const Result r = ymtool(std::string("info ") + c.options + path);
        EXPECT_EQ(r.status, 1);
        // The whole of standard error is compared, not a fragment, so a second message or a
        // changed library text in the parentheses fails the test.
        EXPECT_EQ(r.err, "ymtool info: " + path + ": " + c.message + "\n");
    }
}

TEST(CommandLine, DashReadsTheSongFromStandardInput) {
    const std::string song = threeToneSongFile();
    for (const char* options : {"", "--json "}) {
        const Result fromFile = ymtool(std::string("info ") + options + song);
        // The two outputs must be equal byte for byte, so what info prints on standard output may
        // not depend on the name of its input.
        const Result piped = ymtool(std::string("info ") + options + "- < " + song);
        EXPECT_EQ(piped.status, 0) << piped.err;
        EXPECT_EQ(piped.out, fromFile.out);
    }
    const Result raw = ymtool("render " + song + " -o - --samples 3000");
    const Result pipedRaw = ymtool("render - -o - --samples 3000 < " + song);
    EXPECT_EQ(pipedRaw.status, 0) << pipedRaw.err;
    EXPECT_EQ(pipedRaw.out, raw.out);
    // 3000 samples of 16 bits in one channel make 6000 bytes, so no file header is in the output.
    // The size also rules out that the comparison above passed with two empty outputs.
    EXPECT_EQ(pipedRaw.out.size(), 6000u);

    ArchiveMember member;
    member.song = threeToneSong();
    const std::string archive = scratch("piped.lzh"), unpacked = scratch("piped.ym");
    writeFile(archive, member.build());
    EXPECT_EQ(ymtool("unpack - -o " + unpacked + " < " + archive).status, 0);
    EXPECT_EQ(readFile(unpacked), readFile(song));
    // SDL's disk driver writes the sound to a file instead of a device, and /dev/null discards it,
    // so the test needs no sound hardware.
    const Result played = ymtool("play - < " + song, "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null");
    EXPECT_EQ(played.status, 0) << played.err;

    // Nothing is redirected here, so the case relies on the helper starting the tool with an empty
    // standard input. The message names standard input, where a file would have its path.
    const Result nothing = ymtool("info -");
    EXPECT_EQ(nothing.status, 1);
    EXPECT_EQ(nothing.err, "ymtool info: standard input: nothing came in (File is corrupted.)\n");
}

// Only a regular file or standard input is read: a FIFO without a writer
// does not block, a directory is no allocation failure.
TEST(CommandLine, RefusesWhatIsNoRegularFile) {
    const std::string fifo = scratch("pipe.ym"), folder = scratch("folder.ym"), out = scratch("refused.out");
    // Opening a FIFO for reading normally waits until a writer opens it, and here none ever does.
    mkfifo(fifo.c_str(), 0600);
    mkdir(folder.c_str(), 0700);
    struct Input {
        std::string path;
        const char* kind;
    };
    const Input inputs[] = {{fifo, "a named pipe"}, {folder, "a directory"}, {"/dev/null", "a device"}};
    for (const Input& input : inputs) {
        for (const std::string command : {"info", "render", "play", "pack", "unpack"}) {
            std::string args = command + " " + input.path;
            // render accepts an output only by its extension; without .raw it would stop with a
            // usage error, status 2, before the input mattered.
            if (command == "render") args += " -o " + out + ".raw";
            if (command == "pack" || command == "unpack") args += " -o " + out;
            SCOPED_TRACE(args);
            // If the tool did block, timeout would end it after 10 seconds with status 124 instead
            // of 1. The driver name does not exist, so a play that went on to open the sound
            // device would fail with another message than the one expected.
            const Result r = shell("SDL_AUDIODRIVER=no-such-driver timeout 10 " YMTOOL_PATH " " + args + " </dev/null");
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "ymtool " + command + ": " + input.path + ": " + input.kind + ", not a regular file\n");
            EXPECT_FALSE(exists(out) || exists(out + ".raw"));
        }
    }
}

// A file size limit fails every write past 50 KiB, as a full disk would: the
// command fails, the target keeps what it held, and no temporary file stays,
// whether the signal of the limit is ignored already or not.
TEST(CommandLine, OutputsAreWrittenWholeOrNotAtAll) {
    const std::string folder = scratch("limited");
    mkdir(folder.c_str(), 0700);
    writeFile(folder + "/long.ym", threeToneSong(500));  // 10 s, 882 KiB rendered
    // Noise hardly shrinks when packed, so 200,000 bytes of it stay well above the limit as an
    // archive too. The state wraps modulo 2^64, which is defined for unsigned numbers, and its top
    // byte is used because the low bits of such a generator repeat after short periods. The fixed
    // start value gives the same bytes in each run.
    Bytes noise(200000);
    uint64_t state = 1;
    for (uint8_t& byte : noise) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        byte = static_cast<uint8_t>(state >> 56);
    }
    writeFile(folder + "/noise.bin", noise);
    ArchiveMember member;
    member.song = noise;
    writeFile(folder + "/noise.lzh", member.build());
    struct Case {
        std::string args;
        std::string target;
    };
    const Case cases[] = {
        {"render long.ym -o out.wav --force", "out.wav"},   {"render long.ym -o out.raw --force", "out.raw"},
        {"render long.ym -o sub --force", "sub/long.wav"},  {"pack noise.bin -o out.lzh --force", "out.lzh"},
        {"unpack noise.lzh -o out.bin --force", "out.bin"},
    };
    // This folder has to exist before the runs, as one case names it as the output and expects the
    // file sub/long.wav in it.
    mkdir((folder + "/sub").c_str(), 0700);
    // By default the signal kills the process, so the tool can report the error and exit with 1
    // only if it deals with the signal itself. A signal ignored by the shell stays ignored through
    // exec, which is the second round.
    for (const char* signal : {"", "trap '' XFSZ; "}) {
        SCOPED_TRACE(*signal ? "ignored" : "default");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.args);
            writeFile(folder + "/" + c.target, Bytes{'o', 'l', 'd'});
            // A POSIX shell counts ulimit -f in blocks of 512 bytes: 100 of them are 51,200 bytes,
            // or 50 KiB. The limit is set in an inner shell, and exec replaces that shell with the
            // tool, which inherits limit and signal setting.
            const Result r = shell("cd " + folder + " && sh -c \"ulimit -f 100; " + signal + "exec " YMTOOL_PATH " " +
                                   c.args + " </dev/null\"");
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(contains(r.err, "write failed: File too large\n")) << r.err;
            EXPECT_EQ(readFile(folder + "/" + c.target), "old");
            const Result listing = shell("cd " + folder + " && find . -mindepth 1 | LC_ALL=C sort");
            // A std::set orders its strings by byte value, just as sort does under LC_ALL=C, so
            // the joined names can be compared with the listing directly.
            std::set<std::string> expected = {"./long.ym", "./noise.bin", "./noise.lzh", "./sub", "./" + c.target};
            std::string files;
            for (const std::string& file : expected) files += file + "\n";
            EXPECT_EQ(listing.out, files) << "a temporary file stayed behind";
            // The next case expects only its own target in the folder, so this one has to go
            // first.
            std::remove((folder + "/" + c.target).c_str());
        }
    }
}

// An output named through a symbolic link replaces the link's target, also
// a missing one, and the link stays; a name as long as a folder takes gets
// its temporary file all the same.
TEST(CommandLine, OutputsGoThroughSymbolicLinksAndMayHaveTheLongestNames) {
    const std::string folder = scratch("linked/");
    mkdir(folder.c_str(), 0700);
    mkdir((folder + "real").c_str(), 0700);
    writeFile(folder + "tones.ym", threeToneSong());
    // With a four-character extension the name has 255 characters, the most that common Linux file
    // systems allow. A temporary name made by adding to it would be too long.
    const std::string longName(251, 'n');
    struct Case {
        const char* name;
        std::string command;  // OUT stands for the output named
        std::vector<std::pair<std::string, std::string>> links;
        std::string output;
        std::string written;  // the file that gets the data
        bool existing = false;
    };
    // A relative link counts from the folder that holds it, not from the working directory:
    // real/e.wav pointing to ../e.wav leads to e.wav in the test folder. Only the first row has a
    // target that exists already, so it alone passes --force.
    const Case cases[] = {
        {"a link to a file", "render tones.ym --force -o OUT", {{"a.wav", "real/a.wav"}}, "a.wav", "real/a.wav", true},
        {"a dangling link", "render tones.ym -o OUT", {{"b.raw", "real/b.raw"}}, "b.raw", "real/b.raw"},
        {"a chain of links, one absolute",
         "pack tones.ym -o OUT",
         {{"c.lzh", "d.lzh"}, {"d.lzh", folder + "real/c.lzh"}},
         "c.lzh",
         "real/c.lzh"},
        {"a link in another folder", "render tones.ym -o OUT", {{"real/e.wav", "../e.wav"}}, "real/e.wav", "e.wav"},
        {"the longest name", "render tones.ym -o OUT", {}, longName + ".wav", longName + ".wav"},
        {"the longest name behind a link",
         "pack tones.ym -o OUT",
         {{"f.lzh", longName + ".lzh"}},
         "f.lzh",
         longName + ".lzh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A link may be created before its target exists, which is what the dangling rows need.
        // ASSERT stops the test here, since without the links the later checks would say nothing.
        for (const auto& [link, target] : c.links) ASSERT_EQ(symlink(target.c_str(), (folder + link).c_str()), 0);
        if (c.existing) writeFile(folder + c.written, Bytes{'o', 'l', 'd'});
        std::string command = c.command;
        command.replace(command.find("OUT"), 3, c.output);
        const Result r = shell("cd " + folder + " && " YMTOOL_PATH " " + command + " </dev/null");
        EXPECT_EQ(r.status, 0) << r.err;
        // More than 100 bytes cannot be the three old ones, so the data did reach the link's
        // target.
        EXPECT_GT(readFile(folder + c.written).size(), 100u);
        for (const auto& [link, target] : c.links) {
            // readlink adds no terminating zero and returns the length, so the buffer is cut to
            // it. On a path that is no longer a link it returns -1, which gives an empty string
            // here and fails the comparison.
            std::string stored(4096, '\0');
            const ssize_t n = readlink((folder + link).c_str(), stored.data(), stored.size());
            EXPECT_EQ(n > 0 ? stored.substr(0, static_cast<std::size_t>(n)) : std::string(), target)
                << link << " is no longer the link it was";
        }
        // The pattern finds names that start with a dot and contain another one; no output in the
        // table has such a name.
        const Result listing = shell("cd " + folder + " && find . -name '.*.*' -type f");
        EXPECT_EQ(listing.out, "") << "a temporary file stayed behind";
    }
}

}  // namespace
