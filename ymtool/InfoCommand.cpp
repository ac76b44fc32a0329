// ymtool info: prints what the library tells about a song, as text or JSON,
// and for a packed song whether its data match their CRC.
#include "Arguments.h"
#include "Command.h"
#include "InputFile.h"
#include "PackedMember.h"
#include "SongFile.h"
#include "TextEncoding.h"
#include "ymMusic.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A JSON string literal. Song texts come in no declared encoding: valid
// UTF-8 is kept, any other byte is taken as Latin-1.
std::string jsonString(const char* text) {
    // A null text gives an empty literal. Quotes, backslashes and control characters must be
    // escaped for the JSON to parse; DEL is escaped as well, which JSON allows but does not
    // require.
    std::string out = "\"";
    const auto* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    std::size_t n = std::strlen(reinterpret_cast<const char*>(p));
    char escape[8];
    while (n > 0) {
        const unsigned char c = *p;
        std::size_t used = 1;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if ((used = ymtool::utf8Length(p, n)) != 0) {
            // The test above has put the length of the valid sequence at p into used, so all its
            // bytes are copied together and skipped together: C3 A9 goes out unchanged as one
            // character.
            out.append(reinterpret_cast<const char*>(p), used);
        } else {
            used = 1;
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        }
        p += used;
        n -= used;
    }
    return out + "\"";
}

// Both the text and the JSON report print these names, so changing one changes what scripts
// reading the JSON see. A kind without a case here is still reported, as "unknown".
const char* kindName(YmU32 kind) {
    switch (kind) {
    case YM_SONG_KIND_YM2: return "YM2";
    case YM_SONG_KIND_YM3: return "YM3";
    case YM_SONG_KIND_YM5: return "YM5";
    case YM_SONG_KIND_YM6: return "YM6";
    case YM_SONG_KIND_TRACKER: return "tracker";
    case YM_SONG_KIND_DIGIMIX: return "digi-mix";
    default: return "unknown";
    }
}

// Works on its own copy of the bits: add names a bit that is set and then clears it, so whatever
// is left at the end has no name here. Interleaved plus one unnamed bit gives "interleaved,
// others"; no bits at all give "none".
std::string attributeNames(YmU32 attributes) {
    std::string names;
    const auto add = [&](YmU32 bit, const char* name) {
        if (!(attributes & bit)) return;
        names += (names.empty() ? "" : ", ") + std::string(name);
        attributes &= ~bit;
    };
    add(YM_SONG_ATTR_INTERLEAVED, "interleaved");
    add(YM_SONG_ATTR_SIGNED_SAMPLES, "signed samples");
    add(YM_SONG_ATTR_FOUR_BIT_DRUMS, "4-bit drums");
    // Must come after all the add calls, since a bit not yet cleared would be counted among the
    // others.
    if (attributes) names += (names.empty() ? "" : ", ") + std::string("others");
    return names.empty() ? "none" : names;
}

// The one-word form for the JSON report; checkTextLine makes the longer form for the text report.
const char* checkTextName(YmU32 checkText) {
    switch (checkText) {
    case YM_CHECK_TEXT_STANDARD: return "standard";
    case YM_CHECK_TEXT_OTHER: return "other";
    default: return "none";
    }
}

// What the eight bytes after the tag are, in words.
std::string checkTextLine(YmU32 checkText, const std::vector<uint8_t>& song) {
    if (checkText == YM_CHECK_TEXT_STANDARD) return "standard";
    if (checkText != YM_CHECK_TEXT_OTHER) return "none (the format has none)";
    std::string shown = "other, ";
    // The tag takes bytes 0 to 3, so the text is in bytes 4 to 11. The size test keeps a shorter
    // song from being read past its end; it just shows fewer bytes.
    for (std::size_t i = 4; i < 12 && i < song.size(); ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%s%02x", i == 4 ? "" : " ", song[i]);
        shown += hex;
    }
    return shown + " (another program's song; --strict refuses it)";
}

// Everything report gathers about one song, so that jsonObject and printText only format. The
// texts in info are pointers into the music object, so they may be used only as long as this
// Report lives.
struct Report {
    ymtool::Music music{nullptr, ymMusicDestroy};  // owns the texts of info
    SongInfo info{};
    YmSongDetails details{};
    uint64_t lengthMs = 0;
    bool seekable = false;
    ymtool::PackedMember packed;
    std::string checkText;
};

