// Loads a tvk model file: records decoded straight from the read cache's
// windows, absolute seeks to the file's offsets, and the bead tree read in
// pre-order with an explicit stack, so no file can exhaust the native stack.
// What the model takes is bounded by the file's size whatever the file
// holds. Every refusal leaves its reason for tvk_read_failure.
#include "tvk_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A read cut short after the bounds were checked: the file changed or failed.
bool cut_short()
{
	return refuse("the file could not be read to the end");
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
	if (!tvk_stream_fits(s, offset, (uint64_t)n * TVK_COORD_RECORD_SIZE))
		return refuse("the coordinate table runs past the end of the file");
	tvk_stream_seek(s, offset);
	tvk->coords = (tvk_coord *)alloc_array(n, sizeof(tvk_coord));
	if (!tvk->coords)
		return out_of_memory();
	for (uint32_t i = 0; i < n; i++) {
		const unsigned char *r = tvk_stream_take(s, TVK_COORD_RECORD_SIZE);
		if (!r)
			return cut_short();
		tvk_coord *c = &tvk->coords[i];
		const unsigned char *xyz = r + TVK_COORD_OFF_XYZ;
		c->x = tvk_f32(xyz);
		c->y = tvk_f32(xyz + 4);
		c->z = tvk_f32(xyz + 8);
	}
	return true;
}

bool read_vertices(tvk_stream *s, tvk_model *tvk, uint32_t offset)
{
	assert(tvk->vertices == NULL);
	uint32_t n = tvk->num_vertices;
	if (n == 0)
		return true;
	if (!tvk_stream_fits(s, offset, (uint64_t)n * TVK_VERTEX_RECORD_SIZE))
		return refuse("the vertex table runs past the end of the file");
	tvk_stream_seek(s, offset);
	tvk->vertices = (tvk_vertex *)alloc_array(n, sizeof(tvk_vertex));
	if (!tvk->vertices)
		return out_of_memory();
	for (uint32_t i = 0; i < n; i++) {
		const unsigned char *r = tvk_stream_take(s, TVK_VERTEX_RECORD_SIZE);
		if (!r)
			return cut_short();
		tvk_vertex *v = &tvk->vertices[i];
		for (int k = 0; k < 3; k++)
			v->normal[k] = tvk_f32(r + TVK_VERTEX_OFF_NORMAL + 4 * k);
		for (int k = 0; k < 2; k++)
			v->texcoord[k] = tvk_f32(r + TVK_VERTEX_OFF_TEXCOORD + 4 * k);
		v->coord = tvk_u32(r + TVK_VERTEX_OFF_COORD);
		// Refused here so that no user of the model meets a bad index.
		if (v->coord >= tvk->num_coords)
			return refuse("vertex %u names coordinate %u of %u", i, v->coord,
			              tvk->num_coords);
	}
	return true;
}

struct tvk_layout {
	uint32_t bead_root, vertex_list, vertex_coord;
};

// One header word; the header's bounds are checked before.
const unsigned char *header_word(tvk_stream *s, uint32_t offset)
{
	tvk_stream_seek(s, offset);
	return tvk_stream_take(s, 4);
}

bool read_header(tvk_stream *s, tvk_model *tvk, tvk_layout *at)
{
	if (!tvk_stream_fits(s, 0, TVK_HEADER_SIZE))
		return refuse("the file is shorter than the %u-byte header", TVK_HEADER_SIZE);
	// Word by word, as the read window may hold fewer than the header's bytes.
	unsigned char bytes[TVK_HEADER_SIZE];
	for (uint32_t offset = 0; offset < TVK_HEADER_SIZE; offset += 4) {
		const unsigned char *r = header_word(s, offset);
		if (!r)
			return cut_short();
		std::memcpy(bytes + offset, r, 4);
	}
	const tvk_header &h = tvk->header = tvk_decode_header(bytes);
	tvk->num_vertices = (uint32_t)h.TotalVertices;
	tvk->num_coords = (uint32_t)h.TotalCoord;
	at->bead_root = h.BeadRoot;
	at->vertex_list = h.VertexList;
	at->vertex_coord = h.VertexCoord;
	tvk->radius = h.ObjectRadius;
	return true;
}

// What the beads' polygons may take in all. A polygon record in the file
// is tvk_polygon_record_size(count) bytes, and records that no two beads
// share add up to less than the file's size; so a sum of record sizes over
// every polygon bead that passes the file's size can only come from beads
// naming the same record, which a file of a few megabytes could otherwise use
// to ask for gigabytes (and a display list of billions of corners). Records
// shared within the budget still load, so the model's memory stays a small
// multiple of the file's size in every case.
struct polygon_budget {
	uint64_t left;	// bytes of polygon records still allowed
};

bool charge(polygon_budget *budget, uint32_t offset, uint32_t count)
{
	uint64_t bytes = tvk_polygon_record_size(count);
	if (bytes > budget->left)
		return refuse("polygon at offset %u takes the beads' polygons past the file's "
		              "size (a record named by many beads?)",
		              offset);
	budget->left -= bytes;
	return true;
}

