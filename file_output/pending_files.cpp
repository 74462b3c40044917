/*
 * Tracks files that are still being written, so that an ending signal removes them. Each pending
 * file has a record on a linked list, and the signal handler walks that list, unlinking each name
 * relative to its folder descriptor. The list changes only under signals_held, which blocks the
 * same signals the handler serves, so the handler never sees a half-linked record. make_temp_file
 * creates a hidden file beside its target, and rename_pending or remove_pending ends its pending
 * state; open_pending_stream and close_synced wrap these for stdio writers.
 */
#include "pending_files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <new>

// What the signal handler reads: a list that changes only while the ending
// signals are held, of names copied where no allocation is needed to read
// them.
struct pending_record {
	pending_record *next;
	int dir;
	// Holds NAME_MAX bytes plus the terminating NUL; new_record refuses longer names.
	char name[NAME_MAX + 1];
};

namespace {

pending_record *pending_list;

const int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ};

void block_ending_signals(sigset_t &set)
{
	sigemptyset(&set);
	for (int sig : ending_signals)
		sigaddset(&set, sig);
}

// Only async-signal-safe calls here.
extern "C" void remove_pending_files(int sig)
{
	// Reads only dir and name, both filled in before the record is linked.
	for (const pending_record *r = pending_list; r != nullptr; r = r->next)
		unlinkat(r->dir, r->name, 0);
	// Ends the run as the signal would have: at its default, it is
	// delivered again when the handler returns.
	signal(sig, SIG_DFL);
	raise(sig);
}

// A signal ignored when the program started, as under nohup, stays ignored.
bool ignored_at_start(int sig)
{
	struct sigaction old;
	return sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

void link_record(pending_record *r)
{
	r->next = pending_list;
	pending_list = r;
}

void unlink_record(pending_record *r)
{
	// Walking pointers to the links removes the head and inner records the same way; a record not
	// on the list leaves it unchanged.
	for (pending_record **p = &pending_list; *p != nullptr; p = &(*p)->next) {
		if (*p == r) {
			*p = r->next;
			return;
		}
	}
}

pending_record *new_record(int dir, const std::string &name)
{
	if (name.size() > NAME_MAX) {
		errno = ENAMETOOLONG;
		return nullptr;
	}
	// nothrow, so failure is reported through errno instead of an exception.
	pending_record *r = new (std::nothrow) pending_record;
	if (r == nullptr) {
		errno = ENOMEM;
		return nullptr;
	}
	r->next = nullptr;
	r->dir = dir;
	std::memcpy(r->name, name.c_str(), name.size() + 1);
	return r;
}

// Called with the signals held.
void forget(pending_file &f)
{
	unlink_record(f.record);
	delete f.record;
	f.record = nullptr;
	f.name.clear();
}

// Random enough that names cannot be guessed ahead; O_EXCL and O_NOFOLLOW
// make the file safe whatever the name.
void fill_random(char *letters, size_t n)
{
	static const char alphabet[] =
		"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
	unsigned char bytes[16];
	if (n > sizeof bytes)
		n = sizeof bytes;
	// GRND_NONBLOCK keeps the call from waiting; a short count also falls back to the clock.
	if (getrandom(bytes, n, GRND_NONBLOCK) != (ssize_t)n) {
		// Too early in boot for the kernel's pool: the clock will do.
		struct timespec ts;
		clock_gettime(CLOCK_REALTIME, &ts);
		uint64_t x = (uint64_t)ts.tv_nsec ^ ((uint64_t)getpid() << 32);
		for (size_t i = 0; i < n; i++) {
			// A 64-bit linear congruential step; the top byte is taken because the low bits repeat
			// with short periods.
			x = x * 6364136223846793005u + 1442695040888963407u;
			bytes[i] = (unsigned char)(x >> 56);
		}
	}
	for (size_t i = 0; i < n; i++)
		letters[i] = alphabet[bytes[i] % (sizeof alphabet - 1)];
}

const size_t RANDOM_LETTERS = 6;
const int NAME_ATTEMPTS = 100;

} // namespace

void catch_ending_signals(size_limit_signal size_limit)
{
	// Installs once; later calls return at once whatever size_limit they pass.
	static bool done;
	if (done)
		return;
	done = true;
	struct sigaction sa = {};
	sa.sa_handler = remove_pending_files;
	block_ending_signals(sa.sa_mask);
	for (int sig : ending_signals) {
		if (ignored_at_start(sig))
			continue;
		// With SIGXFSZ ignored, a write past the size limit fails with EFBIG instead of ending the
		// process.
		if (sig == SIGXFSZ && size_limit == size_limit_signal::fails_the_write)
			signal(sig, SIG_IGN);
		else
			sigaction(sig, &sa, nullptr);
	}
}

