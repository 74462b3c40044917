/*
 * Implements binary_file's descriptor handling: opening and closing each side, seeking and writing
 * on the output, and buffered reading on the input. fill loads buf from the descriptor;
 * read_through drains buf across refills, and refill_at_end turns a refill into the answer eof
 * gives. pos and end are reset whenever the input side opens or closes.
 */
#include "binary_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int open_regular_file(const char *name)
{
	// Opened non-blocking so that a FIFO cannot hang the open; once the file is known to be
	// regular the flag is cleared so reads behave normally.
	int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0)
		return -1;
	struct stat st;
	int flags = fcntl(fd, F_GETFL);
	if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
	    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
		::close(fd);
		return -1;
	}
	return fd;
}

binary_file::~binary_file()
{
	close_in();
	close_out();
}

bool binary_file::open_in(const char *name)
{
	// A second open_in while a file is open fails and leaves that file and its buffer untouched.
	if (in != -1)
		return false;
	in = open_regular_file(name);
	pos = end = 0;
	return in != -1;
}

bool binary_file::open_out(const char *name)
{
	if (out != -1)
		return false;
	out = ::open(name, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
	return out != -1;
}

bool binary_file::attach_out(int fd)
{
	if (out != -1 || fd < 0)
		return false;
	out = fd;
	return true;
}

// A failed close may have lost written bytes; either way the descriptor
// is gone.
static bool close_side(int &fd)
{
	if (fd == -1)
		return false;
	int r = ::close(fd);
	fd = -1;
	return r == 0;
}

bool binary_file::close_in()
{
	pos = end = 0;
	return close_side(in);
}

bool binary_file::close_out()
{
	return close_side(out);
}

int32_t binary_file::seek_out(int32_t offset, int origin)
{
	// origin 0, 1 and 2 index SEEK_SET, SEEK_CUR and SEEK_END.
	static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
	if (out == -1 || origin < 0 || origin > 2)
		return -1;
	off_t r = lseek(out, offset, whence[origin]);
	// The position must fit the int32_t result, so one past INT32_MAX is reported as failure.
	if (r < 0 || r > INT32_MAX)
		return -1;
	return (int32_t)r;
}

// Refills the empty buffer: 1 when bytes came, 0 at the end, -1 on error.
int binary_file::fill()
{
	if (in == -1)
		return -1;
	ssize_t n;
	do
		n = ::read(in, buf, BUFFER_SIZE);
	while (n < 0 && errno == EINTR);
	if (n <= 0)
		return n == 0 ? 0 : -1;
	pos = 0;
	end = (size_t)n;
	return 1;
}

int binary_file::refill_at_end()
{
	switch (fill()) {
	case 1:
		return 0;
	case 0:
		return 1;
	default:
		return -1;
	}
}

int32_t binary_file::write(const void *data, size_t n)
{
	if (out == -1 || n > INT32_MAX)
		return -1;
	const unsigned char *p = (const unsigned char *)data;
	size_t done = 0;
	while (done < n) {
		ssize_t r = ::write(out, p + done, n - done);
		if (r < 0 && errno == EINTR)
			continue;
		// Once some bytes have gone out, a failing write reports that count instead of -1.
		if (r <= 0)
			return done ? (int32_t)done : -1;
		done += (size_t)r;
	}
	return (int32_t)done;
}

int32_t binary_file::read_through(void *buffer, size_t n)
{
	if (in == -1 || n > INT32_MAX)
		return -1;
	unsigned char *p = (unsigned char *)buffer;
	size_t done = 0;
	while (done < n) {
		if (pos == end) {
			int r = fill();
			if (r <= 0) {
				// An error after some bytes came still returns those bytes; at the end of the file
				// the count is simply less than n.
				if (r < 0 && done == 0)
					return -1;
				break;
			}
		}
		size_t take = end - pos < n - done ? end - pos : n - done;
		std::memcpy(p + done, buf + pos, take);
		pos += take;
		done += take;
	}
	return (int32_t)done;
}
