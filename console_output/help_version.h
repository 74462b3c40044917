// --help and --version, the two questions every program answers the same
// way: on standard output, with status 0, whatever else the command line
// holds. A program whose other arguments keep an older meaning asks only
// about its first argument, so no other command line changes.
#ifndef HELP_VERSION_H
#define HELP_VERSION_H

#include <cstdio>
#include <cstring>

#include "stdout_delivered.h"

#ifndef TVK_VERSION
#error "TVK_VERSION comes from the project's version in CMakeLists.txt"
#endif

// The project's version, one for all its programs.
inline const char *project_version()
{
	return TVK_VERSION;
}

// When the first argument is exactly "--help" or "--version", prints the
// help text (usage line and one line per option, as given) or
// "PROGRAM VERSION" and returns the exit status: 0, or 1 when standard
// output refused the text. Returns -1 for any other command line.
inline int answer_help_or_version(int argc, char **argv, const char *program,
                                  const char *help)
{
	if (argc < 2)
		return -1;
	if (std::strcmp(argv[1], "--help") == 0)
		std::fputs(help, stdout);
	else if (std::strcmp(argv[1], "--version") == 0)
		std::printf("%s %s\n", program, project_version());
	else
		return -1;
	if (stdout_delivered())
		return 0;
	std::fprintf(stderr, "%s: standard output: %s\n", program, std::strerror(errno));
	return 1;
}

#endif
