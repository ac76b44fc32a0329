// An output file written whole or not at all: the data go to a temporary
// file beside the target, which takes the target's name only when complete
// and is removed on any failure. "-" is standard output, an existing target
// that is no regular file (a device, a FIFO) is written in place, and a
// symbolic link is written through: its target is the file replaced.
// An existing regular file is replaced only when overwriting is allowed.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace ymtool {

// Why open refuses an existing regular file that may not be overwritten;
// render says it before it loads the song.
inline constexpr const char* kFileExistsText = "the file exists; give --force to overwrite it";

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Anything not committed is discarded.
    ~OutputFile() { discard(); }

    // False with errorText set when the file cannot be made, or exists and
    // may not be overwritten.
    bool open(const std::string& path, bool overwrite = true);
    std::FILE* stream() const { return file_; }
    // Standard output, or a target that is no regular file: what is written
    // cannot be taken back.
    bool writesInPlace() const { return temporary_.empty(); }
    bool write(const void* data, std::size_t size);
    // Flushes and closes, then renames the temporary file into place.
    bool commit();
    // Closes and removes the temporary file; the target stays as it was.
    void discard();

    // Sets errorText to "PATH: what: <errno text>" and returns false.
    bool fail(const char* what);
    const std::string& errorText() const { return error_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string target_;     // path_ with its symbolic links followed
    std::string temporary_;  // empty when written in place
    std::FILE* file_ = nullptr;
    bool ownsFile_ = false;
    std::string error_;
};

}  // namespace ymtool
