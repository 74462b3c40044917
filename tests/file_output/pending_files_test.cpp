// Pending files: put in place or removed, and removed by a signal that
// ends the run, but never by one the run was started ignoring.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pending_files.h"
#include "scratch_dir.h"

namespace {

using names = std::vector<std::string>;

// make_temp_file creates a hidden name beginning ".out." next to the target, rename_pending moves
// it over the target, and remove_pending deletes it; the folder descriptor from open_parent_folder
// is the base for all three calls.
TEST(pending_files, a_temporary_file_is_renamed_into_place_or_removed)
{
	scratch_dir dir;
	dir.write("out", "old");
	std::string name;
	// The returned descriptor is the folder holding the path, and name is set to its last part;
	// every later call in this test resolves names against this descriptor.
	int folder = open_parent_folder(dir / "out", name);
	ASSERT_GE(folder, 0);
	EXPECT_EQ(name, "out");

	// With the umask at 022, the 0666 asked for becomes the 0644 checked below; the old mask is
	// put back at once so the rest of the process keeps it.
	mode_t mask = umask(022);
	pending_file temp;
	int fd = make_temp_file(temp, folder, "out", 0666);
	umask(mask);
	ASSERT_GE(fd, 0);
	// The name is ".out." followed by as many characters as "XXXXXX", so only its prefix and
	// length can be checked.
	EXPECT_EQ(temp.name.size(), std::string(".out.XXXXXX").size());
	EXPECT_EQ(temp.name.rfind(".out.", 0), 0u);
	struct stat st;
	ASSERT_EQ(fstat(fd, &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0644u);
	ASSERT_EQ(write(fd, "new", 3), 3);
	close(fd);
	// Before the rename, both the pending file and the old target are in the folder.
	EXPECT_EQ(dir.names(), (names{temp.name, "out"}));
	ASSERT_TRUE(rename_pending(temp, "out"));
	// A successful rename empties the name, so nothing is left pending and the same pending_file
	// can be used again.
	EXPECT_TRUE(temp.name.empty());
	EXPECT_EQ(dir.names(), names{"out"});
	EXPECT_EQ(read_file(dir / "out"), "new");

	fd = make_temp_file(temp, folder, "out", 0600);
	ASSERT_GE(fd, 0);
	close(fd);
	// Removing an unrenamed pending file leaves the target and its contents untouched.
	remove_pending(temp);
	EXPECT_EQ(dir.names(), names{"out"});
	EXPECT_EQ(read_file(dir / "out"), "new");

	// Into a name that cannot be replaced, the file stays pending.
	ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
	// The file makes the folder non-empty, so the rename over it fails.
	dir.write("folder/x", "");
	fd = make_temp_file(temp, folder, "folder", 0600);
	ASSERT_GE(fd, 0);
	close(fd);
	// On failure the name stays set, so remove_pending can still delete the file; only "folder"
	// and "out" remain afterwards.
	EXPECT_FALSE(rename_pending(temp, "folder"));
	EXPECT_FALSE(temp.name.empty());
	remove_pending(temp);
	EXPECT_EQ(dir.names(), (names{"folder", "out"}));
	// Closed last because every make_temp_file call above used it.
	close(folder);
}

TEST(pending_files, open_parent_folder_splits_off_the_last_name)
{
	// Each case gives a path, the folder it should open, and the last name it should report; "d/"
	// yields folder "d" and an empty name.
	const struct {
		const char *path, *folder, *name;
	} cases[] = {
		{"a", ".", "a"}, {"/a", "/", "a"}, {"d/e/f", "d/e", "f"}, {"d/", "d", ""},
	};
	scratch_dir dir;
	ASSERT_EQ(mkdir((dir / "d").c_str(), 0755), 0);
	ASSERT_EQ(mkdir((dir / "d/e").c_str(), 0755), 0);
	// The current folder is kept so that fchdir can return to it; the relative cases resolve
	// against the scratch folder.
	int back = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	ASSERT_EQ(chdir(dir.path.c_str()), 0);
	for (const auto &c : cases) {
		SCOPED_TRACE(c.path);
		std::string name;
		int folder = open_parent_folder(c.path, name);
		ASSERT_GE(folder, 0);
		EXPECT_EQ(name, c.name);
		struct stat got, want;
		EXPECT_EQ(fstat(folder, &got), 0);
		EXPECT_EQ(stat(c.folder, &want), 0);
		// Equal inode numbers show that the descriptor is the folder that stat finds for the
		// expected path.
		EXPECT_EQ(got.st_ino, want.st_ino);
		close(folder);
	}
	std::string name;
	// A missing folder gives -1, not a descriptor.
	EXPECT_EQ(open_parent_folder("missing/a", name), -1);
	EXPECT_EQ(fchdir(back), 0);
	close(back);
}

// A child process makes a temporary file and marks an existing one
// pending, then gets the signal: the run ends, both files gone first, or
// it goes on with both still there.
TEST(pending_files, ending_signals_remove_pending_files_unless_ignored_at_start)
{
	const struct {
		const char *what;
		int sig;
		bool ignored_at_start;
		// For SIGXFSZ this choice decides the outcome: ends_the_run ends the run and removes the
		// files, while fails_the_write lets the child go on.
		size_limit_signal size_limit;
		bool ends;
	} cases[] = {
		{"SIGTERM", SIGTERM, false, size_limit_signal::ends_the_run, true},
		{"SIGINT", SIGINT, false, size_limit_signal::fails_the_write, true},
		{"SIGHUP ignored at start", SIGHUP, true, size_limit_signal::ends_the_run, false},
		{"SIGINT ignored at start", SIGINT, true, size_limit_signal::ends_the_run, false},
		{"SIGXFSZ ending the run", SIGXFSZ, false, size_limit_signal::ends_the_run, true},
		{"SIGXFSZ failing the write", SIGXFSZ, false, size_limit_signal::fails_the_write, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		scratch_dir dir;
		dir.write("made.lst", "");
		dir.write("other", "");
		pid_t pid = fork();
		ASSERT_GE(pid, 0);
		if (pid == 0) {
			// The disposition is set before catch_ending_signals runs, so an ignored signal is
			// what it finds at start and leaves ignored.
			signal(c.sig, c.ignored_at_start ? SIG_IGN : SIG_DFL);
			catch_ending_signals(c.size_limit);
			std::string name;
			int folder = open_parent_folder(dir / "made.lst", name);
			pending_file made, temp;
			// Exit status 2 marks a failed setup; it fails both branches below, since neither
			// expects it.
			if (folder < 0 || !mark_pending(made, folder, name) ||
			    make_temp_file(temp, folder, name, 0600) < 0)
				_exit(2);
			raise(c.sig);
			// Reached only when the raised signal did not end the child.
			_exit(0);
		}
		int status;
		ASSERT_EQ(waitpid(pid, &status, 0), pid);
		if (c.ends) {
			EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << status;
			// Only "other" remains: the existing file that was marked pending is removed as well
			// as the temporary one.
			EXPECT_EQ(dir.names(), names{"other"});
		} else {
			EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
			// Three names remain: made.lst, other and the temporary file.
			EXPECT_EQ(dir.names().size(), 3u);
		}
	}
}

} // namespace