signals_held::signals_held()
{
	sigset_t set;
	block_ending_signals(set);
	// Saving the previous mask lets the destructor restore it exactly, so holds can nest.
	sigprocmask(SIG_BLOCK, &set, &previous);
}

signals_held::~signals_held()
{
	sigprocmask(SIG_SETMASK, &previous, nullptr);
}

bool mark_pending(pending_file &f, int dir, const std::string &name)
{
	// Allocated before the signals are held, keeping the held window short.
	pending_record *r = new_record(dir, name);
	if (r == nullptr)
		return false;
	signals_held held;
	link_record(r);
	f.dir = dir;
	f.name = name;
	f.record = r;
	return true;
}

void keep_pending(pending_file &f)
{
	if (f.record == nullptr)
		return;
	signals_held held;
	forget(f);
}

void remove_pending(pending_file &f)
{
	if (f.record == nullptr)
		return;
	signals_held held;
	unlinkat(f.dir, f.name.c_str(), 0);
	forget(f);
}

int make_temp_file(pending_file &temp, int dir, const std::string &target, mode_t mode)
{
	// For target "out.tvk" this gives ".out.tvk.XXXXXX"; the six X's are replaced below. The file
	// stays in the target's folder, so the final rename stays on one filesystem.
	std::string name = "." + target + ".XXXXXX";
	// One record serves every attempt; the name's length never changes, so each attempt only
	// copies the new letters in.
	pending_record *r = new_record(dir, name);
	if (r == nullptr)
		return -1;
	for (int attempt = 0; attempt < NAME_ATTEMPTS; attempt++) {
		fill_random(&name[name.size() - RANDOM_LETTERS], RANDOM_LETTERS);
		std::memcpy(r->name, name.c_str(), name.size() + 1);
		// Made and recorded together: a signal between the two would
		// leave the file behind.
		signals_held held;
		int fd = openat(dir, name.c_str(),
		                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
		if (fd >= 0) {
			link_record(r);
			temp.dir = dir;
			temp.name = name;
			temp.record = r;
			return fd;
		}
		// Only a name clash is retried, up to NAME_ATTEMPTS times.
		if (errno != EEXIST)
			break;
	}
	// Saved because delete may change errno.
	int e = errno;
	delete r;
	errno = e;
	return -1;
}

bool rename_pending(pending_file &temp, const std::string &target)
{
	signals_held held;
	// On failure the record stays, so the temp file is still removed by a signal or by
	// remove_pending.
	if (renameat(temp.dir, temp.name.c_str(), temp.dir, target.c_str()) != 0)
		return false;
	forget(temp);
	return true;
}

int open_parent_folder(const std::string &path, std::string &name)
{
	size_t slash = path.rfind('/');
	std::string folder = ".";
	if (slash != std::string::npos)
		folder = slash == 0 ? "/" : path.substr(0, slash);
	name = slash == std::string::npos ? path : path.substr(slash + 1);
#ifdef O_PATH
	const int flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
	const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
	return open(folder.c_str(), flags);
}

FILE *open_pending_stream(const std::string &path, int &dir, std::string &name,
                          pending_file &temp)
{
	dir = open_parent_folder(path, name);
	// The mode is reduced by the process umask at creation.
	int fd = dir < 0 ? -1 : make_temp_file(temp, dir, name, 0666);
	FILE *stream = fd < 0 ? nullptr : fdopen(fd, "wb");
	if (stream)
		return stream;
	int e = errno;
	// The temp file exists but has no stream, so it is closed and removed here.
	if (fd >= 0) {
		close(fd);
		remove_pending(temp);
	}
	if (dir >= 0)
		close(dir);
	dir = -1;
	errno = e;
	return nullptr;
}

std::string close_synced(FILE *stream)
{
	// fsync puts the data on disk before any rename; ferror catches writes that failed earlier.
	bool ok = std::fflush(stream) == 0 && !std::ferror(stream) && fsync(fileno(stream)) == 0;
	int e = errno;
	// A failed fclose counts only when nothing failed before, so the first cause is reported.
	if (std::fclose(stream) != 0 && ok) {
		ok = false;
		e = errno;
	}
	return ok ? "" : std::strerror(e);
}
