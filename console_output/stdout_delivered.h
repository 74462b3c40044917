// For console programs whose standard output is their report: a report
// that never reached its reader (a full disk, a closed descriptor) is a
// failure, and most such failures show only when the buffer is flushed.
#ifndef STDOUT_DELIVERED_H
#define STDOUT_DELIVERED_H

#include <cerrno>
#include <cstdio>

// True when everything written to standard output so far reached its
// destination. On false, errno tells why when the flush itself failed.
inline bool stdout_delivered()
{
	if (std::fflush(stdout) != 0)
		return false;
	if (!std::ferror(stdout))
		return true;
	errno = EIO;	// an earlier write failed; its errno is long gone
	return false;
}

#endif
