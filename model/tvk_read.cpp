// Loads a tvk model file: bounded word reads through a small window cache,
// absolute seeks to the file's offsets, and the bead tree read in pre-order
// with an explicit stack, so no file can exhaust the native stack.
#include "tvk_read.h"

#include <cassert>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// ---- Buffered reading ----------------------------------------------------
//
// Each seek lands in one of a few windows over the file; a bead tree whose
// beads and polygons lie in different regions then costs no re-reading.
// A window filled after a seek reads only a page, so a scattered layout does
// not read 64 KiB per bead; a window read through to its end reads a full
// window. Every read is checked against the file size first, so a short
// read means the file changed under us and fails the load.

// The tests build the loader a second time with tiny windows to drive every
// edge of the window logic.
#ifndef TVK_READ_WINDOW_SIZE
#define TVK_READ_WINDOW_SIZE (64 * 1024)
#endif
#ifndef TVK_READ_FIRST_READ
#define TVK_READ_FIRST_READ 4096
#endif
constexpr size_t WINDOW_SIZE = TVK_READ_WINDOW_SIZE;
constexpr size_t FIRST_READ = TVK_READ_FIRST_READ;
// A read position lies at most a skip (36 bytes) past a window's end.
static_assert(WINDOW_SIZE >= 40 && FIRST_READ > 0 && FIRST_READ <= WINDOW_SIZE,
              "a window must hold a skip and a word");
constexpr int WINDOWS = 4;

struct tvk_window {
	uint64_t base;     // file offset of data[0]
	size_t len;        // bytes held
	uint64_t used;     // last use, for eviction
	unsigned char data[WINDOW_SIZE];
};

struct tvk_stream {
	FILE *f;
	uint64_t size;
	uint64_t fpos;     // where the FILE stands, so it is moved only when needed
	uint64_t clock;
	bool bad;          // sticky: every read after a failure yields 0
	tvk_window *cur;
	size_t at;         // read position, counted from cur->base
	tvk_window win[WINDOWS];
};

tvk_stream *open_stream(FILE *f)
{
	// Our windows do the buffering; a stdio buffer would only copy twice.
	setvbuf(f, nullptr, _IONBF, 0);
	if (std::fseek(f, 0, SEEK_END) != 0)
		return nullptr;
	long size = std::ftell(f);
	if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0)
		return nullptr;
	tvk_stream *s = (tvk_stream *)std::calloc(1, sizeof *s);
	if (!s)
		return nullptr;
	s->f = f;
	s->size = (uint64_t)size;
	s->cur = &s->win[0];
	return s;
}

bool fits(const tvk_stream *s, uint64_t offset, uint64_t length)
{
	return offset <= s->size && length <= s->size - offset;
}

bool failed(const tvk_stream *s)
{
	return s->bad;
}

bool holds(const tvk_window *w, uint64_t offset)
{
	return offset >= w->base && offset - w->base <= w->len;
}

void seek(tvk_stream *s, uint64_t offset)
{
	tvk_window *w = s->cur;
	if (!holds(w, offset)) {
		tvk_window *oldest = &s->win[0];
		for (w = &s->win[0]; w < s->win + WINDOWS; w++) {
			if (holds(w, offset))
				break;
			if (w->used < oldest->used)
				oldest = w;
		}
		if (w == s->win + WINDOWS) {
			w = oldest;
			w->base = offset;
			w->len = 0;
		}
		w->used = ++s->clock;
		s->cur = w;
	}
	s->at = (size_t)(offset - w->base);
}

// Makes need bytes available at the read position, which may lie a little
// past the window's end after a skip: keeps the bytes not yet read and reads
// on from where they end, so a table read straight through never seeks.
bool refill(tvk_stream *s, size_t need)
{
	if (s->bad)
		return false;
	tvk_window *w = s->cur;
	bool fresh = w->len == 0;
	if (s->at < w->len) {
		size_t keep = w->len - s->at;
		std::memmove(w->data, w->data + s->at, keep);
		w->base += s->at;
		w->len = keep;
		s->at = 0;
	} else {
		w->base += w->len;
		s->at -= w->len;
		w->len = 0;
	}

	uint64_t from = w->base + w->len;
	size_t want = fresh ? FIRST_READ : WINDOW_SIZE - w->len;
	if (want < s->at + need)
		want = s->at + need;
	if (from > s->size || from > (uint64_t)LONG_MAX) {
		s->bad = true;
		return false;
	}
	if (want > s->size - from)
		want = (size_t)(s->size - from);
	if (s->fpos != from && std::fseek(s->f, (long)from, SEEK_SET) != 0) {
		s->bad = true;
		return false;
	}
	w->len += std::fread(w->data + w->len, 1, want, s->f);
	s->fpos = w->base + w->len;
	s->bad = w->len < s->at + need;
	return !s->bad;
}

// Skips are at most a few dozen bytes, so the position may pass the end of
// the window; the next read continues from there.
void skip(tvk_stream *s, uint32_t n)
{
	s->at += n;
}

uint32_t get_u32(tvk_stream *s)
{
	if (s->at + 4 > s->cur->len && !refill(s, 4))
		return 0;
	uint32_t v = tvk_u32(s->cur->data + s->at);
	s->at += 4;
	return v;
}

