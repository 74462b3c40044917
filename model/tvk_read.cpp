// Loads a tvk model file: bounded word reads through the read cache,
// absolute seeks to the file's offsets, and the bead tree read in pre-order
// with an explicit stack, so no file can exhaust the native stack. Every
// refusal leaves its reason for tvk_read_failure.
#include "tvk_read.h"

#include <cassert>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tvk_read_cache.h"

namespace {

char failure[160];

// Records why the load gives up; always returns false so that a check reads
// "return refuse(...)".
bool refuse(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
bool refuse(const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	std::vsnprintf(failure, sizeof failure, fmt, ap);
	va_end(ap);
	return false;
}

// A short read after the bounds were checked: the file changed or failed.
bool read_failed(const tvk_stream *s)
{
	return failed(s) && !refuse("the file could not be read to the end");
}

// Refuses sizes that do not fit size_t instead of letting them wrap.
void *alloc_array(uint64_t n, size_t each)
{
	if (n > SIZE_MAX / each)
		return nullptr;
	return std::malloc((size_t)(n * each));
}

bool out_of_memory()
{
	return refuse("out of memory");
}

// ---- Tables, header and bead tree ----------------------------------------

// A table must lie inside the file before anything is allocated for it, so
// a short file cannot make us allocate for billions of records. With a count
// of 0 nothing is read, and its offset may be anything.
bool read_coords(tvk_stream *s, tvk_model *tvk, uint32_t offset)
{
	// The model is created zero-filled; a table here is a programming error.
	assert(tvk->coords == NULL);
	uint32_t n = tvk->num_coords;
	if (n == 0)
		return true;
	if (!fits(s, offset, (uint64_t)n * TVK_COORD_RECORD_SIZE))
		return refuse("the coordinate table runs past the end of the file");
	seek(s, offset);
	tvk->coords = (tvk_coord *)alloc_array(n, sizeof(tvk_coord));
	if (!tvk->coords)
		return out_of_memory();
	for (uint32_t i = 0; i < n; i++) {
		tvk_coord *c = &tvk->coords[i];
		c->x = get_f32(s);
		c->y = get_f32(s);
		c->z = get_f32(s);
		skip(s, 8);
	}
	return !read_failed(s);
}

bool read_vertices(tvk_stream *s, tvk_model *tvk, uint32_t offset)
{
	assert(tvk->vertices == NULL);
	uint32_t n = tvk->num_vertices;
	if (n == 0)
		return true;
	if (!fits(s, offset, (uint64_t)n * TVK_VERTEX_RECORD_SIZE))
		return refuse("the vertex table runs past the end of the file");
	seek(s, offset);
	tvk->vertices = (tvk_vertex *)alloc_array(n, sizeof(tvk_vertex));
	if (!tvk->vertices)
		return out_of_memory();
	for (uint32_t i = 0; i < n; i++) {
		tvk_vertex *v = &tvk->vertices[i];
		skip(s, 4);
		v->normal[0] = get_f32(s);
		v->normal[1] = get_f32(s);
		v->normal[2] = get_f32(s);
		v->texcoord[0] = get_f32(s);
		v->texcoord[1] = get_f32(s);
		skip(s, 4);
		v->coord = get_u32(s);
		skip(s, 8);
		// Refused here so that no user of the model meets a bad index.
		if (v->coord >= tvk->num_coords)
			return !read_failed(s) &&
			       refuse("vertex %u names coordinate %u of %u", i, v->coord,
			              tvk->num_coords);
	}
	return !read_failed(s);
}

struct tvk_layout {
	uint32_t bead_root, vertex_list, vertex_coord;
};

bool read_header(tvk_stream *s, tvk_model *tvk, tvk_layout *at)
{
	if (!fits(s, 0, TVK_HEADER_SIZE))
		return refuse("the file is shorter than the %u-byte header", TVK_HEADER_SIZE);
	seek(s, 16);
	tvk->num_vertices = get_u32(s);
	tvk->num_coords = get_u32(s);
	skip(s, 36);
	at->bead_root = get_u32(s);
	at->vertex_list = get_u32(s);
	at->vertex_coord = get_u32(s);
	skip(s, 32);
	tvk->radius = get_f32(s);
	return !read_failed(s);
}

bool read_polygon(tvk_stream *s, const tvk_model *tvk, uint32_t offset, tvk_polygon **slot)
{
	if (!fits(s, offset, 48))
		return refuse("polygon at offset %u runs past the end of the file", offset);
	seek(s, offset);
	skip(s, 32);
	int32_t texture = (int32_t)get_u32(s);
	skip(s, 8);
	uint32_t count = get_u32(s);
	if (read_failed(s))
		return false;
	if (!fits(s, offset, 48 + 4 * (uint64_t)count))
		return refuse("polygon at offset %u has %u corners, more than the file holds",
		              offset, count);

	tvk_polygon *p = (tvk_polygon *)std::malloc(sizeof *p);
	if (!p)
		return out_of_memory();
	p->texture = texture;
	p->count = count;
	p->indices = nullptr;
	*slot = p;	// owned by the model from here on, also if we fail below
	if (count == 0)
		return true;
	p->indices = (uint32_t *)alloc_array(count, sizeof(uint32_t));
	if (!p->indices)
		return out_of_memory();
	for (uint32_t i = 0; i < count; i++) {
		uint32_t index = get_u32(s) / TVK_REF_UNIT;
		if (read_failed(s))
			return false;
		if (index >= tvk->num_vertices)
			return refuse("polygon at offset %u names vertex %u of %u", offset, index,
			              tvk->num_vertices);
		p->indices[i] = index;
	}
	return true;
}

struct pending_bead {
	uint32_t offset;
	tvk_bead **slot;	// where the bead hangs in the tree
};

struct bead_stack {
	pending_bead *items;
	size_t depth, cap;
};

bool push(bead_stack *st, uint32_t offset, tvk_bead **slot)
{
	if (st->depth == st->cap) {
		size_t cap = st->cap ? 2 * st->cap : 64;
		void *grown = std::realloc(st->items, cap * sizeof *st->items);
		if (!grown)
			return out_of_memory();
		st->items = (pending_bead *)grown;
		st->cap = cap;
	}
	st->items[st->depth++] = {offset, slot};
	return true;
}

// A bead reached a second time (a cycle, or a subtree shared by two
// parents) is refused. One bit per 16-byte block of the file is enough and
// costs a sixteenth of a bit per byte: beads are 16 bytes long, so two beads
// that start in the same block would overlap, which no writer does; such a
// file is refused as well.
bool first_visit(unsigned char *seen, uint32_t offset)
{
	uint32_t block = offset >> 4;
	unsigned char bit = (unsigned char)(1u << (block & 7));
	if (seen[block >> 3] & bit)
		return refuse("bead at offset %u is reached twice or overlaps another", offset);
	seen[block >> 3] |= bit;
	return true;
}

// Reads the bead at p and hangs it into the tree at once, so that a failure
// anywhere later still frees it with the model. Its children are pushed
// second first, so the first subtree is read wholly before the second.
bool read_bead(tvk_stream *s, tvk_model *tvk, unsigned char *seen, pending_bead p,
               bead_stack *st)
{
	if (!fits(s, p.offset, 16))
		return refuse("bead at offset %u runs past the end of the file", p.offset);
	if (!first_visit(seen, p.offset))
		return false;
	seek(s, p.offset);
	uint32_t type = get_u32(s);
	uint32_t data = get_u32(s);
	uint32_t child1 = get_u32(s);
	uint32_t child2 = get_u32(s);
	if (read_failed(s))
		return false;

	tvk_bead *b = (tvk_bead *)std::malloc(sizeof *b);
	if (!b)
		return out_of_memory();
	b->type = type;
	b->polygon = nullptr;
	b->child1 = nullptr;
	b->child2 = nullptr;
	*p.slot = b;
	if (type == TVK_BEAD_POLYGON && data != 0 && !read_polygon(s, tvk, data, &b->polygon))
		return false;
	if (child2 != 0 && !push(st, child2, &b->child2))
		return false;
	if (child1 != 0 && !push(st, child1, &b->child1))
		return false;
	return true;
}

bool read_beads(tvk_stream *s, tvk_model *tvk, uint32_t root)
{
	if (root == 0)
		return refuse("BeadRoot is 0, the header's own offset");
	// Beads sit at 32-bit offsets: at most 2^28 blocks.
	uint64_t size = stream_size(s);
	uint64_t blocks = ((size < (1ull << 32) ? size : (1ull << 32)) + 15) / 16;
	unsigned char *seen = (unsigned char *)std::calloc((size_t)((blocks + 7) / 8), 1);
	if (!seen)
		return out_of_memory();
	bead_stack st = {nullptr, 0, 0};
	bool ok = push(&st, root, &tvk->root);
	while (ok && st.depth > 0)
		ok = read_bead(s, tvk, seen, st.items[--st.depth], &st);
	std::free(st.items);
	std::free(seen);
	return ok;
}

void free_polygon(tvk_polygon *p)
{
	if (!p)
		return;
	std::free(p->indices);
	std::free(p);
}

bool read_model(FILE *f, tvk_model *tvk)
{
	tvk_stream *s = open_stream(f);
	if (!s)
		return refuse("the file cannot be sized (not a seekable file?)");
	tvk_layout at = {0, 0, 0};
	bool ok = read_header(s, tvk, &at) && read_coords(s, tvk, at.vertex_coord) &&
	          read_vertices(s, tvk, at.vertex_list) && read_beads(s, tvk, at.bead_root);
	close_stream(s);
	return ok;
}

} // namespace

const char *tvk_read_failure(void)
{
	return failure;
}

tvk_model *tvk_read(const char *path)
{
	failure[0] = '\0';
	FILE *f = std::fopen(path, "rb");
	if (!f) {
		refuse("cannot open the file: %s", std::strerror(errno));
		return nullptr;
	}
	tvk_model *tvk = (tvk_model *)std::calloc(1, sizeof *tvk);
	bool ok = tvk ? read_model(f, tvk) : out_of_memory();
	std::fclose(f);	// a model read in full stands whatever the close says
	if (ok)
		return tvk;
	if (tvk)
		tvk_free(tvk);
	return nullptr;
}
// Frees the tree without recursion or extra memory: a bead with a first
// child is rotated so that the child takes its place and the bead becomes
// the child's second child; a bead without a first child is freed and its
// second child takes its place. Every rotation lengthens the chain of second
// children by one, so the loop ends after at most two steps per bead.
void tvk_free(tvk_model *tvk)
{
	tvk_bead *b = tvk->root;
	while (b) {
		if (b->child1) {
			tvk_bead *c = b->child1;
			b->child1 = c->child2;
			c->child2 = b;
			b = c;
		} else {
			tvk_bead *next = b->child2;
			free_polygon(b->polygon);
			std::free(b);
			b = next;
		}
	}
	std::free(tvk->coords);
	std::free(tvk->vertices);
	std::free(tvk);
}