// One JSON object; with a file name first when there are several songs.
std::string jsonObject(const Report& r, const char* file) {
    const SongInfo& info = r.info;
    const YmSongDetails& d = r.details;
    // Holds only numbers and fixed words, which need no escaping and whose widest values together
    // stay below 512 characters. The song's own texts have no bound, so they are added to a
    // std::string through jsonString instead.
    char numbers[512];
    std::snprintf(numbers, sizeof numbers,
                  "\"durationMs\": %" PRIu64 ", \"durationSeconds\": %" PRIu64
                  ", \"seekable\": %s, \"kind\": \"%s\", "
                  "\"frames\": %u, \"frameRate\": %u, \"loopFrame\": %u, \"chipClock\": %u, \"attributes\": %u, "
                  "\"digidrums\": %u, \"mixBlocks\": %u, \"trackerVoices\": %u, \"checkText\": \"%s\", \"packed\": %s",
                  r.lengthMs, r.lengthMs / 1000, r.seekable ? "true" : "false", kindName(d.kind), d.frameCount,
                  d.frameRate, d.loopFrame, d.chipClock, d.attributes, d.drumCount, d.mixBlockCount,
                  d.trackerVoiceCount, checkTextName(d.checkText), r.packed.found ? "true" : "false");
    std::string out = "{";
    // The file comes first and only when one is passed; a single song's object has no such key.
    if (file) out += "\"file\": " + jsonString(file) + ", ";
    out += "\"title\": " + jsonString(info.title) + ", \"author\": " + jsonString(info.author) +
           ", \"comment\": " + jsonString(info.comment) + ", \"formatName\": " + jsonString(info.formatName) +
           ", \"playerName\": " + jsonString(info.playerName) + ", " + numbers;
    // The two checksum keys exist only for a packed song, so a reader has to look at "packed"
    // before expecting them.
    if (r.packed.found) {
        out += std::string(", \"headerChecksumMatches\": ") + (r.packed.headerChecksumMatches ? "true" : "false") +
               ", \"crcMatches\": " + (r.packed.crcMatches() ? "true" : "false");
    }
    return out + "}";
}

// Prints one label and value per line, with the values lined up in a column; run prints its
// "file:" line to the same width.
void printText(const Report& r) {
    const SongInfo& info = r.info;
    const YmSongDetails& d = r.details;
    // Passing a null pointer to %s is undefined, so a missing text prints as empty.
    const auto text = [](const char* s) { return s ? s : ""; };
    // Whole seconds, rounded down: 125,042 ms gives 125, which prints as 2:05.042, the last part
    // being the remainder below a second.
    const uint64_t seconds = r.lengthMs / 1000;
    std::printf("title:      %s\n", text(info.title));
    std::printf("author:     %s\n", text(info.author));
    std::printf("comment:    %s\n", text(info.comment));
    std::printf("format:     %s\n", text(info.formatName));
    std::printf("player:     %s\n", text(info.playerName));
    std::printf("kind:       %s\n", kindName(d.kind));
    std::printf("duration:   %" PRIu64 ":%02" PRIu64 ".%03" PRIu64 " (%" PRIu64 " ms)\n", seconds / 60, seconds % 60,
                r.lengthMs % 1000, r.lengthMs);
    std::printf("frames:     %u\n", d.frameCount);
    std::printf("frame rate: %u Hz\n", d.frameRate);
    std::printf("loop frame: %u\n", d.loopFrame);
    std::printf("chip clock: %u Hz\n", d.chipClock);
    std::printf("attributes: 0x%x (%s)\n", d.attributes, attributeNames(d.attributes).c_str());
    std::printf("digidrums:  %u\n", d.drumCount);
    std::printf("mix blocks: %u\n", d.mixBlockCount);
    std::printf("voices:     %u\n", d.trackerVoiceCount);
    std::printf("seekable:   %s\n", r.seekable ? "yes" : "no");
    std::printf("check text: %s\n", r.checkText.c_str());
    if (!r.packed.found) {
        std::printf("packed:     no\n");
    } else {
        // An empty damage text means that nothing was found wrong; otherwise the text itself takes
        // the place of the CRC line.
        const std::string damage = r.packed.damage();
        std::printf("packed:     -lh5-, %s\n", damage.empty() ? "CRC-16 matches" : damage.c_str());
    }
}

