/*
 * Runs a program in a child process from a given folder and captures its standard output and error
 * separately. run_program forks, and the child, in exec_child, reads stdin from /dev/null, writes
 * to two pipes, takes an optional file size limit and execs. The parent reads both pipes through
 * collect until each closes or the deadline passes, sends SIGKILL on timeout, then waits and
 * records the exit status or the killing signal.
 */
#include "run_program.h"

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Only async-signal-safe calls between fork and exec.
[[noreturn]] static void exec_child(const std::string &program, const std::string &dir,
                                    std::vector<char *> &argv, int out_fd, int err_fd,
                                    const run_options &opts)
{
	int null_fd = open("/dev/null", O_RDONLY);
	// 126 marks a failed setup in the child and 127 a failed execv.
	if (null_fd < 0 || dup2(null_fd, 0) < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0)
		_exit(126);
	if (chdir(dir.c_str()) != 0)
		_exit(126);
	if (opts.file_size_limit > 0) {
		// Set before the limit, so a write past it either fails with EFBIG when ignored or kills
		// the child by default.
		signal(SIGXFSZ, opts.ignore_file_size_signal ? SIG_IGN : SIG_DFL);
		struct rlimit lim = {(rlim_t)opts.file_size_limit, (rlim_t)opts.file_size_limit};
		if (setrlimit(RLIMIT_FSIZE, &lim) != 0)
			_exit(126);
	}
	execv(program.c_str(), argv.data());
	_exit(127);
}

static bool drain(int fd, std::string &to)
{
	char buf[4096];
	ssize_t n = read(fd, buf, sizeof buf);
	if (n > 0)
		to.append(buf, (size_t)n);
	// Zero at end of file and a negative error both end reading of that pipe.
	return n > 0;
}

// Reads both pipes until they close or the deadline passes.
static bool collect(int out_fd, int err_fd, run_result &r, int deadline_seconds)
{
	time_t end = time(nullptr) + deadline_seconds;
	struct pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
	int open_fds = 2;
	while (open_fds > 0) {
		time_t now = time(nullptr);
		if (now >= end)
			return false;
		// Waits at most the remaining whole seconds; a failed poll, such as an interrupted one, is
		// retried.
		if (poll(fds, 2, (int)(end - now) * 1000) < 0)
			continue;
		for (int i = 0; i < 2; i++) {
			if (fds[i].fd < 0 || fds[i].revents == 0)
				continue;
			if (!drain(fds[i].fd, i == 0 ? r.out : r.err)) {
				// A negative fd makes poll skip this entry from now on.
				fds[i].fd = -1;
				open_fds--;
			}
		}
	}
	return true;
}

run_result run_program(const std::string &program, const std::string &dir,
                       const std::vector<std::string> &args, const run_options &opts)
{
	run_result r;
	std::vector<std::string> words = {program};
	words.insert(words.end(), args.begin(), args.end());
	std::vector<char *> argv;
	for (std::string &w : words)
		argv.push_back(&w[0]);
	argv.push_back(nullptr);

	int out_pipe[2], err_pipe[2];
	if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0)
		return r;
	pid_t pid = fork();
	if (pid == 0) {
		close(out_pipe[0]);
		close(err_pipe[0]);
		exec_child(program, dir, argv, out_pipe[1], err_pipe[1], opts);
	}
	// Without closing the parent's write ends the pipes would never report end of file, and
	// collect would run to the deadline.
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
	waitpid(pid, &wstatus, 0);
	if (WIFEXITED(wstatus))
		r.status = WEXITSTATUS(wstatus);
	else if (WIFSIGNALED(wstatus))
		r.signal = WTERMSIG(wstatus);
	return r;
}
