/*
 * Loads songs from a path, from an open stream and from memory, and checks what the music object
 * holds afterwards. Good loads are compared with a memory load of the same bytes; failed ones must
 * leave the object empty with a fixed error text, which expectEmpty checks. Some tests load a song
 * first, so that a failure also has to clear what was there. The helpers provide the awkward
 * sources: temporary files, a stream that misstates its length, and a thread that frees a load
 * stuck on a FIFO.
 */
#include "MusicFixture.h"
#include "SongLoader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace formats_test;
using namespace songbuilder;

// The tests rely on these values: 12 frames leave room to seek to frame 7, and the drum bytes and
// the title are looked up after loading.
Bytes sampleSong() {
    HeaderDump song;
    song.frames = patternFrames<16>(12, 5);
    song.drums = {{10, 20, 30}};
    song.title = "File song";
    return song.build();
}

// Owns a file on disk for the length of a test. The process id and the counter in the name keep
// test processes running side by side, and several files in one test, from overwriting each other.
// The pointer from path() is valid only as long as the object.
class TempFile {
public:
    explicit TempFile(const Bytes& content)
        : path_(testing::TempDir() + "formats_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++) +
                ".ym") {
        // The stream is local to the constructor, so it is flushed and closed before a test can
        // open the path.
        std::ofstream out(path_, std::ios::binary);
        out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const char* path() const { return path_.c_str(); }

private:
    static inline int counter_ = 0;
    std::string path_;
};

TEST(FileLoad, LoadsTheSameSongAsTheMemoryPath) {
    const Bytes song = sampleSong();
    TempFile file(song);
    auto fromFile = newMusic();
    auto fromMemory = newMusic();
    ASSERT_EQ(ymMusicLoad(fromFile.get(), file.path()), 1) << fromFile->lastError;
    ASSERT_TRUE(loadBytes(fromMemory.get(), song));
    EXPECT_STREQ(ymMusicGetLastError(fromFile.get()), "");
    EXPECT_EQ(fromFile->song->frameCount, fromMemory->song->frameCount);
    // The frames are compared by content, since each object holds its own copy.
    EXPECT_EQ(frameBytes(*fromFile), frameBytes(*fromMemory));
    EXPECT_EQ(fromFile->song->title, "File song");
    ASSERT_EQ(fromFile->song->drumCount(), 1);
    EXPECT_EQ(fromFile->song->drums[0].samples[2], 30);
    EXPECT_TRUE(fromFile->loaded());
    EXPECT_EQ(fromFile->paused, 0);
}

TEST(FileLoad, MissingFileEmptiesTheObject) {
    auto music = newMusic();
    // The song loaded first gives the failing load something to clear; on a new object the check
    // for emptiness would prove little.
    ASSERT_TRUE(loadBytes(music.get(), sampleSong()));
    const std::string missing = testing::TempDir() + "no_such_dir/no_such_song.ym";
    EXPECT_EQ(ymMusicLoad(music.get(), missing.c_str()), 0);
    expectEmpty(*music, "File not Found");
    SongInfo info{};
    ymMusicGetInfo(music.get(), &info);
    EXPECT_EQ(info.title, nullptr);
    // A null path is reported just like a file that does not exist.
    EXPECT_EQ(ymMusicLoad(music.get(), nullptr), 0);
    expectEmpty(*music, "File not Found");
}

TEST(FileLoad, RefusesFilesAboveTheSizeLimitWithoutReadingThem) {
    TempFile file(sampleSong());
    // Extends the small file to one byte over the limit without writing that much data, so it is
    // the length alone that gets it refused.
    ASSERT_EQ(::truncate(file.path(), static_cast<off_t>(YM_MAX_SONG_BYTES) + 1), 0);  // sparse
    auto music = newMusic();
    EXPECT_EQ(ymMusicLoad(music.get(), file.path()), 0);
    expectEmpty(*music, "MALLOC Error");
}

// Opens the FIFO for writing if the load has not returned after two
// seconds, which lets a load that waits for a writer go on.
class FifoWatchdog {
public:
    explicit FifoWatchdog(std::string path) : path_(std::move(path)), thread_([this] { watch(); }) {}
    ~FifoWatchdog() { finish(); }
    // Whether the load had to be let go.
    bool finish() {
        {
            // The flag changes under the lock, so the watching thread cannot test it, miss the
            // change and then sleep through the wake-up.
            std::lock_guard<std::mutex> guard(lock_);
            returned_ = true;
        }
        wake_.notify_all();
        // A test calls finish itself and the destructor calls it again; the second call finds the
        // thread already joined and only returns the result.
        if (thread_.joinable()) thread_.join();
        // Read without the lock, which is fine after the join because the thread that writes it
        // has ended.
        return blocked_;
    }

private:
    void watch() {
        std::unique_lock<std::mutex> guard(lock_);
        // The condition is tested before the first wait, so a load that returns before this thread
        // gets going is noticed too. False comes back only when two seconds pass without finish
        // being called.
        if (wake_.wait_for(guard, std::chrono::seconds(2), [this] { return returned_; })) return;
        blocked_ = true;
        // Without O_NONBLOCK this open would itself wait for a reader. With it, the open fails at
        // once if nobody is reading, and if a load is waiting it succeeds and lets that load's
        // open return; the close then gives the reader an end of file.
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }

