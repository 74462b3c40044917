// Each seek lands in one of a few windows over the file; a bead tree whose
// beads and polygons lie in different regions then costs no re-reading.
// A window filled after a seek reads only a page, so a scattered layout does
// not read 64 KiB per bead; a window read through to its end reads a full
// window. Reads are positioned (pread), so moving about the file costs no
// system call of its own. The loader checks every read against the file size
// first, so a short read here means the file changed under us and fails the
// load.
#include "tvk_read_cache.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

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
// A read position lies at most a skip (32 bytes) past a window's end, and a
// take is at most 40 bytes.
constexpr size_t MAX_TAKE = 40;
static_assert(WINDOW_SIZE >= MAX_TAKE + 1 && FIRST_READ > 0 && FIRST_READ <= WINDOW_SIZE,
              "a window must hold a skip and a record");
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
	int fd;
	uint64_t size;
	uint64_t clock;
	bool bad;          // sticky: every read after a failure fails
	tvk_window *cur;
	size_t at;         // read position, counted from cur->base
	tvk_window win[WINDOWS];
};

tvk_stream *tvk_stream_open(int fd, uint64_t size)
{
	tvk_stream *s = (tvk_stream *)std::calloc(1, sizeof *s);
	if (!s)
		return nullptr;
	s->fd = fd;
	s->size = size;
	s->cur = &s->win[0];
	return s;
}

void tvk_stream_close(tvk_stream *s)
{
	std::free(s);
}

uint64_t tvk_stream_size(const tvk_stream *s)
{
	return s->size;
}

bool tvk_stream_fits(const tvk_stream *s, uint64_t offset, uint64_t length)
{
	return offset <= s->size && length <= s->size - offset;
}

void tvk_stream_seek(tvk_stream *s, uint64_t offset)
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

void tvk_stream_skip(tvk_stream *s, uint32_t n)
{
	s->at += n;
}

namespace {

// Reads want bytes at from into buf, going on after short reads and
// interruptions; returns how many arrived.
size_t read_at(int fd, unsigned char *buf, size_t want, uint64_t from)
{
	size_t got = 0;
	while (got < want) {
		ssize_t n = pread(fd, buf + got, want - got, (off_t)(from + got));
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			break;
		got += (size_t)n;
	}
	return got;
}

// Makes need bytes (at most MAX_TAKE) available at the read position,
// which may lie a little past the window's end after a skip: keeps the bytes
// not yet read, moves them to the window's start and reads on from where they
// end, so a table read straight through never re-reads. Skipped bytes past
// the end are not read at all.
bool refill(tvk_stream *s, size_t need)
{
	if (s->bad)
		return false;
	tvk_window *w = s->cur;
	bool fresh = w->len == 0;
	if (s->at < w->len) {
		size_t keep = w->len - s->at;
		std::memmove(w->data, w->data + s->at, keep);
		w->len = keep;
	} else {
		w->len = 0;
	}
	w->base += s->at;
	s->at = 0;

	uint64_t from = w->base + w->len;
	size_t room = WINDOW_SIZE - w->len;	// need <= MAX_TAKE < WINDOW_SIZE
	size_t want = fresh ? FIRST_READ : room;
	if (w->len < need && want < need - w->len)
		want = need - w->len;
	if (from > s->size) {
		s->bad = true;
		return false;
	}
	if (want > s->size - from)
		want = (size_t)(s->size - from);
	w->len += read_at(s->fd, w->data + w->len, want, from);
	s->bad = w->len < need;
	return !s->bad;
}

} // namespace

const unsigned char *tvk_stream_take(tvk_stream *s, size_t n)
{
	if (s->at + n > s->cur->len && !refill(s, n))
		return nullptr;
	const unsigned char *p = s->cur->data + s->at;
	s->at += n;
	return p;
}

const unsigned char *tvk_stream_take_words(tvk_stream *s, uint32_t max, uint32_t *got)
{
	if (s->at + 4 > s->cur->len && !refill(s, 4))
		return nullptr;
	size_t held = (s->cur->len - s->at) / 4;
	*got = held < max ? (uint32_t)held : max;
	const unsigned char *p = s->cur->data + s->at;
	s->at += 4 * (size_t)*got;
	return p;
}
