// LzhDepacker throughput in bytes of output per second, on members packed
// by our packer: mixed content (text, binaries, register dumps) and a
// register dump alone; and the member CRC-16 over mixed content.
#include "LhaFormat.h"
#include "LzhDepacker.h"
#include "LzhPacker.h"
#include "SampleData.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Holds what went into the packer beside what came out, so that depack can compare its result with
// the original bytes.
struct Member {
    std::vector<uint8_t> original;
    std::vector<uint8_t> packed;
};

// The member is built and packed on the first call and kept for the rest of the run. Callers fetch
// it before their timed loop, so the packing is not measured.
const Member& mixedMember() {
    static const Member member = [] {
        Member m{sample::mixed(4u << 20), {}};
        m.packed = lha::compressLh5(m.original.data(), m.original.size());
        return m;
    }();
    return member;
}

const Member& registerDumpMember() {
    static const Member member = [] {
        Member m{sample::registerDump((2u << 20) / 14, 9), {}};
        m.packed = lha::compressLh5(m.original.data(), m.original.size());
        return m;
    }();
    return member;
}

void depack(benchmark::State& state, const Member& member) {
    std::vector<uint8_t> out(member.original.size());
    for (auto _ : state) {
        // Each pass makes a new depacker, so no state carries over from the pass before, and its
        // construction counts in the time.
        auto depacker = std::make_unique<LzhDepacker>();
        const bool ok = depacker->unpack(member.packed.data(), static_cast<int32_t>(member.packed.size()), out.data(),
                                         static_cast<int32_t>(out.size()));
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out.data());
    }
    // One comparison after the loop keeps the check out of the timing; a mismatch turns the run
    // into an error instead of a speed.
    if (out != member.original) state.SkipWithError("depacked bytes differ from the original");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
    // Packed size over unpacked size: 4 MiB packed into 1 MiB gives 0.25.
    state.counters["ratio"] = static_cast<double>(member.packed.size()) / static_cast<double>(out.size());
}

void BM_DepackMixed(benchmark::State& state) { depack(state, mixedMember()); }
void BM_DepackRegisterDump(benchmark::State& state) { depack(state, registerDumpMember()); }

void BM_Crc16(benchmark::State& state) {
    const std::vector<uint8_t>& data = mixedMember().original;
    for (auto _ : state) benchmark::DoNotOptimize(lha::crc16(data.data(), data.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

BENCHMARK(BM_Crc16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DepackMixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DepackRegisterDump)->Unit(benchmark::kMillisecond);

}  // namespace