// One song's report, or false after its message on standard error.
bool report(const char* file, bool strict, Report& r, std::string& error) {
    // Kept next to the opened song because the packing and the bytes of the check text are read
    // from the file's data, not from the music object.
    std::vector<uint8_t> bytes;
    r.music = ymtool::tryOpenSong(file, strict, error, &bytes);
    YmMusic* music = r.music.get();
    if (!music) return false;
    // Fills info with pointers only; r.music, set above, keeps the texts behind them alive.
    ymMusicGetInfo(music, &r.info);
    r.details = ymtool::songDetails(music);
    r.lengthMs = ymtool::songLengthMs(music);
    r.seekable = ymMusicIsSeekable(music) != 0;
    r.packed = ymtool::unpackMember(bytes);
    // Needs details and packed, so it comes last. In a packed song the file starts with the
    // archive's header, so bytes 4 to 11 of the song have to be taken from the unpacked data.
    r.checkText = checkTextLine(r.details.checkText, r.packed.found ? r.packed.data : bytes);
    return true;
}

// One song prints as it always did. Several print as text blocks, each
// headed by its file and apart by an empty line, or as a JSON array whose
// objects start with their file; a song that does not load has its message
// on standard error, and in the array an object of its file and the error.
int run(const ymtool::Arguments& arguments) {
    const auto& files = arguments.operands();
    if (files.empty()) return arguments.usageError("no song given");
    const bool json = arguments.has("json");
    const bool several = files.size() > 1;
    // The brackets depend on how many files were named, not on how many load, so two names give an
    // array even when both songs fail.
    if (json && several) std::printf("[\n");
    // Only ever changed to ExitBadSong: one bad song decides the exit status, but the songs after
    // it are still reported.
    int status = ymtool::ExitOk;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const char* file = files[i];
        // A fresh Report for each file, so nothing carries over from the song before, and each
        // music object is destroyed before the next song is opened.
        Report r;
        std::string error;
        const bool loaded = report(file, arguments.has("strict"), r, error);
        if (!loaded) {
            // Standard output may be buffered; flushing it first keeps the message in its place
            // among the reports when both streams go to the same terminal or file.
            std::fflush(stdout);
            std::fprintf(stderr, "ymtool info: %s\n", error.c_str());
            status = ymtool::ExitBadSong;
        }
        if (json) {
            const std::string name = ymtool::inputName(file);
            // The error without the file's name in front, which the object has already.
            const std::string what = error.rfind(name + ": ", 0) == 0 ? error.substr(name.size() + 2) : error;
            // For a song that failed, r is not filled, so its object is made of the name and the
            // error alone.
            const std::string object =
                loaded ? jsonObject(r, several ? name.c_str() : nullptr)
                       : "{\"file\": " + jsonString(name.c_str()) + ", \"error\": " + jsonString(what.c_str()) + "}";
            // A single song that fails prints nothing here, only its message on standard error.
            // With several, every file prints an object, which is why the comma can go by
            // position: leaving one out could end the array with a comma.
            if (loaded || several)
                std::printf("%s%s%s\n", several ? "  " : "", object.c_str(),
                            several && i + 1 < files.size() ? "," : "");
        } else if (loaded) {
            if (several) std::printf("%sfile:       %s\n", i > 0 ? "\n" : "", ymtool::inputName(file).c_str());
            printText(r);
        }
    }
    if (json && several) std::printf("]\n");
    return status;
}

// Built during static initialization, taking run as the handler together with the name, usage and
// help texts; nothing in this file calls run directly.
const ymtool::RegisterCommand registration({
    "info",
    "[--json] [--strict] FILE...",
    "print everything the library tells about songs",
    "Prints a song's title, author, comment, format, player, kind, length, frame\n"
    "count and rate, loop frame, chip clock, attribute bits, digidrum, sample\n"
    "block and tracker voice counts, whether it can seek, whether the eight\n"
    "bytes after the tag are the standard check text (songs of other programs\n"
    "carry their own), and for an LHA-packed song whether its data match the\n"
    "CRC-16 in the archive. A packed song whose data are cut short or do not\n"
    "match their CRC-16 is refused. Several songs print one block each, headed\n"
    "by the file's name. FILE - reads standard input.",
    {
        {"json", 0, nullptr, nullptr,
         "print one JSON object instead of text, or for several\n"
         "songs an array of them, each with its \"file\""},
        ymtool::kStrictOption,
    },
    run,
});

}  // namespace
