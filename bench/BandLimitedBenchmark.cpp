// Exact and band-limited output side by side, per output sample, in the
// sound server's refills of 11,025 samples: the game's song, and the
// every-effect song (tools/effectsong) that keeps SID, sinus-SID,
// sync-buzzer and digidrums busy.
#include "ymMusic.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Every iteration asks for this many samples, and both counters are scaled by it, so the request
// size and the reported rates stay in step.
constexpr int32_t kRefill = 11025;

using MusicPtr = std::unique_ptr<YmMusic, void (*)(YmMusic*)>;

// The load comes first because a song that fails to load ends the run with an error before
// anything is timed. Quality, loop mode and play are also set outside the loop, so only
// ymMusicCompute is measured.
void refills(benchmark::State& state, const char* path, int32_t quality) {
    // The deleter releases the music object on the early return as well as at the end.
    MusicPtr music(ymMusicCreate(), ymMusicDestroy);
    if (!ymMusicLoad(music.get(), path)) {
        state.SkipWithError("the song does not load");
        return;
    }
    ymMusicSetQuality(music.get(), quality);
    // The library picks the iteration count, so a run can outlast the song; looping lets it go on.
    ymMusicSetLoopMode(music.get(), 1);
    ymMusicPlay(music.get());
    std::vector<YmS16> buffer(kRefill);
    for (auto _ : state) {
        ymMusicCompute(music.get(), buffer.data(), kRefill);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRefill);
    // The rate is samples per second and kInvert turns it into seconds per sample: 100 iterations
    // in 0.01 s are 1,102,500 samples, which gives about 9.07 ns.
    state.counters["ns_per_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRefill,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_GameSongExact(benchmark::State& state) {
    refills(state, VORNEXA_SOURCE_DIR "/game/assets/song.ym", YM_QUALITY_EXACT);
}
void BM_GameSongBandLimited(benchmark::State& state) {
    refills(state, VORNEXA_SOURCE_DIR "/game/assets/song.ym", YM_QUALITY_BANDLIMITED);
}
void BM_EffectSongExact(benchmark::State& state) { refills(state, EFFECT_SONG_PATH, YM_QUALITY_EXACT); }
void BM_EffectSongBandLimited(benchmark::State& state) { refills(state, EFFECT_SONG_PATH, YM_QUALITY_BANDLIMITED); }

BENCHMARK(BM_GameSongExact)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameSongBandLimited)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectSongExact)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectSongBandLimited)->Unit(benchmark::kMicrosecond);

}  // namespace
