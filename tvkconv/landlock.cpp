#include "landlock.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "texture_paths.h"

namespace {

constexpr uint64_t READ = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;
constexpr uint64_t LOAD = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR |
                          LANDLOCK_ACCESS_FS_EXECUTE;
// Temporary files are made open for reading and writing, cut short when
// rewritten, renamed over out, and removed when the run fails. Renaming
// over a folder must fail as "Is a directory", not as a refusal of the
// fence, so removing a folder is left to the system's own checks.
constexpr uint64_t OUTPUT = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_WRITE_FILE |
                            LANDLOCK_ACCESS_FS_MAKE_REG | LANDLOCK_ACCESS_FS_REMOVE_FILE |
                            LANDLOCK_ACCESS_FS_REMOVE_DIR;
constexpr uint64_t DEVICE = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_WRITE_FILE;

// Rights the kernel knows at each version of Landlock's interface; a right
// it does not know cannot be handled, and what it does not handle stays
// allowed.
constexpr uint64_t ALL_V1 = (LANDLOCK_ACCESS_FS_MAKE_SYM << 1) - 1;
constexpr uint64_t TRUNCATE = 1ULL << 14;   // version 3
constexpr uint64_t IOCTL_DEV = 1ULL << 15;  // version 5

uint64_t handled_rights(long version)
{
	uint64_t rights = ALL_V1;
	if (version >= 2)
		rights |= LANDLOCK_ACCESS_FS_REFER;
	if (version >= 3)
		rights |= TRUNCATE;
	if (version >= 5)
		rights |= IOCTL_DEV;
	return rights;
}

struct fd_closer {
	int fd;
	~fd_closer()
	{
		if (fd >= 0)
			close(fd);
	}
};

// Allows rights beneath path. A path that does not exist here (a /lib64 on
// a machine without one) is left out; it cannot be opened anyway.
bool allow(int ruleset, const std::string &path, uint64_t rights, uint64_t handled)
{
	fd_closer dir{open(path.c_str(), O_PATH | O_CLOEXEC)};
	if (dir.fd < 0)
		return errno == ENOENT || errno == ENOTDIR;
	struct landlock_path_beneath_attr rule = {};
	rule.allowed_access = rights & handled;
	rule.parent_fd = dir.fd;
	return syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) == 0;
}

restriction fail(std::string &error, const char *what)
{
	error = std::string(what) + ": " + std::strerror(errno);
	return restriction::failed;
}

} // namespace

restriction restrict_reader_files(const reader_paths &paths, const std::string &out,
                                  std::string &error)
{
	long version = syscall(SYS_landlock_create_ruleset, nullptr, 0,
	                       LANDLOCK_CREATE_RULESET_VERSION);
	if (version < 0)
		return errno == ENOSYS || errno == EOPNOTSUPP ? restriction::unsupported
		                                              : fail(error, "Landlock");
	struct landlock_ruleset_attr attr = {};
	attr.handled_access_fs = handled_rights(version);
	fd_closer ruleset{(int)syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0)};
	if (ruleset.fd < 0)
		return fail(error, "Landlock");
	uint64_t handled = attr.handled_access_fs;
	std::string out_folder = folder_of(out);
	bool ok = allow(ruleset.fd, out_folder.empty() ? "." : out_folder, OUTPUT | TRUNCATE, handled);
	for (const std::string &folder : paths.folders)
		ok = ok && allow(ruleset.fd, folder, READ, handled);
	ok = ok && allow(ruleset.fd, paths.in, LANDLOCK_ACCESS_FS_READ_FILE, handled);
	for (const char *lib : {"/lib", "/lib64", "/usr/lib", "/usr/lib64", "/usr/local/lib"})
		ok = ok && allow(ruleset.fd, lib, LOAD, handled);
	// The sanitizers read the process's own map when they report.
	ok = ok && allow(ruleset.fd, "/proc/self", READ, handled);
	ok = ok && allow(ruleset.fd, "/dev/null", DEVICE, handled);
	if (!ok)
		return fail(error, "Landlock rule");
	if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
		return fail(error, "no new privileges");
	if (syscall(SYS_landlock_restrict_self, ruleset.fd, 0) != 0)
		return fail(error, "Landlock");
	return restriction::applied;
}
