/*
 * Moves the music object between empty, playing and stopped: finishLoad takes over a decoded song
 * and starts the player for its kind, stop pauses and rewinds, unload drops song and player.
 */
#include "MusicObject.h"

void YmMusic::stop() {
    paused.store(1, std::memory_order_relaxed);
    if (player) player->rewind();
}

void YmMusic::unload() {
    // Must come first, while the player still has a song to rewind.
    stop();
    song.reset();
    player = nullptr;
    endReached = 0;
    lastError = "";
}

bool YmMusic::finishLoad(DecodeResult result) {
    lastError = result.error;
    if (!result.song) return false;
    song = std::move(result.song);
    player = song->isDigiMix()   ? static_cast<SongPlayer*>(&digiMixPlayer)
             : song->isTracker() ? static_cast<SongPlayer*>(&trackerPlayer)
                                 : static_cast<SongPlayer*>(&framePlayer);
    player->start(*song);
    // The digi-mix decode leaves chipClock at 0, so the chip keeps its earlier clock.
    if (!song->isDigiMix()) chip.setClock(song->chipClock);
    chip.reset();
    paused.store(0, std::memory_order_relaxed);
    return true;
}

uint32_t YmMusic::seek(uint32_t timeMs) {
    if (!seekable()) return 0;
    return player->seek(timeMs);
}

uint32_t YmMusic::positionMs() const {
    if (!seekable()) return 0;
    return player->positionMs();
}
