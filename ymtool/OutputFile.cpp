#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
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

// The file a chain of symbolic links ends at, which need not exist yet (a
// dangling link). False with errno set for a chain that does not end.
bool followLinks(std::string& path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) >= target.size()) {
            errno = ENAMETOOLONG;
            return false;
        }
        std::string next(target.data(), static_cast<std::size_t>(n));
        const std::size_t slash = path.rfind('/');
        if (!next.empty() && next.front() != '/' && slash != std::string::npos) next = path.substr(0, slash + 1) + next;
        path = next;
    }
    errno = ELOOP;
    return false;
}

// ".NAME.XXXXXX" in the target's folder, with NAME cut short where the
// whole would pass the longest name the folder takes.
std::string temporaryPattern(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    const long limit = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    const std::size_t longest = limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
    constexpr std::size_t kAdded = std::char_traits<char>::length("..XXXXXX");
    if (base.size() + kAdded > longest) base.resize(longest > kAdded ? longest - kAdded : 0);
    return folder + "." + base + ".XXXXXX";
}

}  // namespace

bool OutputFile::fail(const char* what) {
    // Saved before the strings are built, since that may change errno.
    const int number = errno;
    error_ = path_ + ": " + what + (number ? std::string(": ") + std::strerror(number) : std::string());
    return false;
}

bool OutputFile::open(const std::string& path, bool overwrite) {
    path_ = path;
    errno = 0;
    if (path == "-") {
        file_ = stdout;
        return true;
    }
    // Written through a symbolic link: the link stays, its target changes.
    target_ = path;
    if (!followLinks(target_)) return fail("cannot open for writing");
    struct stat status {};
    const bool exists = stat(target_.c_str(), &status) == 0;
    if (exists && S_ISREG(status.st_mode) && !overwrite) {
        errno = 0;
        return fail(kFileExistsText);
    }
    if (exists && !S_ISREG(status.st_mode)) {
        if (S_ISDIR(status.st_mode)) {
            errno = EISDIR;
            return fail("cannot open for writing");
        }
        file_ = std::fopen(target_.c_str(), "wb");
        ownsFile_ = file_ != nullptr;
        return file_ ? true : fail("cannot open for writing");
    }
    const std::string pattern = temporaryPattern(target_);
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
    if (ownsFile_) ok = (std::fclose(file_) == 0 || fail("write failed")) && ok;
    file_ = nullptr;
    if (ok && !temporary_.empty()) {
        ok =
            std::rename(temporary_.c_str(), target_.c_str()) == 0 || fail("cannot rename the finished file into place");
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
