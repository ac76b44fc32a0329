// One refill of the sound server: ymMusicCompute for a buffer of 11,025
// samples (250 ms), which must take far less than the 250 ms the other
// queued buffer lasts; and as much through ymMusicRenderFrames in two
// output formats. Songs of the game's kind: YM6 at 50 Hz, the game's
// own song and a plain one without effects; and, in both output qualities
// side by side, the game's song and three minutes of the every-effect song
// (tools/effectsong), with the time per output sample.
#include "ymMusic.h"

#include "SongBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kRefill = 11025;

using MusicPtr = std::unique_ptr<YmMusic, void (*)(YmMusic*)>;

songbuilder::Bytes plainYm6() {
    songbuilder::HeaderDump song;
    for (int f = 0; f < 3000; ++f) {
        songbuilder::Frame16 p{};
        p[0] = static_cast<uint8_t>(40 + f * 13 % 200);
        p[2] = static_cast<uint8_t>(90 + f * 29 % 150);
        p[3] = 1;
        p[4] = static_cast<uint8_t>(200 - f % 60);
        p[6] = static_cast<uint8_t>(f % 31);
        p[7] = 0x30;  // three tones, noise on A
        p[8] = 15;
        p[9] = static_cast<uint8_t>(8 + f % 8);
        p[10] = 12;
        p[13] = 0xFF;
        song.frames.push_back(p);
    }
    return song.build();
}

// A busy three-voice song: new tones every frame (20 ms), noise on voice B,
// the envelope on voice C.
songbuilder::Bytes busyThreeVoices() {
    songbuilder::HeaderDump song;
    for (int f = 0; f < 3000; ++f) {
        songbuilder::Frame16 p{};
        const int periods[3] = {284 + f * 37 % 200, 451 - f * 13 % 150, 190 + f * 23 % 90};
        for (int v = 0; v < 3; ++v) {
            p[2 * v] = static_cast<uint8_t>(periods[v] & 0xFF);
            p[2 * v + 1] = static_cast<uint8_t>(periods[v] >> 8);
        }
        p[6] = static_cast<uint8_t>(9 + f % 4);
        p[7] = 0x28;  // tones on, noise on B only
        p[8] = 13;
        p[9] = 11;
        p[10] = 0x10;
        p[11] = 40;
        p[13] = f % 25 == 0 ? 10 : 0xFF;
        song.frames.push_back(p);
    }
    return song.build();
}

void refill(benchmark::State& state, MusicPtr music, int32_t quality = YM_QUALITY_EXACT) {
    ymMusicSetQuality(music.get(), quality);
    ymMusicSetLoopMode(music.get(), 1);
    ymMusicPlay(music.get());
    std::vector<YmS16> buffer(kRefill);
    for (auto _ : state) {
        ymMusicCompute(music.get(), buffer.data(), kRefill);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * kRefill);
    state.counters["ns_per_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRefill,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void refillFile(benchmark::State& state, const char* path, int32_t quality) {
    MusicPtr music(ymMusicCreate(), ymMusicDestroy);
    if (!ymMusicLoad(music.get(), path)) {
        state.SkipWithError("the song does not load");
        return;
    }
    refill(state, std::move(music), quality);
}

void BM_RefillGameSong(benchmark::State& state) {
    refillFile(state, VORNEXA_SOURCE_DIR "/game/assets/song.lzh", YM_QUALITY_EXACT);
}
BENCHMARK(BM_RefillGameSong)->Unit(benchmark::kMicrosecond);

void BM_RefillGameSongBandLimited(benchmark::State& state) {
    refillFile(state, VORNEXA_SOURCE_DIR "/game/assets/song.lzh", YM_QUALITY_BANDLIMITED);
}
BENCHMARK(BM_RefillGameSongBandLimited)->Unit(benchmark::kMicrosecond);

void BM_RefillEffectSong(benchmark::State& state) { refillFile(state, EFFECT_SONG_PATH, YM_QUALITY_EXACT); }
BENCHMARK(BM_RefillEffectSong)->Unit(benchmark::kMicrosecond);

void BM_RefillEffectSongBandLimited(benchmark::State& state) {
    refillFile(state, EFFECT_SONG_PATH, YM_QUALITY_BANDLIMITED);
}
BENCHMARK(BM_RefillEffectSongBandLimited)->Unit(benchmark::kMicrosecond);

void BM_RefillPlainYm6(benchmark::State& state) {
    MusicPtr music(ymMusicCreate(), ymMusicDestroy);
    const songbuilder::Bytes song = plainYm6();
    if (!ymMusicLoadMemory(music.get(), song.data(), static_cast<YmU32>(song.size()))) {
        state.SkipWithError("the song does not load");
        return;
    }
    refill(state, std::move(music));
}
BENCHMARK(BM_RefillPlainYm6)->Unit(benchmark::kMicrosecond);

void refillBusy(benchmark::State& state, int32_t quality) {
    MusicPtr music(ymMusicCreate(), ymMusicDestroy);
    const songbuilder::Bytes song = busyThreeVoices();
    if (!ymMusicLoadMemory(music.get(), song.data(), static_cast<YmU32>(song.size()))) {
        state.SkipWithError("the song does not load");
        return;
    }
    refill(state, std::move(music), quality);
}

void BM_RefillBusyThreeVoices(benchmark::State& state) { refillBusy(state, YM_QUALITY_EXACT); }
BENCHMARK(BM_RefillBusyThreeVoices)->Unit(benchmark::kMicrosecond);

void BM_RefillBusyThreeVoicesBandLimited(benchmark::State& state) { refillBusy(state, YM_QUALITY_BANDLIMITED); }
BENCHMARK(BM_RefillBusyThreeVoicesBandLimited)->Unit(benchmark::kMicrosecond);

// ymMusicRenderFrames on the busy song, band-limited: at 44,100 Hz mono
// 16-bit with TPDF dither, and at 48,000 Hz stereo ABC float; time per
// frame (a sample of each channel).
void renderFrames(benchmark::State& state, const YmOutputFormat& format) {
    MusicPtr music(ymMusicCreate(), ymMusicDestroy);
    const songbuilder::Bytes song = busyThreeVoices();
    if (!ymMusicLoadMemory(music.get(), song.data(), static_cast<YmU32>(song.size())) ||
        !ymMusicSetOutputFormat(music.get(), &format)) {
        state.SkipWithError("the song does not load");
        return;
    }
    ymMusicSetQuality(music.get(), YM_QUALITY_BANDLIMITED);
    ymMusicSetLoopMode(music.get(), 1);
    std::vector<float> buffer(static_cast<std::size_t>(kRefill) * 2);
    for (auto _ : state) {
        ymMusicRenderFrames(music.get(), buffer.data(), kRefill);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * kRefill);
    state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRefill,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RenderFramesMonoDithered(benchmark::State& state) {
    renderFrames(state, {sizeof(YmOutputFormat), 44100, 1, YM_STEREO_MONO, 100, YM_SAMPLE_S16, YM_DITHER_TPDF});
}
BENCHMARK(BM_RenderFramesMonoDithered)->Unit(benchmark::kMicrosecond);

void BM_RenderFramesStereoFloat48k(benchmark::State& state) {
    renderFrames(state, {sizeof(YmOutputFormat), 48000, 2, YM_STEREO_ABC, 100, YM_SAMPLE_F32, YM_DITHER_AUTO});
}
BENCHMARK(BM_RenderFramesStereoFloat48k)->Unit(benchmark::kMicrosecond);

}  // namespace