    std::string path_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool returned_ = false;
    bool blocked_ = false;
    // Must stay the last member: members are initialised in the order of declaration, and the
    // thread uses the lock, the condition and both flags as soon as it starts.
    std::thread thread_;
};

// Nothing but a regular file is read: a directory gave the allocation
// message, a FIFO without a writer never returned.
TEST(FileLoad, RefusesWhatIsNoRegularFileAtOnce) {
    const std::string fifo = testing::TempDir() + "formats_fifo_" + std::to_string(::getpid());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    TempFile song(sampleSong());
    const std::string link = std::string(song.path()) + ".link";
    ASSERT_EQ(::symlink(song.path(), link.c_str()), 0);
    // An empty message marks a path that must load. That is the symbolic link, which leads to a
    // regular file and is followed.
    struct Case {
        std::string path;
        const char* message;
    };
    for (const Case& c :
         {Case{testing::TempDir(), "Not a regular file."}, Case{fifo, "Not a regular file."},
          Case{"/dev/null", "Not a regular file."}, Case{"/dev/zero", "Not a regular file."}, Case{link, ""}}) {
        SCOPED_TRACE(c.path);
        auto music = newMusic();
        ASSERT_TRUE(loadBytes(music.get(), sampleSong()));
        // Starts before the load, since a blocked load would never get to a later line. It watches
        // the FIFO in every case, though only the FIFO case could need it.
        FifoWatchdog watchdog(fifo);
        const YmBool loaded = ymMusicLoad(music.get(), c.path.c_str());
        EXPECT_FALSE(watchdog.finish()) << "the load waited for a writer";
        EXPECT_EQ(loaded, *c.message ? 0 : 1);
        if (*c.message) expectEmpty(*music, c.message);
    }
    // The link and the FIFO are not TempFile objects and need removing by hand; the file behind
    // the link goes with song.
    std::remove(link.c_str());
    std::remove(fifo.c_str());
}

TEST(FileLoad, ReportsFormatErrorsOfTheFile) {
    // Six bytes are enough, because the tag alone decides the refusal. The decoder's message has
    // to come through the file path unchanged.
    TempFile file(Bytes{'Y', 'M', '4', '!', 0, 0});
    auto music = newMusic();
    EXPECT_EQ(ymMusicLoad(music.get(), file.path()), 0);
    expectEmpty(*music, "No more YM4! support. Use YM5! format.");
}

// A stream whose length (seek to the end) promises more bytes than its
// reads deliver, like a file shrinking while it is read; or one that cannot
// seek at all, like a pipe.
struct ShortStream {
    Bytes data;
    std::size_t claimedLength;
    bool seekable;
    std::size_t position = 0;

    static ssize_t read(void* cookie, char* out, std::size_t size) {
        auto* self = static_cast<ShortStream*>(cookie);
        // The inner minimum keeps the subtraction from wrapping below zero once a seek has gone
        // past the data: at position 120 of 100 bytes it gives 100 - 100 = 0, which stdio takes as
        // the end of the file.
        const std::size_t n = std::min(size, self->data.size() - std::min(self->position, self->data.size()));
        std::memcpy(out, self->data.data() + self->position, n);
        self->position += n;
        return static_cast<ssize_t>(n);
    }
    static int seek(void* cookie, off64_t* offset, int whence) {
        auto* self = static_cast<ShortStream*>(cookie);
        if (!self->seekable) return -1;
        // Seeking from the end uses the claimed length, so a caller that measures the stream this
        // way gets the promised size and not the real one.
        const off64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? static_cast<off64_t>(self->position)
                                                  : static_cast<off64_t>(self->claimedLength);
        self->position = static_cast<std::size_t>(base + *offset);
        *offset = static_cast<off64_t>(self->position);
        return 0;
    }

