// tvkshot: the picture gyrel shows of a model at one frame of its spin,
// drawn offscreen with OSMesa and written as a PNG file.
//   tvkshot [-s WIDTHxHEIGHT] [-f FRAME] MODEL.tvk OUT.png [TEXTURE...]
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include <unistd.h>

#include "help_version.h"
#include "offscreen.h"
#include "png_output.h"
#include "printable_name.h"

namespace {

const char usage_line[] =
	"usage: tvkshot [-s WIDTHxHEIGHT] [-f FRAME] MODEL.tvk OUT.png [TEXTURE...]\n";

const char help_text[] =
	"usage: tvkshot [-s WIDTHxHEIGHT] [-f FRAME] MODEL.tvk OUT.png [TEXTURE...]\n"
	"Draws the picture gyrel shows of MODEL.tvk, without a window, into OUT.png.\n"
	"  -s WIDTHxHEIGHT  size of the picture in pixels (default 640x480)\n"
	"  -f FRAME         frame of the spin to draw, from 1 (default 1)\n"
	"  TEXTURE...       image files for texture numbers 0, 1, ... as for gyrel\n"
	"  --help           print this help\n"
	"  --version        print the version\n";

// A picture side: 1 to this many pixels. OSMesa draws up to 16384, but a
// picture that big would take a gigabyte before it is written.
constexpr long MAX_SIDE = 8192;

// A whole decimal number of digits only, or -1.
long long whole_number(const char *s, const char *end)
{
	if (s == end || end - s > 18)
		return -1;
	long long n = 0;
	for (const char *p = s; p < end; p++) {
		if (*p < '0' || *p > '9')
			return -1;
		n = n * 10 + (*p - '0');
	}
	return n;
}

bool parse_size(const char *arg, view_size &size)
{
	const char *x = std::strchr(arg, 'x');
	if (!x)
		return false;
	long long w = whole_number(arg, x), h = whole_number(x + 1, x + std::strlen(x));
	if (w < 1 || w > MAX_SIDE || h < 1 || h > MAX_SIDE)
		return false;
	size.width = (int)w;
	size.height = (int)h;
	return true;
}

bool parse_frame(const char *arg, unsigned long &frame)
{
	long long n = whole_number(arg, arg + std::strlen(arg));
	if (n < 1)
		return false;
	frame = (unsigned long)n;
	return true;
}

int fail(const std::string &message)
{
	std::fprintf(stderr, "%s\n", message.c_str());
	return 1;
}

} // namespace

int main(int argc, char **argv)
{
	int answered = answer_help_or_version(argc, argv, "tvkshot", help_text);
	if (answered >= 0)
		return answered;

	shot_request request;
	int c;
	opterr = 0;
	while ((c = getopt(argc, argv, "+s:f:")) != -1) {
		switch (c) {
		case 's':
			if (!parse_size(optarg, request.size))
				return fail("tvkshot: bad size " + printable_name(optarg) +
				            ": WIDTHxHEIGHT, each from 1 to " + std::to_string(MAX_SIDE));
			break;
		case 'f':
			if (!parse_frame(optarg, request.frame))
				return fail("tvkshot: bad frame " + printable_name(optarg) +
				            ": a whole number from 1");
			break;
		default:
			std::fputs(usage_line, stderr);
			return 1;
		}
	}
	if (argc - optind < 2) {
		std::fputs(usage_line, stderr);
		return 1;
	}
	request.model = argv[optind];
	const std::string out = argv[optind + 1];
	request.textures = argv + optind + 2;
	request.texture_count = argc - optind - 2;

	// The picture's buffers are the one large allocation; a size the
	// machine cannot hold ends in a message like every other failure.
	try {
		rgb_picture picture;
		std::string what = draw_shot(request, picture);
		if (!what.empty())
			return fail(what);
		what = write_png_file(out, picture);
		if (!what.empty())
			return fail("tvkshot: " + printable_name(out) + ": " + what);
	} catch (const std::bad_alloc &) {
		return fail("tvkshot: out of memory");
	}
	return 0;
}
