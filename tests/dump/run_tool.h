// Runs a program as a child process and collects what it wrote and how it
// ended, so its output can be compared byte for byte.
// Only obj2tvk's tests still use this; they build the file directly. The
// shared runner, run_program.h in tests/support, offers the same options
// and is the one for new tests.
#ifndef RUN_TOOL_H
#define RUN_TOOL_H

#include <string>
#include <vector>

struct tool_result {
	std::string out;
	std::string err;
	int status;	// exit status, or 128 + signal number
};

enum class stdout_to { pipe, dev_full, closed };

// Executes path with exactly the given argv (argv[0] included, so it may
// differ from path or be absent altogether).
tool_result run_tool(const std::string &path, const std::vector<std::string> &argv,
                     stdout_to where = stdout_to::pipe);

#endif
