// Fixed message texts that a failing load leaves in lastError, all in one
// place; the ones about archive members come from the archive library.
#pragma once

#include "LhaMessages.h"

inline constexpr char kErrFileNotFound[] = "File not Found";
inline constexpr char kErrNoMemory[] = "MALLOC Error";
inline constexpr char kErrCorrupted[] = "File is corrupted.";
inline constexpr char kErrUnknownFormat[] = "Unknow YM format !";
inline constexpr char kErrYm4[] = "No more YM4! support. Use YM5! format.";
inline constexpr char kErrCheckText[] = "Not a valid YM format !";
inline constexpr char kErrDeInterleave[] = "Malloc error in deInterleave()\n";

// Archive members.
inline constexpr const char* kErrHeaderLevel = lha::kErrHeaderLevel;
inline constexpr const char* kErrUnpackMemory = lha::kErrUnpackMemory;
inline constexpr const char* kErrDepacking = lha::kErrDepacking;
inline constexpr const char* kErrPackedCutShort = lha::kErrPackedCutShort;
inline constexpr const char* kErrPackedCrc = lha::kErrPackedCrc;

// Header values that playback could not work with.
inline constexpr char kErrNoFrames[] = "Song has no frames.";
inline constexpr char kErrFrameRate[] = "Frame rate out of range.";
inline constexpr char kErrNoBlocks[] = "Song has no sample blocks.";
inline constexpr char kErrTooManyBlocks[] = "Too many sample blocks.";
inline constexpr char kErrBadBlock[] = "Sample block out of range.";
inline constexpr char kErrBlockRate[] = "Sample block rate out of range.";
inline constexpr char kErrVoiceCount[] = "Tracker voice count out of range.";

// A path that names a directory, a FIFO, a device or a socket.
inline constexpr char kErrNotRegularFile[] = "Not a regular file.";
