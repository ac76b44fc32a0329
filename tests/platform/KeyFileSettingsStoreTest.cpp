/*
 * Exercises the settings store on real files: what loading gives for missing, valid and damaged
 * ones, and what saving leaves on disk. The fixture makes a temporary directory for each test and
 * sets two paths below it, whose directories do not exist until a test or the store creates them.
 * A newly built store stands for a new run of the game. Warnings are checked by capturing stderr
 * around the calls and counting newlines.
 */
#include "KeyFileSettingsStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vornexa {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates the parent directories first, so a test can plant a file before any store has saved. The
// stream is a temporary destroyed at the end of its statement, so the file is flushed and closed
// on return.
void Write(const fs::path& path, const std::string& contents) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

class KeyFileSettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the X characters in place, so this has to be a writable array, and root
        // is taken from it only afterwards.
        char pattern[] = "/tmp/vornexa-store-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        settingsPath = root / "config" / "vornexa" / "settings.ini";
        progressPath = root / "state" / "vornexa" / "progress.ini";
    }
    void TearDown() override { fs::remove_all(root); }

    KeyFileSettingsStore Store() const { return KeyFileSettingsStore(settingsPath, progressPath); }

    fs::path root;
    fs::path settingsPath;
    fs::path progressPath;
};

TEST_F(KeyFileSettingsStoreTest, MissingFilesGiveTheDefaultsSilentlyAndNothingIsWrittenByLoading) {
    CaptureStderr();
    KeyFileSettingsStore store = Store();
    EXPECT_EQ(store.LoadSettings(), Settings{});
    EXPECT_EQ(store.LoadProgress(), Progress{});
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_FALSE(fs::exists(root / "config"));
    EXPECT_FALSE(fs::exists(root / "state"));
}

TEST_F(KeyFileSettingsStoreTest, WhatIsSavedComesBackInTheNextRun) {
    const Settings settings{false, 2, 1300, 1030, true, true};
    Progress progress;
    progress.RecordSolve(1, 17);
    progress.RecordSolve(3, 42);
    progress.RecordSolve(kLevelCount, 9000);
    {
        KeyFileSettingsStore store = Store();
        store.SaveSettings(settings);
        store.SaveProgress(progress);
    }
    KeyFileSettingsStore next = Store();
    EXPECT_EQ(next.LoadSettings(), settings);
    EXPECT_EQ(next.LoadProgress(), progress);
    // Pins the text on disk: renaming the group or key for saving and loading alike would still
    // pass the round trip above, yet lose progress in files already written.
    EXPECT_THAT(Read(progressPath), HasSubstr("[Level 3]\nfewest-moves=42\n"));
    // Only the player can read them, in directories of their own.
    EXPECT_EQ(fs::status(settingsPath.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(KeyFileSettingsStoreTest, ADamagedFileIsIgnoredWithOneWarningAndRewrittenWholeAtTheNextChange) {
    const std::pair<const char*, std::string> damaged[] = {
        {"not a key file", "\x89PNG\r\n\x1a\n\0\0garbage"},
        {"a word for a number", "[View]\nzoom=two\n"},
        {"a zoom no menu has", "[View]\nzoom=7\n"},
        {"a width of none", "[Window]\nwidth=0\nheight=600\n"},
        {"a word for a truth", "[Music]\nplaying=perhaps\n"},
    };
    for (const auto& [what, contents] : damaged) {
        SCOPED_TRACE(what);
        Write(settingsPath, contents);
        CaptureStderr();
        KeyFileSettingsStore store = Store();
        // One bad value discards the whole file: with width=0, the height=600 beside it is not
        // kept either.
        EXPECT_EQ(store.LoadSettings(), Settings{});
        // Ends the capture begun in this pass. GoogleTest allows one stderr capturer at a time, so
        // each pass has to close its own.
        const std::string said = GetCapturedStderr();
        EXPECT_EQ(Lines(said), 1) << said;
        EXPECT_THAT(said, HasSubstr(settingsPath.string()));
        EXPECT_EQ(Read(settingsPath), contents) << "left as found until a setting changes";

        Settings changed;
        changed.markGap = true;
        store.SaveSettings(changed);
        EXPECT_EQ(Store().LoadSettings(), changed);
    }
}

TEST_F(KeyFileSettingsStoreTest, DamagedProgressIsIgnoredWithOneWarning) {
    for (const std::string contents : {"[Level 4]\nfewest-moves=0\n", "[Level 4]\nfewest-moves=many\n",
                                       "[Level 4\nfewest-moves=12\n"}) {
        Write(progressPath, contents);
        CaptureStderr();
        EXPECT_EQ(Store().LoadProgress(), Progress{}) << contents;
        EXPECT_EQ(Lines(GetCapturedStderr()), 1) << contents;
    }
    // Groups and keys of later versions are no damage.
    Write(progressPath, "[Level 4]\nfewest-moves=12\nsolved-on=2027-01-03\n[Level 99]\nfewest-moves=3\n");
    CaptureStderr();
    // The 12 is still read, so an unknown key or group is passed over by itself and does not
    // discard the file as a bad value does.
    EXPECT_EQ(Store().LoadProgress().FewestMoves(4), 12);
    EXPECT_EQ(GetCapturedStderr(), "");
}

TEST_F(KeyFileSettingsStoreTest, EachSaveReplacesTheFileByARenameAndLeavesNoTemporaryFile) {
    KeyFileSettingsStore store = Store();
    store.SaveSettings(Settings{});
    struct stat before {};
    ASSERT_EQ(stat(settingsPath.c_str(), &before), 0);
    Settings changed;
    changed.zoom = 3;
    store.SaveSettings(changed);
    struct stat after {};
    ASSERT_EQ(stat(settingsPath.c_str(), &after), 0);
    // Writing in place would keep the inode. A file created while the old one still exists has to
    // get a different one.
    EXPECT_NE(before.st_ino, after.st_ino) << "a new file took the old one's name";
    int files = 0;
    // The iterator leaves out only the . and .. entries, so a hidden temporary file would be
    // counted too.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(settingsPath.parent_path())) ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(KeyFileSettingsStoreTest, AHomeThatCannotBeWrittenWarnsOnceAndTheGameGoesOn) {
    // A file where the directory should be stops any writer, root as well.
    Write(root / "config", "");
    Write(root / "state", "");
    CaptureStderr();
    KeyFileSettingsStore store = Store();
    Settings changed;
    for (int zoom : {1, 2, 3}) {
        changed.zoom = zoom;
        store.SaveSettings(changed);
    }
    Progress progress;
    progress.RecordSolve(2, 30);
    store.SaveProgress(progress);
    store.SaveProgress(progress);
    const std::string said = GetCapturedStderr();
    // Five saves fail, three of settings and two of progress, but each file is reported once,
    // which makes 2 lines.
    EXPECT_EQ(Lines(said), 2) << said;
    EXPECT_THAT(said, HasSubstr(settingsPath.string()));
    EXPECT_THAT(said, HasSubstr(progressPath.string()));
}

}  // namespace
}  // namespace vornexa
