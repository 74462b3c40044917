#include "list_output.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "binary_file.h"

// The temporary file's name, kept where a signal handler can reach it, so
// that an interrupted run leaves nothing behind either.
static char pending[PATH_MAX + 1];

static void remove_pending(int sig)
{
	if (pending[0])
		unlink(pending);
	signal(sig, SIG_DFL);
	raise(sig);
}

static void watch_signals()
{
	static const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
	for (int sig : signals)
		signal(sig, remove_pending);
	// Past a file size limit the write then fails, and is reported like a
	// full disk, instead of the signal ending the run mid-list.
	signal(SIGXFSZ, SIG_IGN);
}

static void set_pending(const std::string &name)
{
	if (name.size() >= sizeof pending) {
		pending[0] = '\0';
		return;
	}
	std::memcpy(pending, name.c_str(), name.size() + 1);
}

static mode_t default_mode()
{
	mode_t mask = umask(0);
	umask(mask);
	return 0666 & ~mask;
}

// The file that will be replaced: a link is followed, so that the link
// stays and its target gets the new list.
static std::string resolve_target(const char *path)
{
	struct stat st;
	if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
		char *real = realpath(path, nullptr);
		if (real) {
			std::string target = real;
			std::free(real);
			return target;
		}
	}
	return path;
}

// An existing output must be a regular file that may be written; the new
// list then keeps its permissions.
static bool output_writable(const std::string &target, mode_t &mode)
{
	struct stat st;
	if (stat(target.c_str(), &st) != 0) {
		mode = default_mode();
		return errno == ENOENT;
	}
	if (!S_ISREG(st.st_mode))
		return false;
	int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0)
		return false;
	close(fd);
	mode = st.st_mode & 07777;
	return true;
}

static std::string temp_pattern(const std::string &target)
{
	size_t slash = target.rfind('/');
	std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
	std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
	return dir + "." + base + ".XXXXXX";
}

bool open_list_output(list_output &output, binary_file &file, const char *path)
{
	output.target = resolve_target(path);
	output.temp.clear();
	mode_t mode;
	if (output.target.empty() || output.target.back() == '/' ||
	    !output_writable(output.target, mode))
		return false;
	std::string name = temp_pattern(output.target);
	int fd = mkstemp(&name[0]);
	if (fd < 0)
		return false;
	output.temp = name;
	set_pending(name);
	watch_signals();
	bool ok = fchmod(fd, mode) == 0;
	close(fd);
	if (!ok || !file.open_out(name.c_str())) {
		discard_list_output(output);
		return false;
	}
	return true;
}

bool commit_list_output(list_output &output)
{
	if (output.temp.empty())
		return false;
	if (rename(output.temp.c_str(), output.target.c_str()) != 0) {
		discard_list_output(output);
		return false;
	}
	output.temp.clear();
	pending[0] = '\0';
	return true;
}

void discard_list_output(list_output &output)
{
	if (!output.temp.empty())
		unlink(output.temp.c_str());
	output.temp.clear();
	pending[0] = '\0';
}
