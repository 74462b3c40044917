#include "list_output.h"

#include <cerrno>
#include <climits>
#include <new>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "binary_file.h"
#include "pending_files.h"

namespace {

#ifndef O_PATH
#define O_PATH O_RDONLY
#endif

const int FOLDER_FLAGS = O_PATH | O_DIRECTORY | O_CLOEXEC;
// The same bound the system puts on links met while opening a name.
const int MAX_LINKS = 40;

void close_fd(int &fd)
{
	if (fd >= 0)
		close(fd);
	fd = -1;
}

// Follows path to the file it names, link by link, each link's text taken
// relative to the folder the link is in, as opening path would. Only
// folders are opened on the way, so no name ever grows with the depth of
// the folders. Leaves the folder open in dir and the last name in name.
bool resolve(const char *path, int &dir, std::string &name)
{
	std::string rest = path;
	dir = openat(AT_FDCWD, ".", FOLDER_FLAGS);
	char text[PATH_MAX];
	for (int links = 0; dir >= 0; links++) {
		size_t slash = rest.rfind('/');
		if (slash != std::string::npos) {
			std::string folder = slash == 0 ? "/" : rest.substr(0, slash);
			int inner = openat(dir, folder.c_str(), FOLDER_FLAGS);
			close(dir);
			dir = inner;
			if (dir < 0)
				break;
			rest.erase(0, slash + 1);
		}
		if (rest.empty() || rest.size() > NAME_MAX)
			break;
		ssize_t n = readlinkat(dir, rest.c_str(), text, sizeof text);
		if (n < 0 && (errno == EINVAL || errno == ENOENT)) {
			name = rest;	// not a link, or nothing there yet
			return true;
		}
		if (n <= 0 || (size_t)n >= sizeof text || links == MAX_LINKS)
			break;
		rest.assign(text, (size_t)n);
	}
	close_fd(dir);
	return false;
}

bool same_file(const struct stat &a, const struct stat &b)
{
	return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens the existing list, or makes it when there is none. The list may
// be readable or not; only writing it is required.
int open_or_make(list_output &output)
{
	const char *name = output.name.c_str();
	// A device is never opened at all: opening some has effects.
	struct stat st;
	if (fstatat(output.dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
		return -1;
	const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
	int fd = openat(output.dir, name, O_RDWR | flags);
	if (fd < 0 && errno == EACCES)
		fd = openat(output.dir, name, O_WRONLY | flags);
	if (fd < 0 && errno == ENOENT) {
		fd = openat(output.dir, name, O_RDWR | O_CREAT | O_EXCL | flags, 0666);
		output.created = fd >= 0;
	}
	return fd;
}

// Locks the list that path names. A run that waited for the lock may find
// the name taken over by the list of the run before it (or gone, when that
// run failed and removed the list it had made): it then starts again with
// whatever the name holds now.
bool lock_list(list_output &output, const char *path)
{
	for (;;) {
		if (!resolve(path, output.dir, output.name))
			return false;
		output.list = open_or_make(output);
		if (output.list < 0)
			return false;
		struct stat locked, named;
		if (fstat(output.list, &locked) != 0 || !S_ISREG(locked.st_mode))
			return false;
		int r;
		do
			r = flock(output.list, LOCK_EX);
		while (r != 0 && errno == EINTR);
		if (r != 0)
			return false;
		if (fstatat(output.dir, output.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
		    same_file(locked, named)) {
			// Only now is a list this run made its own to remove.
			if (output.created && !mark_pending(output.made, output.dir, output.name))
				return false;
			// The list is read back by the name given, so that name
			// must lead here too.
			return stat(path, &named) == 0 && same_file(locked, named);
		}
		// Made by this run but taken over meanwhile: no longer ours.
		output.created = false;
		close_fd(output.list);
		close_fd(output.dir);
	}
}

// The new list takes over the old one's owner, group and mode. Only root
// may give a file away; others may choose among their own groups.
bool take_identity(int fd, const struct stat &old)
{
	struct stat now;
	if (fstat(fd, &now) != 0)
		return false;
	if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
	    fchown(fd, old.st_uid, old.st_gid) != 0)
		return false;
	return fchmod(fd, old.st_mode & 07777) == 0;
}

// Where the new list is written: a temporary file to be renamed, when the
// rename keeps what the list is; otherwise memory, to be copied in place.
int prepare_next(list_output &output)
{
	struct stat old;
	if (fstat(output.list, &old) != 0)
		return -1;
	if (old.st_nlink == 1) {
		// Private until it has the old list's owner, group and mode.
		int fd = make_temp_file(output.temp, output.dir, output.name, 0600);
		if (fd >= 0 && take_identity(fd, old))
			return fd;
		close_fd(fd);
		remove_pending(output.temp);
	}
	// In place needs the old bytes, to put them back on failure.
	if ((fcntl(output.list, F_GETFL) & O_ACCMODE) != O_RDWR)
		return -1;
	return memfd_create("texture list", MFD_CLOEXEC);
}

bool pread_all(int fd, std::vector<unsigned char> &bytes)
{
	bytes.clear();
	unsigned char block[64 * 1024];
	for (;;) {
		ssize_t n = pread(fd, block, sizeof block, (off_t)bytes.size());
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			return n == 0;
		bytes.insert(bytes.end(), block, block + n);
	}
}

bool pwrite_all(int fd, const std::vector<unsigned char> &bytes)
{
	size_t done = 0;
	while (done < bytes.size()) {
		ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, (off_t)done);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			return false;
		done += (size_t)n;
	}
	return true;
}

// A file system that cannot sync (EINVAL) has nothing more to do.
bool synced(int fd)
{
	return fsync(fd) == 0 || errno == EINVAL;
}

bool overwrite(int fd, const std::vector<unsigned char> &bytes)
{
	return pwrite_all(fd, bytes) && ftruncate(fd, (off_t)bytes.size()) == 0 && synced(fd);
}

bool commit_in_place(list_output &output)
{
	std::vector<unsigned char> old, next;
	try {
		if (!pread_all(output.list, old) || !pread_all(output.next, next))
			return false;
	} catch (const std::bad_alloc &) {
		return false;
	}
	if (overwrite(output.list, next))
		return true;
	overwrite(output.list, old);
	return false;
}

// The temporary file must still be the one this run made and wrote: a
// name swapped for something else is never moved over the list.
bool commit_rename(list_output &output)
{
	struct stat written, named;
	if (!synced(output.next) || fstat(output.next, &written) != 0 ||
	    fstatat(output.dir, output.temp.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
	    !same_file(written, named))
		return false;
	return rename_pending(output.temp, output.name);
}

} // namespace

bool open_list_output(list_output &output, binary_file &file, const char *path)
{
	output = list_output();
	// Past a file size limit the write then fails, and is reported like a
	// full disk, instead of the signal ending the run mid-list.
	catch_ending_signals(size_limit_signal::fails_the_write);
	if (lock_list(output, path)) {
		output.next = prepare_next(output);
		int handed = output.next < 0 ? -1 : fcntl(output.next, F_DUPFD_CLOEXEC, 0);
		if (handed >= 0 && file.attach_out(handed))
			return true;
		close_fd(handed);
	}
	discard_list_output(output);
	return false;
}

bool commit_list_output(list_output &output)
{
	if (output.list < 0 || output.next < 0)
		return false;
	signals_held held;
	bool done = output.temp.name.empty() ? commit_in_place(output) : commit_rename(output);
	if (done) {
		output.created = false;
		keep_pending(output.made);
	}
	return done;
}

void discard_list_output(list_output &output)
{
	signals_held held;
	close_fd(output.next);
	remove_pending(output.temp);
	// A list made but never locked was never marked pending.
	if (output.made.name.empty() && output.created)
		unlinkat(output.dir, output.name.c_str(), 0);
	remove_pending(output.made);
	output.created = false;
	close_fd(output.list);
	close_fd(output.dir);
}
