#include "SongCompiler.h"

#include "FrameSequencer.h"
#include "SongBuilder.h"
#include "SongParser.h"

namespace songc {

// A "YM6!" song with the frames stored register by register, no digidrums
// and no extra header data.
std::vector<uint8_t> CompileSong(const std::string& text) {
    const Song song = ParseSong(text);
    songbuilder::HeaderDump ym6;
    ym6.clock = song.clockHz;
    ym6.frameRate = static_cast<uint16_t>(song.frameRate);
    ym6.loopFrame = 0;
    ym6.title = song.title;
    ym6.author = song.author;
    ym6.comment = song.comment;
    ym6.frames = SequenceFrames(song);
    return ym6.build();
}

}  // namespace songc
