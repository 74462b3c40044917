// Runs a built program as a child process and collects what it wrote and
// how it ended, so its streams can be compared byte for byte.
#ifndef RUN_PROGRAM_H
#define RUN_PROGRAM_H

#include <string>
#include <vector>

struct run_result {
	int status = -1;        // exit status, or -1 when the program did not exit
	int signal = 0;         // the signal that ended it, 0 when it exited
	bool timed_out = false; // killed because it ran past the deadline
	std::string out;        // standard output, byte for byte
	std::string err;        // standard error
};

// Where the program's standard output goes: collected, or somewhere every
// write fails (ENOSPC on /dev/full, EBADF when closed, EPIPE or SIGPIPE on
// a pipe whose reader has gone, as under "| head -c1").
enum class stdout_to { pipe, dev_full, closed, closed_pipe };

// Every way above that standard output refuses writes, with the errno a
// write then meets: the cases each program's "cannot write" test runs.
struct unwritable_stdout {
	stdout_to out;
	int err;
};
extern const std::vector<unwritable_stdout> unwritable_stdouts;

struct run_options {
	// Working folder of the program; empty keeps the test's own.
	std::string dir;
	stdout_to out = stdout_to::pipe;
	// A hang must fail the test instead of stalling the suite; the bound is
	// generous because sanitizer builds are slow.
	int deadline_seconds = 60;
	// Largest file the program may write, 0 for no limit; used to make
	// writes fail the way a full disk does.
	long file_size_limit = 0;
	// Whether the limit's signal is ignored, so that the write fails with
	// EFBIG, or left to its default, which ends the program as a shell's
	// "ulimit -f" does.
	bool ignore_file_size_signal = true;
};

// argv[0] is program; args follow. Standard input is /dev/null.
run_result run_program(const std::string &program, const std::vector<std::string> &args,
                       const run_options &opts = {});

// Executes program with exactly the given argv, argv[0] included, so it may
// differ from program or be absent altogether. Standard input is /dev/null.
run_result run_program_argv(const std::string &program, const std::vector<std::string> &argv,
                            const run_options &opts = {});

#endif
