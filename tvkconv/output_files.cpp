#include "output_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Signals that end a run: from the terminal, kill, a hang-up, and a file
// size limit (as under "ulimit -f"). Each removes the temporary files first.
const int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ};

// The temporary files that exist now. Changed only while the ending signals
// are held, so the handler never sees the list half changed.
std::vector<std::string> temp_files;

struct signals_held {
	sigset_t old;
	signals_held()
	{
		sigset_t set;
		sigemptyset(&set);
		for (int sig : ending_signals)
			sigaddset(&set, sig);
		sigprocmask(SIG_BLOCK, &set, &old);
	}
	~signals_held() { sigprocmask(SIG_SETMASK, &old, nullptr); }
	signals_held(const signals_held &) = delete;
	signals_held &operator=(const signals_held &) = delete;
};

extern "C" void remove_temp_files(int sig)
{
	for (const std::string &t : temp_files)
		unlink(t.c_str());
	// Ends the run as the signal would have: delivered on return.
	signal(sig, SIG_DFL);
	raise(sig);
}

// Once per run. A signal that was ignored when the run started stays
// ignored, as a background job's SIGINT does.
void catch_ending_signals()
{
	static bool done;
	if (done)
		return;
	done = true;
	struct sigaction sa = {};
	sa.sa_handler = remove_temp_files;
	sigemptyset(&sa.sa_mask);
	for (int sig : ending_signals)
		sigaddset(&sa.sa_mask, sig);
	for (int sig : ending_signals) {
		struct sigaction old;
		if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
			sigaction(sig, &sa, nullptr);
	}
}

void forget_temp_file(const std::string &t)
{
	temp_files.erase(std::remove(temp_files.begin(), temp_files.end(), t), temp_files.end());
}

// The temporary file is hidden and named after the final one, so a stray
// one (a run killed by a signal) says where it came from.
std::string temp_template(const std::string &path)
{
	size_t slash = path.rfind('/');
	std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
	std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
	return dir + "." + base + ".XXXXXX";
}

// mkstemp makes the file private; the result gets the mode that a plain
// create would have given it.
void set_default_mode(int fd)
{
	mode_t mask = umask(0);
	umask(mask);
	(void)fchmod(fd, 0666 & ~mask);
}

} // namespace

output_files::~output_files()
{
	output_abandon(*this);
}

FILE *output_create(output_files &o, const std::string &path, std::string &error)
{
	catch_ending_signals();
	std::string temp = temp_template(path);
	int fd;
	{
		signals_held held;
		fd = mkstemp(&temp[0]);   // O_CREAT | O_EXCL: never an existing file
		if (fd >= 0)
			temp_files.push_back(temp);
	}
	if (fd < 0) {
		error = std::strerror(errno);
		return nullptr;
	}
	set_default_mode(fd);
	FILE *f = fdopen(fd, "wb");
	if (f == nullptr) {
		error = std::strerror(errno);
		close(fd);
		signals_held held;
		unlink(temp.c_str());
		forget_temp_file(temp);
		return nullptr;
	}
	o.files.push_back({path, temp, f});
	return f;
}

bool output_made(const output_files &o, const std::string &path)
{
	for (const output_file &f : o.files)
		if (f.path == path)
			return true;
	return false;
}

namespace {

std::string close_file(output_file &f)
{
	FILE *s = f.stream;
	f.stream = nullptr;
	bool ok = std::fflush(s) == 0 && !std::ferror(s) && fsync(fileno(s)) == 0;
	int e = errno;
	if (std::fclose(s) != 0 && ok) {
		ok = false;
		e = errno;
	}
	return ok ? "" : f.path + ": " + std::strerror(e);
}

// Puts in place the main file or the others; "" or the first failure.
std::string rename_files(output_files &o, bool main)
{
	for (output_file &f : o.files) {
		if (f.temp_path.empty() || (f.path == o.main) != main)
			continue;
		signals_held held;
		if (std::rename(f.temp_path.c_str(), f.path.c_str()) != 0)
			return f.path + ": " + std::strerror(errno);
		forget_temp_file(f.temp_path);
		f.temp_path.clear();
	}
	return "";
}

} // namespace

std::string output_commit(output_files &o)
{
	for (output_file &f : o.files) {
		std::string e = close_file(f);
		if (!e.empty()) {
			output_abandon(o);
			return e;
		}
	}
	// The companion files first, the main one last.
	std::string e = rename_files(o, false);
	if (e.empty())
		e = rename_files(o, true);
	if (!e.empty()) {
		output_abandon(o);
		return e;
	}
	o.files.clear();
	return "";
}

void output_abandon(output_files &o)
{
	for (output_file &f : o.files) {
		if (f.stream)
			std::fclose(f.stream);
		f.stream = nullptr;
		if (!f.temp_path.empty()) {
			signals_held held;
			unlink(f.temp_path.c_str());
			forget_temp_file(f.temp_path);
		}
	}
	o.files.clear();
}
