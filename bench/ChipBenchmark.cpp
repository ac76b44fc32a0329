// Render cost of the chip per output sample, in the sound server's requests
// of 11,025 samples with one frame of register writes every 882 samples. The
// sample-by-sample model of the tests runs beside it for a ratio.
#include "Ym2149Emulator.h"

#include "ReferenceChip.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kRequest = 11025;
// A request holds 12.5 frames, so requests and frames do not line up and a frame can be split
// between two requests.
constexpr int32_t kFrame = 882;

// The static vector is filled once, on the first call, and lives until the program ends, so the
// pointer handed to triggerDrum stays valid. The bytes follow from the index alone, which gives
// both chip models the same drum.
const std::vector<uint8_t>& drumSamples() {
    static const std::vector<uint8_t> drum = [] {
        std::vector<uint8_t> d(6000);
        for (size_t i = 0; i < d.size(); ++i) d[i] = static_cast<uint8_t>((i * 37) ^ (i >> 3));
        return d;
    }();
    return drum;
}

// Three tones, noise on voice B, shape 10 running on voice C.
template <typename Chip>
void writeFrame(Chip& chip, int frame, bool effects) {
    // The periods drift from frame to frame and are split into a low and a high byte: 284 is
    // written as 28 and 1, while the third stays at 200 or below and has a high byte of 0.
    const int periods[3] = {284 + frame % 7, 451 - frame % 5, 190 + frame % 11};
    for (int v = 0; v < 3; ++v) {
        chip.setRegister(2 * v, periods[v] & 0xFF);
        chip.setRegister(2 * v + 1, periods[v] >> 8);
    }
    chip.setRegister(6, 9 + frame % 4);
    // The bits switch sources off when set: 0x28 sets bits 3 and 5, the noise of A and C, and
    // leaves the three tone bits clear.
    chip.setRegister(7, 0x28);  // tones on, noise on B only
    chip.setRegister(8, 13);
    chip.setRegister(9, 11);
    chip.setRegister(10, 0x10);
    chip.setRegister(11, 40);
    chip.setRegister(12, 0);
    // Writing register 13 restarts the envelope even with the same value, so it is written once
    // and the shape then runs on across frames.
    if (frame == 0) chip.setRegister(13, 10);
    if (effects) {
        // Each frame first cancels the timer effects and then starts its own, so none carries over
        // from the frame before.
        for (int v = 0; v < 3; ++v) chip.cancelTimerSid(v);
        chip.cancelSyncBuzzer();
        chip.triggerTimerSid(0, 2457600 / (4 * 150), 15);
        // Drum starts lie six frames apart, which is 5,292 samples.
        if (frame % 6 == 0)
            chip.triggerDrum(1, drumSamples().data(), static_cast<uint32_t>(drumSamples().size()), 8000);
    }
}

template <typename Chip>
void renderRequests(benchmark::State& state, bool effects) {
    // On the heap, as in the music object: on the stack its place beside the
    // renderer's work arrays shifts with its size.
    auto owned = std::make_unique<Chip>(2000000, 1, 44100);
    Chip& chip = *owned;
    std::vector<int16_t> buffer(kRequest);
    int frame = 0;
    int32_t intoFrame = 0;
    for (auto _ : state) {
        int16_t* out = buffer.data();
        int32_t left = kRequest;
        while (left > 0) {
            if (intoFrame == 0) writeFrame(chip, frame++, effects);
            const int32_t n = left < kFrame - intoFrame ? left : kFrame - intoFrame;
            chip.render(out, n);
            out += n;
            left -= n;
            intoFrame = (intoFrame + n) % kFrame;
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRequest);
    state.counters["ns_per_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRequest,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ChipRender(benchmark::State& state) { renderRequests<Ym2149Emulator>(state, false); }
void BM_ChipRenderWithEffects(benchmark::State& state) { renderRequests<Ym2149Emulator>(state, true); }
void BM_SampleModelRender(benchmark::State& state) { renderRequests<ReferenceChip>(state, false); }
void BM_SampleModelRenderWithEffects(benchmark::State& state) { renderRequests<ReferenceChip>(state, true); }

BENCHMARK(BM_ChipRender);
BENCHMARK(BM_ChipRenderWithEffects);
BENCHMARK(BM_SampleModelRender);
BENCHMARK(BM_SampleModelRenderWithEffects);

}  // namespace
