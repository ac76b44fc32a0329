// Streams a music object to the audio output: two buffers queued in strict
// rotation, each refilled through the fill function as soon as the output
// hands it back.
#pragma once

#include "SdlAudioOutput.h"

#include <atomic>
#include <cstdint>

struct YmMusic;

// Fills a buffer of the given size in bytes; the result is ignored.
using FillFunction = int32_t (*)(int16_t* samples, int32_t bufferBytes);

struct SoundServer {
    SoundServer() = default;
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;
    ~SoundServer();

    int32_t bufferSize = 0;  // bytes per buffer
    int32_t nextIndex = 0;   // 0 or 1
    vornexa::AudioOutput* output = nullptr;
    vornexa::AudioBufferHeader headers[2] = {};
    int16_t* buffers[2] = {};
    // Set while running; null when idle or stopping. The audio thread reads it.
    std::atomic<FillFunction> fill{nullptr};

    // Opens the default output and queues both buffers, cleared to zeros.
    bool open(FillFunction function, int32_t latencyMs);
    // Stops the output and frees the buffers; the output's close status, or
    // 0 when not running. When it returns no thread touches the buffers.
    int32_t close();
    void fillNextBuffer();
    static void completion(vornexa::AudioOutput* output, uint32_t message, void* instance);
};

// The process-wide server and the music object its fill function renders.
SoundServer& processSoundServer();
extern std::atomic<YmMusic*> registeredMusic;

// Closes the stream when music is the object it plays, so the object can be
// freed; otherwise does nothing. Waits for a refill in progress.
void stopStreamingFrom(YmMusic* music);
