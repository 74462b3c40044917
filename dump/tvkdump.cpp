// tvkdump: prints the header of one tvk file.
#include <cerrno>
#include <cstdio>

#include "help_version.h"
#include "ignore_sigpipe.h"
#include "stdout_delivered.h"
#include "tvk_dump.h"

// A short file is no system error, so errno says nothing useful after the
// read; name the real cause rather than print "Success".
#ifdef ENODATA
#define SHORT_READ_ERRNO ENODATA
#else
#define SHORT_READ_ERRNO EIO
#endif

static const char help[] =
	"usage: tvkdump filename.tvk\n"
	"Prints the 35 fields of the file's 140-byte header, one per line.\n";

static bool read_header(const char *path, unsigned char *bytes)
{
	FILE *f = std::fopen(path, "rb");
	if (f == nullptr) {
		std::perror("fopen");
		return false;
	}
	// A buffered stream would fill its whole buffer from the file; only
	// the header's 140 bytes may be taken.
	std::setvbuf(f, nullptr, _IONBF, 0);
	errno = 0;
	if (std::fread(bytes, TVK_HEADER_SIZE, 1, f) != 1) {
		if (!std::ferror(f) || errno == 0)
			errno = SHORT_READ_ERRNO;
		std::perror("fread");
		std::fclose(f);
		return false;
	}
	if (std::fclose(f) != 0) {
		std::perror("fclose");
		return false;
	}
	return true;
}

int main(int argc, char **argv)
{
	ignore_sigpipe();
	int answered = answer_help_or_version(argc, argv, "tvkdump", help);
	if (answered >= 0)
		return answered;
	if (argc != 2) {
		// argv[0] may be missing when started through a bare execve.
		std::fprintf(stderr, "usage: %s filename.tvk\n",
		             argc > 0 && argv[0] != nullptr ? argv[0] : "tvkdump");
		return 1;
	}
	unsigned char bytes[TVK_HEADER_SIZE];
	if (!read_header(argv[1], bytes))
		return 1;
	// A listing that never reached its destination (full disk, closed
	// pipe) is a failure: check the print and the final flush.
	if (tvk_print_header(stdout, tvk_decode_header(bytes)) < 0) {
		std::perror("printf");
		return 1;
	}
	if (!stdout_delivered()) {
		std::perror("fflush");
		return 1;
	}
	return 0;
}
