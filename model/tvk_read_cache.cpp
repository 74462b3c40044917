// Each seek lands in one of a few windows over the file; a bead tree whose
// beads and polygons lie in different regions then costs no re-reading.
// A window filled after a seek reads only a page, so a scattered layout does
// not read 64 KiB per bead; a window read through to its end reads a full
// window. The loader checks every read against the file size first, so a
// short read here means the file changed under us and fails the load.
#include "tvk_read_cache.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "tvk_format.h"

namespace {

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

bool holds(const tvk_window *w, uint64_t offset)
{
	return offset >= w->base && offset - w->base <= w->len;
}

} // namespace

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

void close_stream(tvk_stream *s)
{
	std::free(s);
}

uint64_t stream_size(const tvk_stream *s)
{
	return s->size;
}

bool fits(const tvk_stream *s, uint64_t offset, uint64_t length)
{
	return offset <= s->size && length <= s->size - offset;
}

bool failed(const tvk_stream *s)
{
	return s->bad;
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

namespace {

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

} // namespace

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
