// ymtool info: prints what the library tells about a song, as text or JSON.
#include "Command.h"
#include "SongFile.h"
#include "ymMusic.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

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

struct FrameTiming {
    bool known = false;
    uint32_t frameRate = 0;
    uint64_t frames = 0;
};

// The frame rate and frame count are not part of the exported interface, but
// the position arithmetic gives them away: a seek to t ms lands on frame
// t * rate / 1000 and the position reads that frame's start time, so the
// first second holds exactly `rate` distinct positions. Exact for songs of
// at least one second with up to 1,000 frames per second; digi-mix songs
// have no frames.
FrameTiming probeFrameTiming(YmMusic* music, const SongInfo& info) {
    FrameTiming timing;
    if (!ymMusicIsSeekable(music) || info.durationMs < 1000) return timing;
    if (info.playerName && !std::strcmp(info.playerName, "Digi-Mix driver")) return timing;
    std::set<uint32_t> starts;
    for (uint32_t t = 0; t < 1000; ++t) {
        ymMusicSeek(music, t);
        starts.insert(ymMusicGetPos(music));
    }
    ymMusicSeek(music, 0);
    timing.frameRate = static_cast<uint32_t>(starts.size());
    if (timing.frameRate >= 1000) return timing;
    // durationMs = frames * 1000 / rate, truncated: one whole number fits.
    timing.frames = (static_cast<uint64_t>(info.durationMs) * timing.frameRate + 999) / 1000;
    timing.known = true;
    return timing;
}

void printJson(const SongInfo& info, const FrameTiming& timing, bool seekable) {
    std::printf(
        "{\"title\": %s, \"author\": %s, \"comment\": %s, \"formatName\": %s, \"playerName\": %s, "
        "\"durationMs\": %d, \"durationSeconds\": %d, \"seekable\": %s",
        jsonString(info.title).c_str(), jsonString(info.author).c_str(), jsonString(info.comment).c_str(),
        jsonString(info.formatName).c_str(), jsonString(info.playerName).c_str(), info.durationMs, info.durationSeconds,
        seekable ? "true" : "false");
    if (timing.known) {
        std::printf(", \"frameRate\": %u, \"frames\": %llu", timing.frameRate,
                    static_cast<unsigned long long>(timing.frames));
    }
    std::printf("}\n");
}

void printText(const SongInfo& info, const FrameTiming& timing, bool seekable) {
    const auto text = [](const char* s) { return s ? s : ""; };
    std::printf("title:      %s\n", text(info.title));
    std::printf("author:     %s\n", text(info.author));
    std::printf("comment:    %s\n", text(info.comment));
    std::printf("format:     %s\n", text(info.formatName));
    std::printf("player:     %s\n", text(info.playerName));
    std::printf("duration:   %d:%02d.%03d (%d ms)\n", info.durationSeconds / 60, info.durationSeconds % 60,
                info.durationMs % 1000, info.durationMs);
    if (timing.known) {
        std::printf("frames:     %llu\n", static_cast<unsigned long long>(timing.frames));
        std::printf("frame rate: %u Hz\n", timing.frameRate);
    }
    std::printf("seekable:   %s\n", seekable ? "yes" : "no");
}

int run(int argc, char** argv) {
    bool json = false;
    const char* song = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--json")) {
            json = true;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            std::fprintf(stderr, "ymtool info: unknown option '%s'\nusage: ymtool info [--json] FILE\n", argv[i]);
            return ymtool::ExitBadArguments;
        } else if (song) {
            std::fprintf(stderr, "ymtool info: more than one song given\nusage: ymtool info [--json] FILE\n");
            return ymtool::ExitBadArguments;
        } else {
            song = argv[i];
        }
    }
    if (!song) {
        std::fprintf(stderr, "ymtool info: no song given\nusage: ymtool info [--json] FILE\n");
        return ymtool::ExitBadArguments;
    }
    const ymtool::Music music = ymtool::openSong("info", song);
    if (!music) return ymtool::ExitBadSong;
    SongInfo info{};
    ymMusicGetInfo(music.get(), &info);
    const bool seekable = ymMusicIsSeekable(music.get()) != 0;
    const FrameTiming timing = probeFrameTiming(music.get(), info);
    if (json) printJson(info, timing, seekable);
    else printText(info, timing, seekable);
    return ymtool::ExitOk;
}

const ymtool::RegisterCommand registration({
    "info",
    "[--json] FILE",
    "print a song's title, author, comment, format, player, length and position details",
    run,
});

}  // namespace
