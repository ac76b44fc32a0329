/*
 * Writes to a stream chosen by open(): standard output, an existing special file, or a hidden
 * temporary file next to the target. The calls go open(), write() as often as needed, then
 * commit(); a non-empty temporary_ is what makes commit() rename and discard() delete. Failures
 * are worded by fail() from errno, so open(), write() and commit() clear errno first.
 */
#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ymtool {
namespace {

// The mode a new file gets from fopen, or the target's own mode.
mode_t modeFor(const struct stat* existing) {
    if (existing) return existing->st_mode & 07777;
    // The mask can only be read by setting it, so it is put back at once. With a mask of 022 a new
    // file gets 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool OutputFile::fail(const char* what) {
    // Saved before the strings are built, since that may change errno.
    const int number = errno;
    error_ = path_ + ": " + what + (number ? std::string(": ") + std::strerror(number) : std::string());
    return false;
}

bool OutputFile::open(const std::string& path) {
    path_ = path;
    errno = 0;
    if (path == "-") {
        file_ = stdout;
        return true;
    }
    struct stat status {};
    const bool exists = stat(path.c_str(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode)) {
        if (S_ISDIR(status.st_mode)) {
            errno = EISDIR;
            return fail("cannot open for writing");
        }
        file_ = std::fopen(path.c_str(), "wb");
        ownsFile_ = file_ != nullptr;
        return file_ ? true : fail("cannot open for writing");
    }
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // The same folder keeps the rename within one file system: songs/a.ym is written as
    // songs/.a.ym. plus six generated characters.
    std::string pattern = folder + "." + base + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return fail("cannot open for writing");
    temporary_ = name.data();
    fchmod(fd, modeFor(exists ? &status : nullptr));
    file_ = fdopen(fd, "wb");
    if (!file_) {
        close(fd);
        fail("cannot open for writing");
        discard();
        return false;
    }
    ownsFile_ = true;
    return true;
}

bool OutputFile::write(const void* data, std::size_t size) {
    errno = 0;
    // An empty write touches nothing (an empty vector's data may be null).
    if (size == 0) return true;
    return std::fwrite(data, 1, size, file_) == size ? true : fail("write failed");
}

bool OutputFile::commit() {
    if (!file_) return true;
    errno = 0;
    bool ok = std::fflush(file_) == 0 || fail("write failed");
    // The close runs even after a failed flush, and its own failure counts, as a write error may
    // show up only then. Standard output stays open.
    if (ownsFile_) ok = (std::fclose(file_) == 0 || fail("write failed")) && ok;
    file_ = nullptr;
    if (ok && !temporary_.empty()) {
        ok = std::rename(temporary_.c_str(), path_.c_str()) == 0 || fail("cannot rename the finished file into place");
        if (ok) temporary_.clear();
    }
    if (!ok) discard();
    return ok;
}

void OutputFile::discard() {
    if (file_ && ownsFile_) std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) std::remove(temporary_.c_str());
    temporary_.clear();
}

}  // namespace ymtool
