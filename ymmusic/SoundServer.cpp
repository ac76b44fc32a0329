// The sound server: keeps two buffers of the music object's samples queued on
// the audio output and refills each one on the audio thread the moment the
// output hands it back. ymMusicSoundServerStart and ymMusicSoundServerStop
// drive the one server of the process.
#include "SoundServer.h"

#include "ymMusic.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

using namespace vornexa;

std::atomic<YmMusic*> registeredMusic{nullptr};

namespace {

constexpr int32_t kSampleRate = YM_SAMPLE_RATE;
constexpr int32_t kLatencyMs = 500;

// Held by start, stop and the stop inside a destroy, so that they follow one
// another whichever threads call them. The audio thread never takes it.
std::mutex startStopLock;

// Renders the registered music object; with none registered the buffer keeps
// what it holds.
int32_t fillFromRegisteredMusic(int16_t* samples, int32_t bufferBytes) {
    if (YmMusic* music = registeredMusic.load(std::memory_order_acquire))
        ymMusicCompute(music, samples, static_cast<int32_t>(static_cast<uint32_t>(bufferBytes) >> 1));
    return 0;
}

}  // namespace

SoundServer& processSoundServer() {
    static SoundServer server;
    return server;
}

SoundServer::~SoundServer() { close(); }

bool SoundServer::open(FillFunction function, int32_t latencyMs) {
    fill.store(function, std::memory_order_release);
    bufferSize = ((kSampleRate * latencyMs) / 1000 * 2) / 2;

    AudioFormat format;
    format.formatTag = AudioFormatPcm;
    format.channels = 1;
    format.samplesPerSecond = kSampleRate;
    format.averageBytesPerSecond = kSampleRate * 2;
    format.blockAlign = 2;
    format.bitsPerSample = 16;
    format.extraSize = 0;
    if (audioOutputOpen(&output, format, &SoundServer::completion, this) != AudioOk) {
        fill.store(nullptr, std::memory_order_release);
        output = nullptr;
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        buffers[i] = static_cast<int16_t*>(std::malloc(static_cast<std::size_t>(bufferSize)));
        headers[i] = AudioBufferHeader{};
        if (buffers[i]) std::memset(buffers[i], 0, static_cast<std::size_t>(bufferSize));
    }
    if (!buffers[0] || !buffers[1]) {
        fill.store(nullptr, std::memory_order_release);
        for (int16_t*& buffer : buffers) {
            std::free(buffer);
            buffer = nullptr;
        }
        audioOutputClose(output);
        output = nullptr;
        return false;
    }
    nextIndex = 0;
    fillNextBuffer();
    fillNextBuffer();
    // Playback begins once both buffers are queued, so the first one cannot
    // come back while the second is still being queued here.
    audioOutputStart(output);
    return true;
}

void SoundServer::fillNextBuffer() {
    const int32_t i = nextIndex;
    AudioBufferHeader& header = headers[i];
    if (header.flags & AudioBufferPrepared) audioOutputUnprepareHeader(output, &header);
    if (FillFunction function = fill.load(std::memory_order_acquire)) function(buffers[i], bufferSize);
    header.data = buffers[i];
    header.length = static_cast<uint32_t>(bufferSize);
    audioOutputPrepareHeader(output, &header);
    audioOutputWrite(output, &header);
    nextIndex = i + 1 == 2 ? 0 : i + 1;
}

void SoundServer::completion(AudioOutput*, uint32_t message, void* instance) {
    if (message != AudioOutputDone || !instance) return;
    auto* server = static_cast<SoundServer*>(instance);
    if (server->fill.load(std::memory_order_acquire)) server->fillNextBuffer();
}

int32_t SoundServer::close() {
    if (!fill.load(std::memory_order_acquire)) return 0;
    fill.store(nullptr, std::memory_order_release);
    // Waits for a refill in progress; the buffers handed back are not refilled.
    audioOutputReset(output);
    for (int i = 0; i < 2; ++i) {
        if (headers[i].flags & AudioBufferPrepared) audioOutputUnprepareHeader(output, &headers[i]);
        std::free(buffers[i]);
        buffers[i] = nullptr;
    }
    const int32_t status = audioOutputClose(output);
    output = nullptr;
    return status;
}

void stopStreamingFrom(YmMusic* music) {
    std::lock_guard<std::mutex> guard(startStopLock);
    if (registeredMusic.load(std::memory_order_acquire) != music) return;
    registeredMusic.store(nullptr, std::memory_order_release);
    processSoundServer().close();
}

extern "C" {

YMMUSIC_API YmBool ymMusicSoundServerStart(YmMusic* music) {
    if (!music) return 0;
    std::lock_guard<std::mutex> guard(startStopLock);
    SoundServer& server = processSoundServer();
    // A running stream stays as it is: opening again would replace its
    // output and buffers while its audio thread still uses them.
    if (server.fill.load(std::memory_order_acquire)) return 0;
    if (!server.open(fillFromRegisteredMusic, kLatencyMs)) return 0;
    registeredMusic.store(music, std::memory_order_release);
    return 1;
}

YMMUSIC_API YmS32 ymMusicSoundServerStop(YmMusic* music) {
    std::lock_guard<std::mutex> guard(startStopLock);
    registeredMusic.store(nullptr, std::memory_order_release);
    ymMusicStop(music);
    return processSoundServer().close();
}

}  // extern "C"
