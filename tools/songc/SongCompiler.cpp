#include "SongCompiler.h"

#include "FrameSequencer.h"
#include "SongParser.h"
#include "Ym6Writer.h"

namespace songc {

std::vector<uint8_t> CompileSong(const std::string& text) {
    const Song song = ParseSong(text);
    Ym6Header header;
    header.clockHz = song.clockHz;
    header.frameRate = static_cast<uint16_t>(song.frameRate);
    header.loopFrame = 0;
    header.title = song.title;
    header.author = song.author;
    header.comment = song.comment;
    return WriteYm6(header, SequenceFrames(song));
}

}  // namespace songc
