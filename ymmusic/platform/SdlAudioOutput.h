// The audio output: plays queued buffers of PCM in the order queued and
// reports each finished buffer through a callback, in the manner of a
// wave-out device (open with a callback, prepare, queue, unprepare, reset,
// close). Built on SDL2's audio subsystem; this header names no SDL type, so
// the music library can include it.
#pragma once

#include <cstdint>

namespace vornexa {

struct AudioOutput;

struct AudioFormat {
    uint16_t formatTag = 0;  // AudioFormatPcm
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t averageBytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
};

constexpr uint16_t AudioFormatPcm = 1;

// One buffer handed to the output. The caller sets data and length; flags
// tell its state; next is the output's own.
struct AudioBufferHeader {
    void* data = nullptr;
    uint32_t length = 0;  // in bytes
    uint32_t flags = 0;
    AudioBufferHeader* next = nullptr;
};

enum : uint32_t {
    AudioBufferDone = 1,
    AudioBufferPrepared = 2,
    AudioBufferQueued = 16,
};

// Messages passed to the callback.
enum : uint32_t {
    AudioOutputOpened = 955,
    AudioOutputClosed = 956,
    AudioOutputDone = 957,  // the oldest queued buffer has finished playing
};

// Results: 0 is success.
enum : int32_t {
    AudioOk = 0,
    AudioError = 1,
    AudioNoDevice = 2,
    AudioInvalidHandle = 5,
    AudioBadFormat = 32,
    AudioStillPlaying = 33,
    AudioUnprepared = 34,
};

// Called with AudioOutputDone on the output's own audio thread, once per
// buffer, oldest first; the callback may prepare, unprepare and queue buffers
// from there. Open, close and the buffers handed back by a reset notify on
// the calling thread.
using AudioCallback = void (*)(AudioOutput* output, uint32_t message, void* instance);

// Opens the default output for 16-bit PCM. The output starts paused: queue
// the first buffers, then start it. AudioNoDevice when no output can be
// opened; nothing is printed.
int32_t audioOutputOpen(AudioOutput** output, const AudioFormat& format, AudioCallback callback, void* instance);
int32_t audioOutputStart(AudioOutput* output);
int32_t audioOutputPrepareHeader(AudioOutput* output, AudioBufferHeader* header);
int32_t audioOutputWrite(AudioOutput* output, AudioBufferHeader* header);
// AudioStillPlaying while the buffer is queued.
int32_t audioOutputUnprepareHeader(AudioOutput* output, AudioBufferHeader* header);
// Stops playback for good and hands every queued buffer back, each with its
// AudioOutputDone. When it returns, the audio thread has ended: no callback
// runs any more. Further buffers are refused; close the output.
int32_t audioOutputReset(AudioOutput* output);
// AudioStillPlaying while buffers are queued (reset first).
int32_t audioOutputClose(AudioOutput* output);

}  // namespace vornexa
