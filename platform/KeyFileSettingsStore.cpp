/*
 * Keeps the game's settings and its progress in two separate key files and reads them back.
 * Loading opens the file, fetches each value through a checking reader and gathers trouble in one
 * Damage; if it found any, the reason goes to stderr and defaults replace everything read. A
 * missing file or key is no trouble and leaves the default standing. Saving builds a new key file
 * from the values given, turns it into text and hands it to Write, which replaces the old file and
 * reports failure once per file.
 */
#include "KeyFileSettingsStore.h"

#include "GameTexts.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>

namespace vornexa {

namespace {

constexpr const char* kMusic = "Music";
constexpr const char* kView = "View";
constexpr const char* kWindow = "Window";
// Larger than any screen; a kept size beyond it is no size a save wrote.
constexpr int kLargestWindow = 32768;

struct KeyFileDeleter {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileDeleter>;

// Why a key file could not be read, or why what it holds is no saved file.
class Damage {
public:
    // Takes ownership of the error, null allowed, and frees it even when an earlier reason is
    // kept. The message is copied first because it dies with the error.
    void Take(GError* error) {
        if (error == nullptr) return;
        if (reason_.empty()) reason_ = error->message;
        g_error_free(error);
    }
    void Say(const std::string& reason) {
        if (reason_.empty()) reason_ = reason;
    }
    bool Found() const { return !reason_.empty(); }
    const std::string& Reason() const { return reason_; }

private:
    // The first reason found; empty means nothing was wrong.
    std::string reason_;
};

// Null, silently, when the file does not exist.
KeyFile Open(const std::string& path, Damage& damage) {
    KeyFile file(g_key_file_new());
    GError* error = nullptr;
    if (g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, &error)) return file;
    // Only a missing file passes without damage, so the caller returns its defaults and prints
    // nothing.
    if (!g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT)) damage.Take(error);
    else g_error_free(error);
    return nullptr;
}

std::optional<bool> Boolean(GKeyFile* file, const char* group, const char* key, Damage& damage) {
    // An absent key, or an absent group, gives no value and no damage. Asking first keeps that
    // case apart from a value that cannot be parsed.
    if (!g_key_file_has_key(file, group, key, nullptr)) return std::nullopt;
    GError* error = nullptr;
    const bool value = g_key_file_get_boolean(file, group, key, &error);
    if (error != nullptr) {
        damage.Take(error);
        return std::nullopt;
    }
    return value;
}

// Both bounds are allowed. A width of 0 with a lowest of 1 is damage, named "Window.width", and so
// costs the whole file, not just that key.
std::optional<int> Integer(GKeyFile* file, const char* group, const char* key, int lowest, int highest,
                           Damage& damage) {
    if (!g_key_file_has_key(file, group, key, nullptr)) return std::nullopt;
    GError* error = nullptr;
    const int value = g_key_file_get_integer(file, group, key, &error);
    // The returned 0 cannot tell a failure from a kept 0; the error can.
    if (error != nullptr) {
        damage.Take(error);
        return std::nullopt;
    }
    if (value < lowest || value > highest) {
        damage.Say(OutOfRange(std::string(group) + "." + key));
        return std::nullopt;
    }
    return value;
}

std::string LevelGroup(int32_t level) { return "Level " + std::to_string(level); }

std::string Contents(GKeyFile* file) {
    gsize length = 0;
    gchar* data = g_key_file_to_data(file, &length, nullptr);
    std::string contents(data, length);
    g_free(data);
    return contents;
}

std::string InDirectory(const gchar* directory, const char* name) {
    // The null ends the argument list; the result is the directory, then "vornexa", then the name.
    gchar* path = g_build_filename(directory, "vornexa", name, nullptr);
    std::string result(path);
    g_free(path);
    return result;
}

}  // namespace

KeyFileSettingsStore::KeyFileSettingsStore()
    : KeyFileSettingsStore(InDirectory(g_get_user_config_dir(), "settings.ini"),
                           InDirectory(g_get_user_state_dir(), "progress.ini")) {}

KeyFileSettingsStore::KeyFileSettingsStore(std::string settingsPath, std::string progressPath)
    : settings_{std::move(settingsPath)}, progress_{std::move(progressPath)} {}

