/*
 * Connects a loaded song to the player of its kind and turns that player's samples into the
 * caller's format. finishLoad takes the decoded song, picks the player and resets the chip and
 * converter; renderFrames then pulls float chunks from the player and passes them through the
 * converter. The song and the player pointer are set and cleared together, so a check of the song
 * covers both. No method here takes renderLock, so they rely on the caller to hold it.
 */
#include "MusicObject.h"

#include <algorithm>
#include <cstring>

void YmMusic::stop() {
    paused.store(1, std::memory_order_relaxed);
    if (player) player->rewind();
    converter.restart();
}

// stop comes first because it rewinds the player while the song passed to its start still exists.
void YmMusic::unload() {
    stop();
    song.reset();
    player = nullptr;
    endReached = 0;
    lastError = "";
}

// A failed load changes only lastError, so the object is empty afterwards only because unload ran
// before.
bool YmMusic::finishLoad(DecodeResult result) {
    lastError = result.error;
    if (!result.song) return false;
    song = std::move(result.song);
    player = song->isDigiMix()   ? static_cast<SongPlayer*>(&digiMixPlayer)
             : song->isTracker() ? static_cast<SongPlayer*>(&trackerPlayer)
                                 : static_cast<SongPlayer*>(&framePlayer);
    player->start(*song);
    // Decoding a digi-mix song leaves chipClock at 0, so the chip keeps its earlier clock.
    if (!song->isDigiMix()) chip.setClock(song->chipClock);
    chip.reset();
    converter.restart();
    paused.store(0, std::memory_order_relaxed);
    return true;
}

uint32_t YmMusic::seek(uint32_t timeMs) {
    if (!seekable()) return 0;
    // The noise shaper's errors belong to the samples before the jump and must not leak into the
    // new position.
    converter.restart();
    return player->seek(timeMs);
}

uint32_t YmMusic::positionMs() const {
    if (!seekable()) return 0;
    return player->positionMs();
}

void YmMusic::useRate(uint32_t rate) {
    chip.setSampleRate(rate);
    outputRate = rate;
}

bool YmMusic::setOutputFormat(const YmOutputFormat& format) {
    // A larger size is accepted, but only the fields known here are copied and the stored size is
    // set to match them. The layout range also keeps the kOrder index in stereoGains inside its
    // table.
    const bool valid = format.size >= sizeof(YmOutputFormat) && format.sampleRate >= 8000 &&
                       format.sampleRate <= 192000 && (format.channels == 1 || format.channels == 2) &&
                       format.stereoLayout >= YM_STEREO_MONO && format.stereoLayout <= YM_STEREO_CBA &&
                       format.separation >= 0 && format.separation <= 100 &&
                       (format.sampleType == YM_SAMPLE_S16 || format.sampleType == YM_SAMPLE_F32) &&
                       format.dither >= YM_DITHER_AUTO && format.dither <= YM_DITHER_SHAPED;
    if (!valid) return false;
    outputFormat = format;
    outputFormat.size = sizeof(YmOutputFormat);
    return true;
}

// The layouts' voices from left to right. A side voice plays at full level
// on its side and at (100 - s) % on the other, the centre voice at
// (100 - s / 2) % on both.
bool YmMusic::stereoGains(int32_t (*gains)[3]) const {
    const YmOutputFormat& f = outputFormat;
    // On false the gains stay unwritten, so the caller must not read them.
    if (f.channels != 2 || f.stereoLayout == YM_STEREO_MONO || f.separation == 0 || !song || song->isDigiMix() ||
        song->isTracker())
        return false;
    static constexpr int kOrder[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    const int* order = kOrder[f.stereoLayout - YM_STEREO_ABC];
    constexpr int32_t full = Ym2149Emulator::kStereoGainUnit;
    // At separation 50 a side voice gets 100 % and 50 %, the centre voice 75 % twice: both add up
    // to 150 %, so the voices stay balanced apart from integer rounding.
    const int32_t other = full * (100 - f.separation) / 100;
    const int32_t centre = full - full * f.separation / 200;
    gains[0][order[0]] = full;
    gains[1][order[0]] = other;
    gains[0][order[1]] = gains[1][order[1]] = centre;
    gains[0][order[2]] = other;
    gains[1][order[2]] = full;
    return true;
}

// Both from and frames are frame positions in the buffer, with frames as the exclusive end.
void YmMusic::writeSilence(void* buffer, int32_t from, int32_t frames) const {
    const auto samples = static_cast<std::size_t>(outputFormat.channels);
    const std::size_t size = outputFormat.sampleType == YM_SAMPLE_F32 ? sizeof(float) : sizeof(int16_t);
    std::memset(static_cast<char*>(buffer) + static_cast<std::size_t>(from) * samples * size, 0,
                static_cast<std::size_t>(frames - from) * samples * size);
}

int32_t YmMusic::renderFrames(void* buffer, int32_t frames) {
    if (!loaded() || endReached || paused.load(std::memory_order_relaxed)) {
        writeSilence(buffer, 0, frames);
        // Silence while paused counts as delivered frames; 0 is kept for an empty object or an
        // ended song.
        return loaded() && !endReached ? frames : 0;
    }
    const YmOutputFormat& f = outputFormat;
    // Set on every call because render switches the same chip to YM_SAMPLE_RATE.
    useRate(static_cast<uint32_t>(f.sampleRate));
    int32_t gains[2][3];
    const bool stereo = stereoGains(gains);
    if (stereo && std::memcmp(gains, stereoGainsSet, sizeof gains) != 0) {
        chip.setStereoGains(gains);
        std::memcpy(stereoGainsSet, gains, sizeof gains);
    }
    SampleConverter::Dither dither = SampleConverter::Dither::None;
    if (f.dither == YM_DITHER_TPDF ||
        (f.dither == YM_DITHER_AUTO && chip.bandLimitedOn.load(std::memory_order_relaxed)))
        dither = SampleConverter::Dither::Tpdf;
    if (f.dither == YM_DITHER_SHAPED) dither = SampleConverter::Dither::Shaped;

    float left[SongPlayer::kFloatChunk];
    float right[SongPlayer::kFloatChunk];
    int32_t done = 0;
    while (done < frames) {
        const int32_t n = std::min(frames - done, SongPlayer::kFloatChunk);
        const int32_t played = player->renderFloat(left, stereo ? right : nullptr, n);
        if (!stereo && f.channels == 2) std::copy(left, left + played, right);
        if (f.sampleType == YM_SAMPLE_F32) {
            SampleConverter::toFloat(left, right, f.channels, played,
                                     static_cast<float*>(buffer) + static_cast<std::size_t>(done) * f.channels);
        } else {
            // The converter keeps its dither state between calls, so chunk borders leave no trace
            // in the noise.
            converter.toSigned16(left, right, f.channels, played, dither,
                                 static_cast<int16_t*>(buffer) + static_cast<std::size_t>(done) * f.channels);
        }
        done += played;
        // If the song ends after 300 of 1,000 frames, the other 700 become silence and the result
        // is 300.
        if (played < n) {
            writeSilence(buffer, done, frames);
            break;
        }
    }
    return done;
}
