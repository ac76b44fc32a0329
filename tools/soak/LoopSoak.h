// Hours of looped playback of one register-dump song through ymMusicCompute,
// checked as it plays. Two objects play the song side by side:
//   - one in the sound server's requests of 11,025 samples: after every
//     request its position must be exactly where that many samples put it,
//     wrapping to the loop frame at each loop, and its registers those of
//     the frame it last wrote; the loudness of each pass is measured;
//   - one a frame per request: after every frame its registers must be
//     those the same frame left in the first pass.
// Registers are compared on what the frame writes and no effect rewrites
// while it plays: tone, noise, mixer and envelope (0-7, 11-13). A SID effect
// rewrites a level register (8-10) during the frame from a timer that runs
// on across passes, so the levels are left out. The envelope shape (13) is
// kept by frames that do not write it, so the first pass, which begins on a
// reset chip, is compared on 0-7, 11 and 12 only; every later pass on all of
// them with the first pass that follows a previous one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct SoakFigures {
    int32_t frameCount = 0;
    int32_t loopStartFrame = 0;
    uint32_t frameRate = 0;

    uint64_t samples = 0;   // rendered by each object
    uint64_t requests = 0;  // of the sound server's size
    uint64_t passes = 0;    // completed, the first one included

    uint64_t wrapsExpected = 0;
    uint64_t wrapsSeen = 0;
    uint64_t positionChecks = 0;
    uint64_t positionErrors = 0;
    uint64_t requestRegisterChecks = 0;
    uint64_t requestRegisterErrors = 0;
    uint64_t frameRegisterChecks = 0;
    uint64_t frameRegisterErrors = 0;

    // Loudness (RMS, dB below full scale) of the reference pass: the first
    // one, or for a song whose loop starts after frame 0 the first repeat.
    double referenceDb = 0;
    uint64_t referencePass = 0;
    // The pass whose loudness lies furthest from it, and how far.
    double worstDeviationDb = 0;
    uint64_t worstPass = 0;

    double wallSeconds = 0;
    double requestRenderSeconds = 0;  // in the requests of the server's size
    std::string firstFailure;         // what the first failed check saw

    bool passed(double toleranceDb) const {
        return positionErrors == 0 && wrapsSeen == wrapsExpected && requestRegisterErrors == 0 &&
               frameRegisterErrors == 0 && worstDeviationDb <= toleranceDb;
    }
};

// Called now and then with the share of the run done, 0 to 1.
using SoakProgress = std::function<void(double)>;

// Plays the song file for audioSeconds of looped playback. False, with the
// reason in error, when the song cannot be loaded or is no register dump.
bool soakSong(const std::string& path, uint64_t audioSeconds, const SoakProgress& progress, SoakFigures& figures,
              std::string& error);