Settings KeyFileSettingsStore::LoadSettings() {
    Damage damage;
    Settings settings;
    if (KeyFile file = Open(settings_.path, damage)) {
        GKeyFile* f = file.get();
        if (const auto on = Boolean(f, kMusic, "playing", damage)) settings.musicOn = *on;
        if (const auto zoom = Integer(f, kView, "zoom", kZoomFit, kZoomLargest, damage)) settings.zoom = *zoom;
        if (const auto mark = Boolean(f, kView, "mark-gap", damage)) settings.markGap = *mark;
        const auto width = Integer(f, kWindow, "width", 1, kLargestWindow, damage);
        const auto height = Integer(f, kWindow, "height", 1, kLargestWindow, damage);
        // A size counts only as a pair: a width without a height leaves both defaults.
        if (width && height) {
            settings.windowWidth = *width;
            settings.windowHeight = *height;
        }
        if (const auto maximised = Boolean(f, kWindow, "maximised", damage)) settings.maximised = *maximised;
    }
    if (!damage.Found()) return settings;
    std::fputs(UnreadableKeptFile(settings_.path, damage.Reason()).c_str(), stderr);
    // A fresh object, since the one above may already hold values read before the damage.
    return {};
}

Progress KeyFileSettingsStore::LoadProgress() {
    Damage damage;
    Progress progress;
    if (KeyFile file = Open(progress_.path, damage)) {
        for (int32_t level = 1; level <= kLevelCount; ++level) {
            const std::string group = LevelGroup(level);
            // A level with no entry is skipped and stays as a new Progress has it; a count of 0 is
            // damage.
            const auto moves = Integer(file.get(), group.c_str(), "fewest-moves", 1, INT32_MAX, damage);
            if (moves) progress.Set(level, Progress::Level{true, *moves});
        }
    }
    if (!damage.Found()) return progress;
    std::fputs(UnreadableKeptFile(progress_.path, damage.Reason()).c_str(), stderr);
    return {};
}

void KeyFileSettingsStore::SaveSettings(const Settings& settings) {
    KeyFile file(g_key_file_new());
    GKeyFile* f = file.get();
    g_key_file_set_boolean(f, kMusic, "playing", settings.musicOn);
    g_key_file_set_integer(f, kView, "zoom", settings.zoom);
    g_key_file_set_boolean(f, kView, "mark-gap", settings.markGap);
    // A size of 0 must not be written: loading accepts 1 and up, and would discard all the
    // settings for it.
    if (settings.windowWidth > 0 && settings.windowHeight > 0) {
        g_key_file_set_integer(f, kWindow, "width", settings.windowWidth);
        g_key_file_set_integer(f, kWindow, "height", settings.windowHeight);
    }
    g_key_file_set_boolean(f, kWindow, "maximised", settings.maximised);
    Write(settings_, Contents(f));
}

void KeyFileSettingsStore::SaveProgress(const Progress& progress) {
    KeyFile file(g_key_file_new());
    for (int32_t level = 1; level <= kLevelCount; ++level) {
        // Levels without a count get no group, which loading takes as no entry.
        if (const auto moves = progress.FewestMoves(level)) {
            g_key_file_set_integer(file.get(), LevelGroup(level).c_str(), "fewest-moves", *moves);
        }
    }
    Write(progress_, Contents(file.get()));
}

// Failure is not returned to the caller. Each file has its own flag, so a failing settings file
// does not silence the warning for progress.
void KeyFileSettingsStore::Write(File& file, const std::string& contents) {
    gchar* directory = g_path_get_dirname(file.path.c_str());
    const bool madeDirectory = g_mkdir_with_parents(directory, 0700) == 0;
    // Read before g_free, which could change errno; it means something only if making the
    // directory failed.
    const int directoryError = errno;
    g_free(directory);
    GError* error = nullptr;
    // A temporary file beside the old one, renamed over it once written
    // whole: a crash or a full disk leaves the old file as it was.
    if (madeDirectory &&
        g_file_set_contents(file.path.c_str(), contents.data(), static_cast<gssize>(contents.size()), &error)) {
        return;
    }
    // With no directory the file write is never tried, so a null error here means the directory
    // was what failed.
    const std::string reason = error != nullptr ? error->message : g_strerror(directoryError);
    if (error != nullptr) g_error_free(error);
    if (file.writeWarned) return;
    file.writeWarned = true;
    std::fputs(UnwritableKeptFile(file.path, reason).c_str(), stderr);
}

}  // namespace vornexa
