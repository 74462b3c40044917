// lstdump: prints texture lists, checks them, or gives the paths of their
// texture files in the order gyrel numbers textures.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "help_version.h"
#include "ignore_sigpipe.h"
#include "list_check.h"
#include "list_listing.h"
#include "printable_name.h"
#include "stdout_delivered.h"
#include "texture_list.h"
#include "texture_numbers.h"

namespace {

const char usage[] = "usage: lstdump [-c] [-p folder] list ...\n";

const char help[] =
    "usage: lstdump [-c] [-p folder] list ...\n"
    "Prints each texture list: its next identifier, then one line per entry\n"
    "with the identifier and the name, separated by a tab.\n"
    "  -c         check the lists instead of printing them; each problem on\n"
    "             standard error\n"
    "  -p folder  print instead the path of the texture file of each\n"
    "             identifier from 0 to the largest, one per line\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n";

struct settings {
	bool check = false;
	bool paths = false;
	std::string folder;
};

const char no_memory[] = "no memory left";

// One line on standard error about the list at path.
void say_about(const char *path, const std::string &what)
{
	std::fprintf(stderr, "lstdump: %s: %s\n", printable_name(path).c_str(), what.c_str());
}

// The path of each texture; false after saying why some identifier has
// none. The files of every entry are looked for, also after a gap, so that
// one run says all that is wrong.
bool find_paths(const texture_list &list, const std::string &folder,
                std::vector<std::string> &paths, const problem_sink &say)
{
	std::vector<const texture_list_entry *> by_number;
	bool ok = number_textures(list, by_number, say);
	paths.resize(by_number.size());
	for (size_t i = 0; i < by_number.size(); i++)
		ok = texture_path(folder, *by_number[i], paths[i], say) && ok;
	return ok;
}

// Everything asked of one list; false when anything was said about it.
bool do_list(const settings &s, const char *path, bool heading, bool &first_printed)
{
	std::vector<unsigned char> bytes;
	if (!read_texture_list_bytes(path, bytes)) {
		say_about(path, std::strerror(errno));
		return false;
	}
	texture_list list;
	parse_texture_list(bytes.data(), bytes.size(), list);
	bool ok = true;
	auto say = [&](const std::string &what) {
		say_about(path, what);
		ok = false;
	};
	if (s.check) {
		size_t problems = 0;
		if (!check_texture_list(bytes.data(), bytes.size(), list, say, problems))
			say(no_memory);
	} else {
		std::string unended = unended_problem(list);
		if (!unended.empty())
			say(unended);
	}
	if (s.paths) {
		// Printed only when nothing was said: gyrel cannot skip a texture
		// number, so an incomplete set would give textures wrong numbers.
		std::vector<std::string> paths;
		find_paths(list, s.folder, paths, say);
		for (size_t i = 0; ok && i < paths.size(); i++)
			std::printf("%s\n", paths[i].c_str());
	} else if (!s.check) {
		if (heading)
			std::printf("%s==> %s <==\n", first_printed ? "\n" : "",
			            printable_name(path).c_str());
		first_printed = true;
		print_listing(stdout, list);
	}
	return ok;
}

} // namespace

int main(int argc, char **argv)
{
	ignore_sigpipe();
	int answered = answer_help_or_version(argc, argv, "lstdump", help);
	if (answered >= 0)
		return answered;
	settings s;
	opterr = 0;
	int c;
	while ((c = getopt(argc, argv, "+cp:")) != -1) {
		switch (c) {
		case 'c':
			s.check = true;
			break;
		case 'p':
			s.paths = true;
			s.folder = optarg;
			break;
		default:
			std::fputs(usage, stderr);
			return 1;
		}
	}
	int lists = argc - optind;
	// The paths of several lists would number textures twice over.
	if (lists < 1 || (s.paths && lists > 1)) {
		std::fputs(usage, stderr);
		return 1;
	}
	int status = 0;
	bool first_printed = false;
	for (int i = optind; i < argc; i++) {
		try {
			if (!do_list(s, argv[i], lists > 1, first_printed))
				status = 1;
		} catch (const std::bad_alloc &) {
			say_about(argv[i], no_memory);
			status = 1;
		}
		// A reader that has gone away wants no more lists.
		if (std::ferror(stdout))
			break;
	}
	if (!stdout_delivered()) {
		std::fprintf(stderr, "lstdump: standard output: %s\n", std::strerror(errno));
		return 1;
	}
	return status;
}