bool read_indices(tvk_stream *s, const tvk_model *tvk, uint32_t offset, tvk_polygon *p)
{
	uint32_t i = 0;
	while (i < p->count) {
		uint32_t got;
		const unsigned char *r = tvk_stream_take_words(s, p->count - i, &got);
		if (!r)
			return cut_short();
		for (uint32_t k = 0; k < got; k++, i++) {
			uint32_t index = tvk_u32(r + 4 * k) / TVK_REF_UNIT;
			if (index >= tvk->num_vertices)
				return refuse("polygon at offset %u names vertex %u of %u", offset,
				              index, tvk->num_vertices);
			p->indices[i] = index;
		}
	}
	return true;
}

bool read_polygon(tvk_stream *s, const tvk_model *tvk, polygon_budget *budget,
                  uint32_t offset, tvk_polygon **slot)
{
	if (!tvk_stream_fits(s, offset, tvk_polygon_record_size(0)))
		return refuse("polygon at offset %u runs past the end of the file", offset);
	// The head's leading bytes are unused: skipped, not read. The head is
	// taken to its end, so the references follow at the read position.
	tvk_stream_seek(s, offset);
	tvk_stream_skip(s, TVK_POLYGON_OFF_TEXTURE);
	const unsigned char *r =
		tvk_stream_take(s, TVK_POLYGON_HEAD_SIZE - TVK_POLYGON_OFF_TEXTURE);
	if (!r)
		return cut_short();
	int32_t texture = tvk_i32(r);
	uint32_t count = tvk_u32(r + TVK_POLYGON_OFF_COUNT - TVK_POLYGON_OFF_TEXTURE);
	if (!tvk_stream_fits(s, offset, tvk_polygon_record_size(count)))
		return refuse("polygon at offset %u has %u corners, more than the file holds",
		              offset, count);
	if (!charge(budget, offset, count))
		return false;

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
	return read_indices(s, tvk, offset, p);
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
static_assert(TVK_BEAD_RECORD_SIZE == 16, "one block per bead");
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
bool read_bead(tvk_stream *s, tvk_model *tvk, unsigned char *seen, polygon_budget *budget,
               pending_bead p, bead_stack *st)
{
	if (!tvk_stream_fits(s, p.offset, TVK_BEAD_RECORD_SIZE))
		return refuse("bead at offset %u runs past the end of the file", p.offset);
	if (!first_visit(seen, p.offset))
		return false;
	tvk_stream_seek(s, p.offset);
	const unsigned char *r = tvk_stream_take(s, TVK_BEAD_RECORD_SIZE);
	if (!r)
		return cut_short();
	uint32_t type = tvk_u32(r + TVK_BEAD_OFF_TYPE);
	uint32_t data = tvk_u32(r + TVK_BEAD_OFF_DATA);
	uint32_t child1 = tvk_u32(r + TVK_BEAD_OFF_CHILD1);
	uint32_t child2 = tvk_u32(r + TVK_BEAD_OFF_CHILD2);

	tvk_bead *b = (tvk_bead *)std::malloc(sizeof *b);
	if (!b)
		return out_of_memory();
	b->type = type;
	b->offset = p.offset;
	b->polygon = nullptr;
	b->child1 = nullptr;
	b->child2 = nullptr;
	*p.slot = b;
	if (type == TVK_BEAD_POLYGON && data != 0 &&
	    !read_polygon(s, tvk, budget, data, &b->polygon))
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
	uint64_t size = tvk_stream_size(s);
	uint64_t blocks = ((size < (1ull << 32) ? size : (1ull << 32)) + 15) / 16;
	unsigned char *seen = (unsigned char *)std::calloc((size_t)((blocks + 7) / 8), 1);
	if (!seen)
		return out_of_memory();
	bead_stack st = {nullptr, 0, 0};
	polygon_budget budget = {size};
	bool ok = push(&st, root, &tvk->root);
	while (ok && st.depth > 0)
		ok = read_bead(s, tvk, seen, &budget, st.items[--st.depth], &st);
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

bool read_model(int fd, uint64_t size, tvk_model *tvk)
{
	tvk_stream *s = tvk_stream_open(fd, size);
	if (!s)
		return out_of_memory();
	tvk_layout at = {0, 0, 0};
	tvk->file_size = size;
	bool ok = read_header(s, tvk, &at) && read_coords(s, tvk, at.vertex_coord) &&
	          read_vertices(s, tvk, at.vertex_list) && read_beads(s, tvk, at.bead_root);
	tvk_stream_close(s);
	return ok;
}

// The loader seeks all over the file, so only a regular file will do. It
// is opened without blocking, so that a FIFO with no writer (or a device
// that waits for one) is refused at once instead of hanging the caller.
int open_model_file(const char *path, uint64_t *size)
{
	int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0) {
		refuse("cannot open the file: %s", std::strerror(errno));
		return -1;
	}
	struct stat st;
	if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
		refuse("not a regular file");
		close(fd);
		return -1;
	}
	*size = (uint64_t)st.st_size;
	return fd;
}

} // namespace

const char *tvk_read_failure(void)
{
	return failure;
}

tvk_model *tvk_read(const char *path)
{
	failure[0] = '\0';
	uint64_t size = 0;
	int fd = open_model_file(path, &size);
	if (fd < 0)
		return nullptr;
	tvk_model *tvk = (tvk_model *)std::calloc(1, sizeof *tvk);
	bool ok = tvk ? read_model(fd, size, tvk) : out_of_memory();
	close(fd);	// a model read in full stands whatever the close says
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
