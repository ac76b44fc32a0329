/*
 * Turns a fixed message of the library into plain words by looking it up in a table and quoting
 * the original in parentheses. A text without an entry passes through unexplained, so a message
 * new to the table still reaches the user.
 */
#include "LoadErrorText.h"

#include "LhaMessages.h"

#include <cstring>

namespace ymtool {
namespace {

// One row of the table. libraryText is the key and has to equal the message byte for byte, with
// its odd spellings and any newline at its end; a corrected spelling here would simply stop
// matching.
struct Explanation {
    const char* libraryText;
    const char* plain;
};

// The library's fixed texts, word for word.
constexpr Explanation kExplanations[] = {
    {"File not Found", "cannot open the song"},
    {"MALLOC Error", "out of memory"},
    {"File is corrupted.", "damaged song: its data end before its header says they do"},
    {"Unknow YM format !", "not a YM song: unknown format tag"},
    {"No more YM4! support. Use YM5! format.", "YM4 songs are not supported; convert the song to YM5"},
    {"Not a valid YM format !",
     "the eight bytes after the tag are not the standard check text, which --strict asks for"},
    {"Malloc error in deInterleave()\n", "out of memory while putting the frames in order"},
    {lha::kErrHeaderLevel, "packed with an LHA header level other than 0, which songs may not use"},
    {lha::kErrUnpackMemory, "the packed song would unpack to more than 64 MiB"},
    {lha::kErrDepacking, "damaged archive: the -lh5- data do not unpack"},
    {lha::kErrPackedCutShort, "damaged: the packed data end before the size their header gives"},
    {lha::kErrPackedCrc, "damaged: the packed data do not match their checksum"},
    {"Song has no frames.", "empty song: it has no frames"},
    {"Frame rate out of range.", "the song's frame rate is 0 or faster than 44,100 frames per second"},
    {"Song has no sample blocks.", "empty digi-mix song: it has no sample blocks"},
    {"Too many sample blocks.", "the digi-mix song has more than 65,536 sample blocks"},
    {"Sample block out of range.", "damaged digi-mix song: a sample block lies outside its samples"},
    {"Sample block rate out of range.", "a sample block of the digi-mix song has a rate below 11 Hz, too slow to play"},
    {"Tracker voice count out of range.", "a tracker song needs 1 to 8 voices"},
    {"Not a regular file.", "a directory, pipe or device, not a song file"},
};

}  // namespace

// Null gives an empty string. Newlines at the end are dropped only from the quoted copy, so that
// the result stays on one line.
std::string explainLoadError(const char* libraryText) {
    std::string quoted = libraryText ? libraryText : "";
    while (!quoted.empty() && quoted.back() == '\n') quoted.pop_back();
    // Compares the untouched text, not quoted: the deInterleave() entry ends in a newline and
    // would not match the trimmed copy.
    for (const Explanation& e : kExplanations) {
        if (libraryText && !std::strcmp(e.libraryText, libraryText)) return std::string(e.plain) + " (" + quoted + ")";
    }
    // Even without an explanation the text has lost its trailing newlines.
    return quoted;
}

}  // namespace ymtool
