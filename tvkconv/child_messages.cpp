/*
 * Moves records from the reader child to its parent over a pipe. The send functions write raw
 * 64-bit words and length-prefixed strings, and record_reader reads them back through its own
 * buffer. Only some copies bytes out of that buffer, and number, string and strings are built on
 * it. Once the stream ends inside a record, ok turns false and every later read gives zero or
 * empty.
 */
#include "child_messages.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

bool send_all(int fd, const void *data, size_t n)
{
	const char *p = static_cast<const char *>(data);
	while (n > 0) {
		ssize_t w = write(fd, p, n);
		if (w < 0 && errno == EINTR)
			continue;
		// A write of 0 bytes counts as failure rather than being retried, so the loop cannot spin
		// forever.
		if (w <= 0)
			return false;
		p += w;
		n -= (size_t)w;
	}
	return true;
}

bool send_number(int fd, uint64_t n)
{
	return send_all(fd, &n, sizeof n);
}

bool send_string(int fd, const std::string &s)
{
	return send_number(fd, s.size()) && send_all(fd, s.data(), s.size());
}

bool send_strings(int fd, const std::vector<std::string> &list)
{
	if (!send_number(fd, list.size()))
		return false;
	for (const std::string &s : list)
		if (!send_string(fd, s))
			return false;
	return true;
}

// Refills an empty buffer; false at the end of the stream or a failure.
bool record_reader::fill()
{
	if (at_ < end_)
		return true;
	for (;;) {
		ssize_t r = ::read(fd_, buf_, sizeof buf_);
		if (r < 0 && errno == EINTR)
			continue;
		if (r < 0)
			error = errno;
		at_ = 0;
		// A clean end and a failed read both leave the buffer empty and return false; only a
		// failed read sets error.
		end_ = r > 0 ? (size_t)r : 0;
		return r > 0;
	}
}

bool record_reader::next(uint64_t &kind)
{
	if (!ok || !fill())
		return false;
	kind = number();
	return ok;
}

size_t record_reader::some(char *buf, uint64_t n, size_t max)
{
	if (!ok || n == 0)
		return 0;
	if (!fill()) {
		ok = false;
		return 0;
	}
	size_t k = (size_t)std::min<uint64_t>({n, max, end_ - at_});
	std::memcpy(buf, buf_ + at_, k);
	at_ += k;
	return k;
}

uint64_t record_reader::number()
{
	uint64_t n = 0;
	char *p = reinterpret_cast<char *>(&n);
	for (size_t got = 0; ok && got < sizeof n;)
		got += some(p + got, sizeof n - got, sizeof n - got);
	return ok ? n : 0;
}

std::string record_reader::string()
{
	std::string s;
	char part[4096];
	for (uint64_t n = number(); ok && n > 0;) {
		size_t k = some(part, n, sizeof part);
		s.append(part, k);
		n -= k;
	}
	return ok ? s : std::string();
}

std::vector<std::string> record_reader::strings()
{
	std::vector<std::string> list;
	for (uint64_t n = number(); ok && n > 0; n--)
		list.push_back(string());
	return list;
}

void record_reader::drain()
{
	at_ = end_;
	while (fill())
		at_ = end_;
}
