// The audio output on SDL2's audio subsystem alone. SDL pulls sound through
// its callback on its own audio thread; the callback copies from the queue of
// buffers and, each time a buffer is used up, hands it back with
// AudioOutputDone before it goes on with the next one. The notification runs
// without the queue's lock, so the owner can queue the returned buffer from
// there.
//
// SDL plays silence for as long as a device is paused, so the device is
// unpaused the moment it opens (a few periods of silence can still slip out
// when the machine is busy) and the callback itself waits for the start:
// the first queued buffer follows without a gap.
#include "SdlAudioOutput.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>

namespace vornexa {

struct AudioOutput {
    SDL_AudioDeviceID device = 0;
    AudioCallback callback = nullptr;
    void* instance = nullptr;
    std::mutex lock;  // guards everything below
    std::condition_variable wake;
    AudioBufferHeader* head = nullptr;  // playing now
    AudioBufferHeader* tail = nullptr;
    uint32_t headPlayed = 0;  // bytes of head already copied out
    bool started = false;
    bool stopping = false;  // a reset or close is ending the audio thread
    bool halted = false;    // reset: nothing plays any more
};

namespace {

// SDL asks for this many sample frames per call: a hundredth of a second.
// Buffers of whole hundredths of a second then end on a call's edge, so a
// call never starts on the buffer that its notification is refilling, and a
// stop leaves behind only samples that were queued in order.
constexpr int kCallsPerSecond = 100;

void notify(AudioOutput* output, uint32_t message) {
    if (output->callback) output->callback(output, message, output->instance);
}

void fillDevice(void* userdata, Uint8* stream, int length) {
    auto* output = static_cast<AudioOutput*>(userdata);
    auto left = static_cast<uint32_t>(length);
    std::unique_lock<std::mutex> guard(output->lock);
    output->wake.wait(guard, [output] { return output->started || output->stopping; });
    if (!output->started) {  // stopped before it ever started
        std::memset(stream, 0, left);
        return;
    }
    while (left > 0) {
        AudioBufferHeader* header = output->head;
        if (!header) {
            std::memset(stream, 0, left);
            return;
        }
        const uint32_t n = std::min(left, header->length - output->headPlayed);
        if (n > 0) std::memcpy(stream, static_cast<const Uint8*>(header->data) + output->headPlayed, n);
        stream += n;
        left -= n;
        output->headPlayed += n;
        if (output->headPlayed == header->length) {
            output->head = header->next;
            if (!output->head) output->tail = nullptr;
            output->headPlayed = 0;
            header->next = nullptr;
            header->flags = (header->flags & ~AudioBufferQueued) | AudioBufferDone;
            guard.unlock();
            notify(output, AudioOutputDone);
            guard.lock();
        }
    }
}

// Ends the audio thread: SDL waits for a callback that is running, including
// the owner's work in a notification, and plays nothing after it.
void endAudioThread(AudioOutput* output) {
    if (!output->device) return;
    {
        std::lock_guard<std::mutex> guard(output->lock);
        output->stopping = true;
    }
    output->wake.notify_all();
    SDL_CloseAudioDevice(output->device);
    output->device = 0;
}

// ALSA reports a missing sound card on standard error through its
// library-wide error handler; this one drops the text.
void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsa() {
    static std::once_flag once;
    std::call_once(once, [] {
        // SDL brings libasound in; the handle is kept so the handler stays
        // installed for the life of the process.
        void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (!alsa) return;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(dropAlsaMessage);
    });
}

bool initSdlAudio() {
    // Without this SDL installs handlers that make the process ignore SIGINT
    // and SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    silenceAlsa();
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

bool acceptedFormat(const AudioFormat& format) {
    return format.formatTag == AudioFormatPcm && format.bitsPerSample == 16 && format.channels >= 1 &&
           format.channels <= 8 && format.blockAlign == format.channels * 2 && format.samplesPerSecond >= 1000 &&
           format.samplesPerSecond <= 384000 &&
           format.averageBytesPerSecond == format.samplesPerSecond * format.blockAlign && format.extraSize == 0;
}

}  // namespace

int32_t audioOutputOpen(AudioOutput** result, const AudioFormat& format, AudioCallback callback, void* instance) {
    if (!result) return AudioError;
    *result = nullptr;
    if (!acceptedFormat(format)) return AudioBadFormat;
    auto* output = new (std::nothrow) AudioOutput;
    if (!output) return AudioError;
    output->callback = callback;
    output->instance = instance;
    if (!initSdlAudio()) {
        delete output;
        return AudioNoDevice;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(format.samplesPerSecond);
    wanted.format = AUDIO_S16LSB;
    wanted.channels = static_cast<Uint8>(format.channels);
    wanted.samples = static_cast<Uint16>(std::max<uint32_t>(1, format.samplesPerSecond / kCallsPerSecond));
    wanted.callback = fillDevice;
    wanted.userdata = output;
    // No changes allowed: SDL converts for the device when it differs, and
    // the callback always sees the format asked for.
    SDL_AudioSpec obtained{};
    output->device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (!output->device) {
        delete output;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return AudioNoDevice;
    }
    SDL_PauseAudioDevice(output->device, 0);
    *result = output;
    notify(output, AudioOutputOpened);
    return AudioOk;
}

int32_t audioOutputStart(AudioOutput* output) {
    if (!output) return AudioInvalidHandle;
    {
        std::lock_guard<std::mutex> guard(output->lock);
        if (output->halted) return AudioError;
        output->started = true;
    }
    output->wake.notify_all();
    return AudioOk;
}

int32_t audioOutputPrepareHeader(AudioOutput* output, AudioBufferHeader* header) {
    if (!output || !header) return AudioInvalidHandle;
    std::lock_guard<std::mutex> guard(output->lock);
    if (header->flags & AudioBufferQueued) return AudioStillPlaying;
    header->flags |= AudioBufferPrepared;
    return AudioOk;
}

int32_t audioOutputUnprepareHeader(AudioOutput* output, AudioBufferHeader* header) {
    if (!output || !header) return AudioInvalidHandle;
    std::lock_guard<std::mutex> guard(output->lock);
    if (header->flags & AudioBufferQueued) return AudioStillPlaying;
    header->flags &= ~AudioBufferPrepared;
    return AudioOk;
}

int32_t audioOutputWrite(AudioOutput* output, AudioBufferHeader* header) {
    if (!output || !header) return AudioInvalidHandle;
    std::lock_guard<std::mutex> guard(output->lock);
    if (output->halted) return AudioError;
    if (!(header->flags & AudioBufferPrepared)) return AudioUnprepared;
    if (header->flags & AudioBufferQueued) return AudioStillPlaying;
    header->flags = (header->flags & ~AudioBufferDone) | AudioBufferQueued;
    header->next = nullptr;
    if (output->tail) output->tail->next = header;
    else output->head = header;
    output->tail = header;
    return AudioOk;
}

int32_t audioOutputReset(AudioOutput* output) {
    if (!output) return AudioInvalidHandle;
    // The thread ends first: pausing instead would have SDL play silence
    // after the last buffer.
    endAudioThread(output);
    std::unique_lock<std::mutex> guard(output->lock);
    output->halted = true;
    while (AudioBufferHeader* header = output->head) {
        output->head = header->next;
        header->next = nullptr;
        header->flags = (header->flags & ~AudioBufferQueued) | AudioBufferDone;
        guard.unlock();
        notify(output, AudioOutputDone);
        guard.lock();
    }
    output->tail = nullptr;
    output->headPlayed = 0;
    return AudioOk;
}

int32_t audioOutputClose(AudioOutput* output) {
    if (!output) return AudioInvalidHandle;
    {
        std::lock_guard<std::mutex> guard(output->lock);
        if (output->head) return AudioStillPlaying;
    }
    endAudioThread(output);
    notify(output, AudioOutputClosed);
    delete output;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return AudioOk;
}

}  // namespace vornexa
