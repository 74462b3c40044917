#include "run_program.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Only async-signal-safe calls between fork and exec. Standard output is
// closed last, so that no descriptor opened here can take its place.
[[noreturn]] void exec_child(const std::string &program, char *const argv[], int out_fd,
                             int err_fd, const run_options &opts)
{
	int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
	if (null_fd < 0 || dup2(null_fd, 0) < 0 || dup2(err_fd, 2) < 0)
		_exit(126);
	if (opts.out == stdout_to::pipe || opts.out == stdout_to::closed_pipe) {
		if (dup2(out_fd, 1) < 0)
			_exit(126);
	} else if (opts.out == stdout_to::dev_full) {
		int full_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
		if (full_fd < 0 || dup2(full_fd, 1) < 0)
			_exit(126);
	}
	if (!opts.dir.empty() && chdir(opts.dir.c_str()) != 0)
		_exit(126);
	if (opts.file_size_limit > 0) {
		signal(SIGXFSZ, opts.ignore_file_size_signal ? SIG_IGN : SIG_DFL);
		struct rlimit lim = {(rlim_t)opts.file_size_limit, (rlim_t)opts.file_size_limit};
		if (setrlimit(RLIMIT_FSIZE, &lim) != 0)
			_exit(126);
	}
	if (opts.out == stdout_to::closed)
		close(1);
	// A program must meet SIGPIPE as a shell would start it, whatever the
	// test process does with it.
	signal(SIGPIPE, SIG_DFL);
	execv(program.c_str(), argv);
	_exit(127);
}

// Reads both pipes until both close or the deadline passes; reading one at
// a time could block the child on the other.
bool collect(int out_fd, int err_fd, run_result &r, int deadline_seconds)
{
	time_t end = time(nullptr) + deadline_seconds;
	struct pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
	std::string *sinks[2] = {&r.out, &r.err};
	int open_fds = 2;
	while (open_fds > 0) {
		time_t now = time(nullptr);
		if (now >= end)
			return false;
		if (poll(fds, 2, (int)(end - now) * 1000) < 0)
			continue;
		for (int i = 0; i < 2; i++) {
			if (fds[i].fd < 0 || fds[i].revents == 0)
				continue;
			char buf[4096];
			ssize_t n = read(fds[i].fd, buf, sizeof buf);
			if (n > 0) {
				sinks[i]->append(buf, (size_t)n);
			} else if (n == 0 || errno != EINTR) {
				fds[i].fd = -1;
				open_fds--;
			}
		}
	}
	return true;
}

} // namespace

const std::vector<unwritable_stdout> unwritable_stdouts = {
	{stdout_to::dev_full, ENOSPC},
	{stdout_to::closed, EBADF},
	{stdout_to::closed_pipe, EPIPE},
};

run_result run_program_argv(const std::string &program, const std::vector<std::string> &argv,
                            const run_options &opts)
{
	run_result r;
	// Built before the fork: the child may not allocate.
	std::vector<std::string> words = argv;
	std::vector<char *> args;
	for (std::string &w : words)
		args.push_back(&w[0]);
	args.push_back(nullptr);

	// A pipe for standard output whose reader is gone before the start.
	int dead_pipe[2] = {-1, -1};
	if (opts.out == stdout_to::closed_pipe) {
		if (pipe2(dead_pipe, O_CLOEXEC) != 0)
			return r;
		close(dead_pipe[0]);
	}
	int out_pipe[2], err_pipe[2];
	if (pipe2(out_pipe, O_CLOEXEC) != 0) {
		if (dead_pipe[1] >= 0)
			close(dead_pipe[1]);
		return r;
	}
	if (pipe2(err_pipe, O_CLOEXEC) != 0) {
		if (dead_pipe[1] >= 0)
			close(dead_pipe[1]);
		close(out_pipe[0]);
		close(out_pipe[1]);
		return r;
	}
	pid_t pid = fork();
	if (pid == 0)
		exec_child(program, args.data(),
		           opts.out == stdout_to::closed_pipe ? dead_pipe[1] : out_pipe[1],
		           err_pipe[1], opts);
	if (dead_pipe[1] >= 0)
		close(dead_pipe[1]);
	close(out_pipe[1]);
	close(err_pipe[1]);
	if (pid < 0) {
		close(out_pipe[0]);
		close(err_pipe[0]);
		return r;
	}
	if (!collect(out_pipe[0], err_pipe[0], r, opts.deadline_seconds)) {
		r.timed_out = true;
		kill(pid, SIGKILL);
	}
	close(out_pipe[0]);
	close(err_pipe[0]);
	int wstatus = 0;
	if (waitpid(pid, &wstatus, 0) == pid) {
		if (WIFEXITED(wstatus))
			r.status = WEXITSTATUS(wstatus);
		else if (WIFSIGNALED(wstatus))
			r.signal = WTERMSIG(wstatus);
	}
	return r;
}

run_result run_program(const std::string &program, const std::vector<std::string> &args,
                       const run_options &opts)
{
	std::vector<std::string> argv = {program};
	argv.insert(argv.end(), args.begin(), args.end());
	return run_program_argv(program, argv, opts);
}
