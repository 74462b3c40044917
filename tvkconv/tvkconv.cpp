// tvkconv: converts any model assimp imports into a tvk file, and a tvk
// file into any format assimp exports.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "convert.h"
#include "ignore_sigpipe.h"
#include "stdout_delivered.h"

static int usage()
{
	std::fprintf(stderr, "usage: tvkconv [-r radius] IN OUT [TEXTURE...]\n");
	return 1;
}

int main(int argc, char **argv)
{
	ignore_sigpipe();
	conversion c;
	int i = 1;
	if (argc > 2 && std::strcmp(argv[1], "-r") == 0) {
		char *end;
		float r = std::strtof(argv[2], &end);
		if (end == argv[2] || *end != '\0' || !std::isfinite(r) || r <= 0) {
			std::fprintf(stderr, "tvkconv: radius must be a positive number\n");
			return 1;
		}
		c.radius = r;
		i = 3;
	}
	if (argc - i < 2)
		return usage();
	c.in = argv[i];
	c.out = argv[i + 1];
	c.textures.assign(argv + i + 2, argv + argc);
	direction d = conversion_direction(c);
	if (d == direction::none)
		return usage();
	conversion_result r;
	// Whatever was made is removed on the way out here.
	try {
		r = d == direction::into_tvk ? convert_into_tvk(c) : convert_out_of_tvk(c);
	} catch (const std::bad_alloc &) {
		r.error = c.in + ": out of memory";
	} catch (const std::exception &e) {
		r.error = c.in + ": " + e.what();
	}
	// A failure is its one line; notes are for a model that was written.
	if (!r.error.empty()) {
		std::fprintf(stderr, "tvkconv: %s\n", r.error.c_str());
		return 1;
	}
	for (const std::string &note : r.notes)
		std::fprintf(stderr, "tvkconv: %s: %s\n", c.in.c_str(), note.c_str());
	for (const std::string &t : r.textures)
		std::printf("%s\n", t.c_str());
	if (!stdout_delivered()) {
		std::fprintf(stderr, "tvkconv: standard output: %s\n", std::strerror(errno));
		return 1;
	}
	return 0;
}
