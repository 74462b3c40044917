// OpenFlight files without a colour palette record. The format leaves the
// palette out where a modelling tool has no colours to keep, but
// OpenSceneGraph's reader looks up every face's colour in the file's
// palette and crashes when there is none. Such a file goes to the reader
// from memory with a palette of white added after its header; the file on
// disk is never changed.
#ifndef OPENFLIGHT_PALETTE_H
#define OPENFLIGHT_PALETTE_H

#include <cstdint>
#include <string>

// What the reader is given for one OpenFlight file.
struct openflight_bytes {
	bool palette_added = false;   // else the reader reads the file itself
	std::string bytes;            // with palette_added: the file and the palette
	std::string error;            // why the file could not be read whole
};

// Looks among the records that follow the header of the file at path, up
// to the first push (where the palettes stand), for a colour palette
// record. Without one, the whole file, of at most max_bytes, comes back with
// a default palette record right after the header record and its
// continuations. A file that cannot be opened or does not start with a
// header record is left to the reader, which reports it in its own words.
openflight_bytes with_default_palette(const std::string &path, uint64_t max_bytes);

#endif