    // The stream keeps a pointer to this object, which must therefore outlive it. The null entries
    // are the write and close functions, which a stream that is only read does not need.
    std::FILE* open() { return fopencookie(this, "rb", {&ShortStream::read, nullptr, &ShortStream::seek, nullptr}); }
};

TEST(FileLoad, StreamsThatYieldTooFewBytesOrCannotSeekAreCorrupted) {
    const Bytes song = sampleSong();
    struct Case {
        std::size_t claimed;
        bool seekable;
        bool loads;
    };
    // One missing byte is already enough to fail the load. In the last case the length is true,
    // but a stream that cannot seek has no way to tell it.
    for (const Case c : {Case{song.size(), true, true}, Case{song.size() + 1, true, false},
                         Case{song.size() * 2, true, false}, Case{song.size(), false, false}}) {
        SCOPED_TRACE(testing::Message() << "claimed " << c.claimed << " seekable " << c.seekable);
        ShortStream stream{song, c.claimed, c.seekable};
        std::FILE* file = stream.open();
        ASSERT_NE(file, nullptr);
        auto music = newMusic();
        // Passes the open stream straight to the loader, as ymMusicLoad takes only a path and
        // could not be given this one.
        const bool loaded = music->finishLoad(loadSongFile(file));
        std::fclose(file);
        EXPECT_EQ(loaded, c.loads);
        if (c.loads) EXPECT_TRUE(music->loaded());
        else expectEmpty(*music, "File is corrupted.");
    }
}

TEST(PackedLoad, UnpacksAnArchiveMemberBeforeDecoding) {
    const Bytes plain = sampleSong();
    ArchiveMember member;
    member.song = plain;
    const Bytes archive = member.build();
    TempFile file(archive);
    // The unpacked song loaded directly is the reference for both archive loads.
    auto direct = newMusic();
    ASSERT_TRUE(loadBytes(direct.get(), plain));
    auto fromMemory = newMusic();
    auto fromFile = newMusic();
    ASSERT_TRUE(loadBytes(fromMemory.get(), archive)) << fromMemory->lastError;
    ASSERT_EQ(ymMusicLoad(fromFile.get(), file.path()), 1) << fromFile->lastError;
    for (const YmMusic* music : {fromMemory.get(), fromFile.get()}) {
        EXPECT_EQ(music->song->frameCount, direct->song->frameCount);
        // The kind is that of the song inside; nothing of the archive shows in the result.
        EXPECT_EQ(music->song->kind, KindYm6);
        EXPECT_EQ(frameBytes(*music), frameBytes(*direct));
        EXPECT_EQ(music->song->title, "File song");
        EXPECT_STREQ(music->lastError, "");
    }
}

TEST(MemoryLoad, CopiesTheCallersData) {
    Bytes song = sampleSong();
    auto music = newMusic();
    auto twin = newMusic();
    ASSERT_TRUE(loadBytes(music.get(), song));
    ASSERT_TRUE(loadBytes(twin.get(), song));
    const Bytes frames = frameBytes(*music);
    // Overwrites the buffer in place and then replaces it, so an object still pointing into the
    // caller's memory would show changed frames.
    std::fill(song.begin(), song.end(), 0xA5);
    song = Bytes(song.size(), 0x5A);  // the caller releases and reuses its memory

    EXPECT_EQ(frameBytes(*music), frames);
    EXPECT_EQ(frameBytes(*twin), frames);
    // The two objects must not share one frame buffer either, or destroying the twin below would
    // take the frames from the other.
    EXPECT_NE(music->song->frames(), twin->song->frames());
    EXPECT_EQ(music->song->title, "File song");
    EXPECT_EQ(music->song->drums[0].samples[0], 10);

    // Two loads of the same data are independent of each other.
    ymMusicDestroy(twin.release());
    EXPECT_EQ(frameBytes(*music), frames);
}

TEST(MemoryLoad, StartsPlayingAndKeepsLoopMode) {
    auto music = newMusic();
    ASSERT_TRUE(loadBytes(music.get(), sampleSong()));
    // Both loop modes are tried, so a load that reset the mode to either value would fail one of
    // the rounds.
    for (const YmBool loop : {1, 0}) {
        ymMusicSetLoopMode(music.get(), loop);
        // At 20 ms a frame, 140 ms is frame 7. Being away from the start and paused makes it
        // visible that the next load resets both.
        ASSERT_EQ(ymMusicSeek(music.get(), 140), 140u);
        ASSERT_EQ(music->framePlayer.framePosition(), 7);
        ymMusicPause(music.get());
        ASSERT_TRUE(loadBytes(music.get(), sampleSong()));
        EXPECT_EQ(music->loopMode, loop);
        EXPECT_EQ(music->paused, 0);
        EXPECT_EQ(music->framePlayer.framePosition(), 0);
        // A register song has no sample blocks, so the block player must stay at -1, its value for
        // no block.
        EXPECT_EQ(music->digiMixPlayer.currentBlock(), -1);
        EXPECT_EQ(music->endReached, 0);
    }
}

}  // namespace
