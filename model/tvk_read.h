// The tvk loader: turns a tvk file into an in-memory model and frees it.
#ifndef TVK_READ_H
#define TVK_READ_H

#include <cstdint>

#include "tvk_format.h"

struct tvk_coord {
	float x, y, z;
};

struct tvk_vertex {
	uint32_t coord;      // index into tvk_model::coords
	float normal[3];
	float texcoord[2];   // s, t
};

struct tvk_polygon {
	int32_t texture;     // TVK_NO_TEXTURE (-1) for untextured
	uint32_t count;
	uint32_t *indices;   // count entries, each an index into tvk_model::vertices
};

struct tvk_bead {
	uint32_t type;
	uint32_t offset;        // where the bead starts in the file, for listings
	tvk_polygon *polygon;   // only on type-4 beads with a data offset
	tvk_bead *child1;
	tvk_bead *child2;
};

struct tvk_model {
	tvk_header header;      // the 35 words as the file holds them
	uint64_t file_size;     // the file's size when it was read
	float radius;
	uint32_t num_coords;
	tvk_coord *coords;
	uint32_t num_vertices;
	tvk_vertex *vertices;
	tvk_bead *root;         // never null after a successful load
};

// Returns a new model, or nullptr when the file cannot be opened or is not
// a well-formed tvk file. Prints nothing.
tvk_model *tvk_read(const char *path);

// Why the last tvk_read returned nullptr: a short, fixed sentence such as
// "the vertex table runs past the end of the file". Empty after a load that
// succeeded. For tools and tests; the viewer keeps its own message.
const char *tvk_read_failure(void);

// Releases the model and everything it owns. model must not be null.
void tvk_free(tvk_model *model);

#endif
