// Time per output sample of the busy song (tools/aybuilder: new tones on
// every voice every 20 ms, noise, an envelope) at 44,100 Hz, side by side:
// our library through ymMusicCompute in exact and in band-limited mode, and
// libgme playing the same register table from a generated ".ay" file, whose
// Z80 player it emulates beside its chip. Requests of 11,025 samples, the
// sound server's; libgme always renders stereo, and one of its samples
// counts as a left-right pair.
#include "AyFile.h"
#include "BusySong.h"
#include "ymMusic.h"

#include <benchmark/benchmark.h>
#include <gme/gme.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kRequest = 11025;

void countSamples(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kRequest);
    state.counters["ns_per_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRequest,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void renderOurs(benchmark::State& state, int32_t quality) {
    std::unique_ptr<YmMusic, void (*)(YmMusic*)> music(ymMusicCreate(), ymMusicDestroy);
    const songbuilder::Bytes song = aybuilder::busySongYm();
    if (!ymMusicLoadMemory(music.get(), song.data(), static_cast<YmU32>(song.size()))) {
        state.SkipWithError("the song does not load");
        return;
    }
    ymMusicSetQuality(music.get(), quality);
    ymMusicSetLoopMode(music.get(), 1);
    ymMusicPlay(music.get());
    std::vector<YmS16> buffer(kRequest);
    for (auto _ : state) {
        ymMusicCompute(music.get(), buffer.data(), kRequest);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    countSamples(state);
}

void BM_OursExact(benchmark::State& state) { renderOurs(state, YM_QUALITY_EXACT); }
void BM_OursBandLimited(benchmark::State& state) { renderOurs(state, YM_QUALITY_BANDLIMITED); }

void BM_Libgme(benchmark::State& state) {
    const songbuilder::Bytes file =
        aybuilder::registerPlayerFile(aybuilder::busySongFrames(), "Busy Frames", "Vornexa");
    Music_Emu* opened = nullptr;
    if (gme_open_data(file.data(), static_cast<long>(file.size()), &opened, 44100) != nullptr) {
        state.SkipWithError("libgme refuses the .ay file");
        return;
    }
    std::unique_ptr<Music_Emu, void (*)(Music_Emu*)> emu(opened, gme_delete);
    // Loops for ever: no end at the stated length, no stop at a silence.
    gme_set_autoload_playback_limit(emu.get(), 0);
    gme_ignore_silence(emu.get(), 1);
    if (gme_start_track(emu.get(), 0) != nullptr) {
        state.SkipWithError("libgme does not start the song");
        return;
    }
    std::vector<short> buffer(2 * kRequest);
    for (auto _ : state) {
        gme_play(emu.get(), 2 * kRequest, buffer.data());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    countSamples(state);
}

BENCHMARK(BM_OursExact);
BENCHMARK(BM_OursBandLimited);
BENCHMARK(BM_Libgme);

}  // namespace
