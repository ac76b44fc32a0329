/*
 * Reads a whole input into memory after checking, on the descriptor already open, what kind of
 * file it is, so the check and the reads concern the same file even if the path changes meanwhile.
 * readInput leads the way: it opens the path or takes standard input, refuses what it must, then
 * reads blocks until the end. Its failures pass through fail, which puts the name from inputName
 * in front. The size bound is tested before reading and again after each block, since a pipe has
 * no size to ask for and a file can grow.
 */
#include "InputFile.h"

#include "StopSignals.h"
#include "ymMusic.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ymtool {
namespace {

// Called only for what is not a regular file; the caller adds ", not a regular file" to the
// phrase.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "something else";
}

// Closes the descriptor on every way out of readInput, except standard input, which belongs to the
// process and stays open.
class Descriptor {
public:
    explicit Descriptor(int fd, bool owned) : fd_(fd), owned_(owned) {}
    ~Descriptor() {
        if (owned_ && fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
    bool owned_;
};

// Always returns false, so a caller can set the message and leave in one statement.
bool fail(std::string& error, const std::string& name, const std::string& problem) {
    error = name + ": " + problem;
    return false;
}

}  // namespace

std::string inputName(const std::string& path) { return path == "-" ? "standard input" : path; }

// After false, bytes may be untouched, empty or partly filled, so only the result tells whether
// they are a song.
bool readInput(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    const bool standardInput = path == "-";
    const std::string name = inputName(path);
    // Non-blocking, so that opening a FIFO without a writer returns at once.
    const Descriptor fd(standardInput ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC),
                        !standardInput);
    if (fd.get() < 0) return fail(error, name, std::string("cannot open: ") + std::strerror(errno));
    struct stat status {};
    if (fstat(fd.get(), &status) != 0) return fail(error, name, std::string("cannot read: ") + std::strerror(errno));
    if (standardInput && isatty(fd.get())) return fail(error, name, "is a terminal; pipe a song into it");
    if (!standardInput && !S_ISREG(status.st_mode))
        return fail(error, name, std::string(kindOf(status.st_mode)) + ", not a regular file");

    const std::string tooLarge =
        "larger than " + std::to_string(YM_MAX_SONG_BYTES >> 20) + " MiB, the most a song may be";
    if (S_ISREG(status.st_mode) && static_cast<uint64_t>(status.st_size) > YM_MAX_SONG_BYTES)
        return fail(error, name, tooLarge);
    bytes.clear();
    constexpr std::size_t kBlock = 65536;
    // Room for the last read, which finds the end, so the bytes are never
    // moved.
    if (S_ISREG(status.st_mode)) bytes.reserve(static_cast<std::size_t>(status.st_size) + kBlock);
    for (;;) {
        // Reads at most one byte past the bound, which is enough to refuse.
        const std::size_t have = bytes.size();
        // have never exceeds the bound here, so room is at least 1. A room of 0 would make read
        // return 0, which looks like the end of the input.
        const std::size_t room = std::min<std::size_t>(kBlock, YM_MAX_SONG_BYTES + 1 - have);
        bytes.resize(have + room);
        const ssize_t n = read(fd.get(), bytes.data() + have, room);
        // Cuts off the part of the block that was not filled; after an error that is all of it.
        bytes.resize(have + (n > 0 ? static_cast<std::size_t>(n) : 0));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR && stopRequested()) return fail(error, name, "interrupted");
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                // Standard input can be non-blocking too, when a process sharing it has set it so.
                // Waiting in poll until there is something to read keeps the loop from spinning.
                pollfd wait{fd.get(), POLLIN, 0};
                poll(&wait, 1, -1);
                continue;
            }
            return fail(error, name, std::string("cannot read: ") + std::strerror(errno));
        }
        if (bytes.size() > YM_MAX_SONG_BYTES) {
            bytes.clear();
            return fail(error, name, tooLarge);
        }
    }
    return true;
}

}  // namespace ymtool
