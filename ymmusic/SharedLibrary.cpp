// The shared library's own translation unit; every symbol comes from the
// whole archive of ymmusic_core, filtered by exports.map to the ymMusic family.
