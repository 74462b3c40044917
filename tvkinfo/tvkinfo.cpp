// tvkinfo: what is inside tvk models, one report per file.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "help_version.h"
#include "ignore_sigpipe.h"
#include "model_report.h"
#include "printable_name.h"
#include "stdout_delivered.h"
#include "tvk_read.h"

namespace {

#define USAGE "usage: tvkinfo [-t] MODEL.tvk...\n"

const char help[] =
	USAGE
	"Prints what each tvk model holds, as \"key: value\" lines.\n"
	"  -t         list the bead tree too, one line per bead\n"
	"  --help     print this help and exit\n"
	"  --version  print the version and exit\n";

using model_ptr = std::unique_ptr<tvk_model, decltype(&tvk_free)>;

// Prints the report on one file; false after a message on standard error.
bool report(const char *path, bool tree, bool first)
{
	// The name is made printable once and used both in the error message and in the report.
	const std::string name = printable_name(path);
	// tvk_free releases the model on every return path.
	model_ptr model(tvk_read(path), tvk_free);
	if (!model) {
		std::fprintf(stderr, "tvkinfo: %s: %s\n", name.c_str(), tvk_read_failure());
		return false;
	}
	// A blank line separates reports; first flips only after a success, so a failed first file
	// leaves no leading blank line.
	if (!first)
		std::fputc('\n', stdout);
	print_report(stdout, name, survey_model(*model));
	if (tree) {
		std::fputs("tree:\n", stdout);
		print_bead_tree(stdout, *model);
	}
	return true;
}

} // namespace

int main(int argc, char **argv)
{
	ignore_sigpipe();
	int answered = answer_help_or_version(argc, argv, "tvkinfo", help);
	if (answered >= 0)
		return answered;
	bool tree = false;
	int opt;
	// Stops getopt from printing its own message, so an unknown option gives only the usage line.
	opterr = 0;	// the usage line says it all
	while ((opt = getopt(argc, argv, "t")) != -1) {
		if (opt != 't') {
			std::fputs(USAGE, stderr);
			return 1;
		}
		tree = true;
	}
	if (optind >= argc) {
		std::fputs(USAGE, stderr);
		return 1;
	}
	int status = 0;
	bool first = true;
	// Stops taking more files once standard output has an error, such as a closed pipe, since
	// SIGPIPE is ignored.
	for (int i = optind; i < argc && !std::ferror(stdout); i++) {
		if (report(argv[i], tree, first))
			first = false;
		else
			status = 1;
	}
	if (!stdout_delivered()) {
		std::fprintf(stderr, "tvkinfo: standard output: %s\n", std::strerror(errno));
		return 1;
	}
	// 1 when any file failed, even if others were reported.
	return status;
}
