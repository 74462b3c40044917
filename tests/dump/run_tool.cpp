/*
 * Runs a program in a forked child with standard error on a pipe and standard output on a pipe,
 * /dev/full or closed, reads both pipes to end of file, then waits for the child and turns how it
 * ended into one status number. The pipes are close-on-exec, so after execv the child keeps only
 * the copies on descriptors 1 and 2.
 */
#include "run_tool.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace {

[[noreturn]] void exec_child(const std::string &path, const std::vector<std::string> &argv,
                             int out_w, int err_w, stdout_to where)
{
	if (where == stdout_to::pipe)
		dup2(out_w, 1);
	else if (where == stdout_to::dev_full)
		dup2(open("/dev/full", O_WRONLY), 1);
	else
		close(1);
	dup2(err_w, 2);
	std::vector<char *> args;
	for (const std::string &a : argv)
		args.push_back(const_cast<char *>(a.c_str()));
	args.push_back(nullptr);
	execv(path.c_str(), args.data());
	// _exit rather than exit, so stdio buffers copied by fork are not flushed a second time.
	_exit(127);
}

// Reads both pipes until both close; reading one at a time could block the
// child on the other.
void drain(int out_r, int err_r, tool_result &r)
{
	pollfd fds[2] = {{out_r, POLLIN, 0}, {err_r, POLLIN, 0}};
	std::string *sinks[2] = {&r.out, &r.err};
	int open_fds = 2;
	while (open_fds > 0 && poll(fds, 2, -1) >= 0) {
		for (int i = 0; i < 2; i++) {
			if (fds[i].fd < 0 || fds[i].revents == 0)
				continue;
			char buf[4096];
			ssize_t n = read(fds[i].fd, buf, sizeof buf);
			if (n > 0) {
				sinks[i]->append(buf, (size_t)n);
			} else {
				close(fds[i].fd);
				fds[i].fd = -1;
				open_fds--;
			}
		}
	}
}

} // namespace

tool_result run_tool(const std::string &path, const std::vector<std::string> &argv,
                     stdout_to where)
{
	tool_result r = {"", "", -1};
	int out[2], err[2];
	if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
		return r;
	pid_t pid = fork();
	if (pid == 0)
		exec_child(path, argv, out[1], err[1], where);
	// Unless the parent's write ends are closed here, drain would never see end of file.
	close(out[1]);
	close(err[1]);
	if (pid < 0) {
		close(out[0]);
		close(err[0]);
		return r;
	}
	drain(out[0], err[0], r);
	int status;
	// A death by signal gives 128 plus its number; status stays -1 if waitpid fails.
	if (waitpid(pid, &status, 0) == pid)
		r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
	return r;
}
