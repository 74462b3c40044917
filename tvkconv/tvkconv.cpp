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
#include "help_version.h"
#include "ignore_sigpipe.h"
#include "printable_name.h"
#include "reader_paths.h"
#include "stdout_delivered.h"

#define USAGE "usage: tvkconv [-0] [-c] [-r radius] [-I folder]... [-l list [-p folder]] IN OUT [TEXTURE...]\n"

static int usage()
{
	std::fputs(USAGE, stderr);
	return 1;
}

// Names in messages come from the command line and from inside the model,
// and reasons may quote either: the whole line is made printable, so that
// it stays one line and cannot work the terminal.
static void message(const std::string &line)
{
	std::fprintf(stderr, "tvkconv: %s\n", printable_name(line).c_str());
}

static const char help[] =
	USAGE
	"  -0         end each printed texture path with NUL, not a line feed\n"
	"  -c         into tvk: centre the model on the origin; a note gives the offset\n"
	"  -r radius  the radius written into the tvk header\n"
	"  -I folder  a folder beneath which the model's reader may also open files\n"
	"  -l list    texture numbers by a texture list: into tvk, its identifiers;\n"
	"             out of tvk (with -p), its entries' image files\n"
	"  -p folder  out of tvk: the folder holding the list's image files\n";

int main(int argc, char **argv)
{
	ignore_sigpipe();
	// Only as the first argument, as the other programs take them.
	int answered = answer_help_or_version(argc, argv, "tvkconv", help);
	if (answered >= 0)
		return answered;
	conversion c;
	bool nul_separated = false;
	int i = 1;
	for (; i < argc; i++) {
		if (std::strcmp(argv[i], "-0") == 0) {
			nul_separated = true;
		} else if (std::strcmp(argv[i], "-c") == 0) {
			c.centre = true;
		} else if (std::strcmp(argv[i], "-r") == 0 && i + 1 < argc) {
			char *end;
			float r = std::strtof(argv[i + 1], &end);
			if (end == argv[i + 1] || *end != '\0' || !std::isfinite(r) || r <= 0) {
				std::fprintf(stderr, "tvkconv: radius must be a positive number\n");
				return 1;
			}
			c.radius = r;
			i++;
		} else if (std::strcmp(argv[i], "-I") == 0 && i + 1 < argc) {
			std::string real;
			std::string e = real_folder(argv[i + 1], real);
			if (!e.empty()) {
				message(std::string(argv[i + 1]) + ": " + e);
				return 1;
			}
			c.folders.push_back(real);
			i++;
		} else if (std::strcmp(argv[i], "-l") == 0 && i + 1 < argc && *argv[i + 1]) {
			c.list = argv[++i];
		} else if (std::strcmp(argv[i], "-p") == 0 && i + 1 < argc && *argv[i + 1]) {
			c.list_folder = argv[++i];
		} else {
			break;
		}
	}
	if (argc - i < 2)
		return usage();
	c.in = argv[i];
	c.out = argv[i + 1];
	c.textures.assign(argv + i + 2, argv + argc);
	direction d = conversion_direction(c);
	// Only a model read into tvk names files of its own.
	if (d == direction::none || (d == direction::out_of_tvk && !c.folders.empty()))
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
		message(r.error);
		return 1;
	}
	for (const std::string &note : r.notes)
		message(c.in + ": " + note);
	// The list is for the next command, so its paths go out as they are:
	// none holds a line feed, and with -0 any byte but NUL is safe.
	for (const std::string &t : r.textures) {
		std::fputs(t.c_str(), stdout);
		std::putchar(nul_separated ? '\0' : '\n');
	}
	if (!stdout_delivered()) {
		std::fprintf(stderr, "tvkconv: standard output: %s\n", std::strerror(errno));
		return 1;
	}
	return 0;
}