float get_f32(tvk_stream *s)
{
	uint32_t bits = get_u32(s);
	float f;
	std::memcpy(&f, &bits, sizeof f);
	return f;
}

// Refuses sizes that do not fit size_t instead of letting them wrap.
void *alloc_array(uint64_t n, size_t each)
{
	if (n > SIZE_MAX / each)
		return nullptr;
	return std::malloc((size_t)(n * each));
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
		return false;
	seek(s, offset);
	tvk->coords = (tvk_coord *)alloc_array(n, sizeof(tvk_coord));
	if (!tvk->coords)
		return false;
	for (uint32_t i = 0; i < n; i++) {
		tvk_coord *c = &tvk->coords[i];
		c->x = get_f32(s);
		c->y = get_f32(s);
		c->z = get_f32(s);
		skip(s, 8);
	}
	return !failed(s);
}

bool read_vertices(tvk_stream *s, tvk_model *tvk, uint32_t offset)
{
	assert(tvk->vertices == NULL);
	uint32_t n = tvk->num_vertices;
	if (n == 0)
		return true;
	if (!fits(s, offset, (uint64_t)n * TVK_VERTEX_RECORD_SIZE))
		return false;
	seek(s, offset);
	tvk->vertices = (tvk_vertex *)alloc_array(n, sizeof(tvk_vertex));
	if (!tvk->vertices)
		return false;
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
			return false;
	}
	return !failed(s);
}

struct tvk_layout {
	uint32_t bead_root, vertex_list, vertex_coord;
};

bool read_header(tvk_stream *s, tvk_model *tvk, tvk_layout *at)
{
	if (!fits(s, 0, TVK_HEADER_SIZE))
		return false;
	seek(s, 16);
	tvk->num_vertices = get_u32(s);
	tvk->num_coords = get_u32(s);
	skip(s, 36);
	at->bead_root = get_u32(s);
	at->vertex_list = get_u32(s);
	at->vertex_coord = get_u32(s);
	skip(s, 32);
	tvk->radius = get_f32(s);
	return !failed(s);
}

bool read_polygon(tvk_stream *s, const tvk_model *tvk, uint32_t offset, tvk_polygon **slot)
{
	if (!fits(s, offset, 48))
		return false;
	seek(s, offset);
	skip(s, 32);
	int32_t texture = (int32_t)get_u32(s);
	skip(s, 8);
	uint32_t count = get_u32(s);
	if (failed(s) || !fits(s, offset, 48 + 4 * (uint64_t)count))
		return false;

	tvk_polygon *p = (tvk_polygon *)std::malloc(sizeof *p);
	if (!p)
		return false;
	p->texture = texture;
	p->count = count;
	p->indices = nullptr;
	*slot = p;	// owned by the model from here on, also if we fail below
	if (count == 0)
		return true;
	p->indices = (uint32_t *)alloc_array(count, sizeof(uint32_t));
	if (!p->indices)
		return false;
	for (uint32_t i = 0; i < count; i++) {
		uint32_t index = get_u32(s) / TVK_REF_UNIT;
		if (index >= tvk->num_vertices)
			return false;
		p->indices[i] = index;
	}
	return !failed(s);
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
			return false;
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
		return false;
	seen[block >> 3] |= bit;
	return true;
}

// Reads the bead at p and hangs it into the tree at once, so that a failure
// anywhere later still frees it with the model. Its children are pushed
// second first, so the first subtree is read wholly before the second.
bool read_bead(tvk_stream *s, tvk_model *tvk, unsigned char *seen, pending_bead p,
               bead_stack *st)
{
	if (!fits(s, p.offset, 16) || !first_visit(seen, p.offset))
		return false;
	seek(s, p.offset);
	uint32_t type = get_u32(s);
	uint32_t data = get_u32(s);
	uint32_t child1 = get_u32(s);
	uint32_t child2 = get_u32(s);
	if (failed(s))
		return false;

	tvk_bead *b = (tvk_bead *)std::malloc(sizeof *b);
	if (!b)
		return false;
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
	// Offset 0 is the header, never a bead.
	if (root == 0)
		return false;
	// Beads sit at 32-bit offsets: at most 2^28 blocks.
	uint64_t blocks = ((s->size < (1ull << 32) ? s->size : (1ull << 32)) + 15) / 16;
	unsigned char *seen = (unsigned char *)std::calloc((size_t)((blocks + 7) / 8), 1);
	if (!seen)
		return false;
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

} // namespace

tvk_model *tvk_read(const char *path)
{
	FILE *f = std::fopen(path, "rb");
	if (!f)
		return nullptr;
	tvk_stream *s = open_stream(f);
	tvk_model *tvk = (tvk_model *)std::calloc(1, sizeof *tvk);
	tvk_layout at;
	bool ok = s && tvk && read_header(s, tvk, &at) &&
	          read_coords(s, tvk, at.vertex_coord) &&
	          read_vertices(s, tvk, at.vertex_list) &&
	          read_beads(s, tvk, at.bead_root);
	std::fclose(f);	// a model read in full stands whatever the close says
	std::free(s);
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
