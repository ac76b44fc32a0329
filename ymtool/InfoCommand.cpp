// ymtool info: prints what the library tells about a song, as text or JSON,
// and for a packed song whether its data match their CRC.
#include "Arguments.h"
#include "Command.h"
#include "PackedMember.h"
#include "SongFile.h"
#include "ymMusic.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Length of the valid UTF-8 sequence at p (at most n bytes), or 0.
std::size_t utf8Length(const unsigned char* p, std::size_t n) {
    std::size_t length = 0;
    uint32_t min = 0;
    if (p[0] >= 0xC2 && p[0] <= 0xDF) length = 2, min = 0x80;
    else if (p[0] >= 0xE0 && p[0] <= 0xEF) length = 3, min = 0x800;
    else if (p[0] >= 0xF0 && p[0] <= 0xF4) length = 4, min = 0x10000;
    else return 0;
    if (length > n) return 0;
    uint32_t code = p[0] & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// A JSON string literal. Song texts come in no declared encoding: valid
// UTF-8 is kept, any other byte is taken as Latin-1.
std::string jsonString(const char* text) {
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
        } else if ((used = utf8Length(p, n)) != 0) {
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
    if (attributes) names += (names.empty() ? "" : ", ") + std::string("others");
    return names.empty() ? "none" : names;
}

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
    for (std::size_t i = 4; i < 12 && i < song.size(); ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%s%02x", i == 4 ? "" : " ", song[i]);
        shown += hex;
    }
    return shown + " (another program's song; --strict refuses it)";
}

struct Report {
    SongInfo info{};
    YmSongDetails details{};
    uint64_t lengthMs = 0;
    bool seekable = false;
    ymtool::PackedMember packed;
    std::string checkText;
};

void printJson(const Report& r) {
    const SongInfo& info = r.info;
    const YmSongDetails& d = r.details;
    std::printf(
        "{\"title\": %s, \"author\": %s, \"comment\": %s, \"formatName\": %s, \"playerName\": %s, "
        "\"durationMs\": %" PRIu64 ", \"durationSeconds\": %" PRIu64
        ", \"seekable\": %s, \"kind\": \"%s\", "
        "\"frames\": %u, \"frameRate\": %u, \"loopFrame\": %u, \"chipClock\": %u, \"attributes\": %u, "
        "\"digidrums\": %u, \"mixBlocks\": %u, \"trackerVoices\": %u, \"checkText\": \"%s\", \"packed\": %s",
        jsonString(info.title).c_str(), jsonString(info.author).c_str(), jsonString(info.comment).c_str(),
        jsonString(info.formatName).c_str(), jsonString(info.playerName).c_str(), r.lengthMs, r.lengthMs / 1000,
        r.seekable ? "true" : "false", kindName(d.kind), d.frameCount, d.frameRate, d.loopFrame, d.chipClock,
        d.attributes, d.drumCount, d.mixBlockCount, d.trackerVoiceCount, checkTextName(d.checkText),
        r.packed.found ? "true" : "false");
    if (r.packed.found) {
        std::printf(", \"headerChecksumMatches\": %s, \"crcMatches\": %s",
                    r.packed.headerChecksumMatches ? "true" : "false", r.packed.crcMatches() ? "true" : "false");
    }
    std::printf("}\n");
}

void printText(const Report& r) {
    const SongInfo& info = r.info;
    const YmSongDetails& d = r.details;
    const auto text = [](const char* s) { return s ? s : ""; };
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
        const std::string damage = r.packed.damage();
        std::printf("packed:     -lh5-, %s\n", damage.empty() ? "CRC-16 matches" : damage.c_str());
    }
}

int run(const ymtool::Arguments& arguments) {
    const auto& files = arguments.operands();
    if (files.empty()) return arguments.usageError("no song given");
    if (files.size() > 1) return arguments.usageError("more than one song given");
    std::vector<uint8_t> bytes;
    const ymtool::Music music = ymtool::openSong("info", files[0], arguments.has("strict"), &bytes);
    if (!music) return ymtool::ExitBadSong;
    Report report;
    ymMusicGetInfo(music.get(), &report.info);
    report.details = ymtool::songDetails(music.get());
    report.lengthMs = ymtool::songLengthMs(music.get());
    report.seekable = ymMusicIsSeekable(music.get()) != 0;
    report.packed = ymtool::unpackMember(bytes);
    report.checkText = checkTextLine(report.details.checkText, report.packed.found ? report.packed.data : bytes);
    if (arguments.has("json")) printJson(report);
    else printText(report);
    return ymtool::ExitOk;
}

const ymtool::RegisterCommand registration({
    "info",
    "[--json] [--strict] FILE",
    "print everything the library tells about a song",
    "Prints a song's title, author, comment, format, player, kind, length, frame\n"
    "count and rate, loop frame, chip clock, attribute bits, digidrum, sample\n"
    "block and tracker voice counts, whether it can seek, whether the eight\n"
    "bytes after the tag are the standard check text (songs of other programs\n"
    "carry their own), and for an LHA-packed song whether its data match the\n"
    "CRC-16 in the archive. A packed song whose data are cut short or do not\n"
    "match their CRC-16 is refused. FILE - reads standard input.",
    {
        {"json", 0, nullptr, nullptr, "print one JSON object instead of text"},
        ymtool::kStrictOption,
    },
    run,
});

}  // namespace
