// The bash completion script, sourced into bash and asked as bash asks it:
// commands, each command's options, and files.
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <regex>

using namespace tooltest;

namespace {

// The words bash would offer for the line, the last word being completed.
std::string complete(const std::string& words) {
    // Word 0 is the program, and COMP_CWORD is the index of the word being completed: "render x.ym
    // --mu" makes four words and index 3. After a trailing space, or with no words, bash completes
    // a new empty word, so one is appended and the index moves up with it.
    const std::string script = "source " VORNEXA_SOURCE_DIR "/ymtool/ymtool.bash; COMP_WORDS=(" YMTOOL_PATH " " +
                               words + "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); " +
                               (words.empty() || words.back() == ' ' ? "COMP_WORDS+=(''); ((COMP_CWORD++)); " : "") +
                               "_ymtool; for word in \"${COMPREPLY[@]}\"; do echo \"$word\"; done";
    // The script is passed inside single quotes and contains some itself, so each is replaced by a
    // sequence that closes the quotes, adds an escaped one and reopens them.
    const Result r = shell("bash -c '" + std::regex_replace(script, std::regex("'"), "'\\''") + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

TEST(Completion, OffersCommandsOptionsAndFiles) {
    const std::string folder = scratch("completion");
    mkdir(folder.c_str(), 0700);
    writeFile(folder + "/song.ym", threeToneSong());
    struct Case {
        std::string words;
        std::string offered;
    };
    // Order counts, as the output is compared whole. Stereo layouts match in either case: ac
    // offers ACB. A value that cannot be guessed, as after --seek, offers nothing.
    const Case cases[] = {
        {"re", "render\n"},
        {"", "info\npack\nplay\nrender\nunpack\nhelp\n--help\n--version\n"},
        {"help un", "unpack\n"},
        {"render x.ym --mu", "--mute\n"},
        {"play --", "--gain\n--help\n--hq\n--loop\n--mute\n--quiet\n--rate\n--seek\n--stereo\n--strict\n"},
        {"render x.ym --format f", "f32\nflac\n"},
        {"render x.ym --stereo ac", "ACB\n"},
        {"play x.ym --rate 4", "44100\n48000\n"},
        {"info " + folder + "/so", folder + "/song.ym\n"},
        {"render x.ym -o " + folder + "/s", folder + "/song.ym\n"},
        {"render x.ym --seek ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(complete(c.words), c.offered);
    }
}

}  // namespace
