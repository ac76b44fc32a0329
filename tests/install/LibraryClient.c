/* A C99 client of the installed library: creates, queries and destroys a
 * music object through the public header alone. */
#include <ymMusic.h>

#include <stdio.h>
#include <string.h>

int main(void) {
    YmMusic* music = ymMusicCreate();
    /* Each call below needs the object, so this failure ends the program at once; later ones are
       counted, so that one run goes through all the checks. */
    if (!music) {
        fprintf(stderr, "ymMusicCreate returned null\n");
        return 1;
    }
    SongInfo info;
    /* Filled with 0xAB so that a field the library leaves unwritten shows up as nonzero. */
    memset(&info, 0xAB, sizeof info);
    ymMusicGetInfo(music, &info);
    int failures = 0;
    if (strcmp(ymMusicGetLastError(music), "") != 0) failures++;
    if (info.durationMs != 0 || info.durationSeconds != 0) failures++;
    if (ymMusicGetRegister(music, 7) != 0xFF || ymMusicGetRegister(music, 14) != -1) failures++;
    if (ymMusicIsSeekable(music) != 0) failures++;
    if (ymMusicSetQuality(music, YM_QUALITY_BANDLIMITED) != 1 || ymMusicSetQuality(music, 2) != 0) failures++;
    if (ymMusicLoadMemory(music, "nothing", 7) != 0) failures++;
    /* Compared letter for letter, so any change to the wording fails here. */
    if (strcmp(ymMusicGetLastError(music), "Unknow YM format !") != 0) failures++;
    if (strcmp(ymMusicGetVersion(), YMMUSIC_VERSION_STRING) != 0) failures++;
    YmSongDetails details;
    memset(&details, 0xAB, sizeof details);
    /* The caller states the structure's size before the call, and after the memset, which would
       overwrite it. */
    details.size = sizeof details;
    /* Without a song the call reports 0 but still has to clear the fields. */
    if (ymMusicGetSongDetails(music, &details) != 0 || details.frameCount != 0) failures++;
    if (ymMusicSetVoiceMask(music, 5) != 1 || ymMusicSetVoiceMask(music, 256) != 0) failures++;
    if (ymMusicSetLoadFlags(music, YM_LOAD_ANY_CHECK_TEXT | YM_LOAD_VERIFY_CRC) != 1 ||
        ymMusicSetLoadFlags(music, 4) != 0)
        failures++;
    /* A YM5 song of one frame whose check text is not the standard one. */
    {
        /* Identifier, check text, 22 bytes of header, three empty strings and one frame of 16
           registers. Header numbers are big-endian, so bytes 15 and 27 are the low ends of the
           frame count and the rate. */
        unsigned char song[4 + 8 + 22 + 3 + 16];
        memset(song, 0, sizeof song);
        memcpy(song, "YM5!Q7xW2pLm", 12);
        song[15] = 1;  /* one frame */
        song[27] = 50; /* 50 Hz */
        if (ymMusicLoadMemory(music, song, sizeof song) != 1) failures++;
        memset(&details, 0, sizeof details);
        details.size = sizeof details;
        if (ymMusicGetSongDetails(music, &details) != 1 || details.checkText != YM_CHECK_TEXT_OTHER) failures++;
    }
    if (ymMusicSetFrameTiming(music, YM_TIMING_STEADY) != 1 || ymMusicSetFrameTiming(music, 2) != 0) failures++;
    YmOutputFormat format = {sizeof format, 48000, 2, YM_STEREO_ABC, 100, YM_SAMPLE_F32, YM_DITHER_AUTO};
    if (ymMusicSetOutputFormat(music, &format) != 1) failures++;
    format.sampleRate = 7999;
    /* The refused rate must leave the accepted format in force: the render below counts on 48000 /
       50 = 960 frames. */
    if (ymMusicSetOutputFormat(music, &format) != 0) failures++;
    /* The one-frame song lasts 960 frames at 48 kHz; the rest is silence. */
    {
        static float frames[2 * 1000];
        /* The last sample starts nonzero, so only silence really written there passes. */
        frames[2 * 999 + 1] = 1.0f;
        if (ymMusicRenderFrames(music, frames, 1000) != 960 || frames[2 * 999 + 1] != 0.0f) failures++;
    }
    ymMusicDestroy(music);
    ymMusicDestroy(NULL);
    if (failures) {
        fprintf(stderr, "%d checks failed\n", failures);
        return 1;
    }
    printf("created, queried and destroyed a music object\n");
    return 0;
}
