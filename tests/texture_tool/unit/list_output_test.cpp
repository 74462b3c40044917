// The texture list put in place: locked, replaced whole or not at all,
// through links and folders of any depth.
#include <climits>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "binary_file.h"
#include "list_output.h"
#include "unit_files.h"

namespace {

using bytes = std::vector<unsigned char>;

// The list goes to a temporary file beside the output and replaces it
// only when committed.
TEST(list_output, old_list_stays_until_the_new_one_is_whole)
{
	scratch_dir dir;
	std::string path = dir.write("texture.lst", bytes{1, 2, 3});
	chmod(path.c_str(), 0640);
	{
		binary_file f;
		list_output out;
		ASSERT_TRUE(open_list_output(out, f, path.c_str()));
		EXPECT_EQ(f.write("new", 3), 3);
		f.close_out();
		EXPECT_EQ(read_bytes(path), (bytes{1, 2, 3}));
		EXPECT_EQ(dir.names().size(), 2u);
		discard_list_output(out);
		EXPECT_EQ(dir.names(), std::vector<std::string>{"texture.lst"});
		EXPECT_EQ(read_bytes(path), (bytes{1, 2, 3}));
	}
	binary_file f;
	list_output out;
	ASSERT_TRUE(open_list_output(out, f, path.c_str()));
	EXPECT_EQ(f.write("new", 3), 3);
	f.close_out();
	ASSERT_TRUE(commit_list_output(out));
	EXPECT_EQ(read_bytes(path), (bytes{'n', 'e', 'w'}));
	EXPECT_EQ(dir.names(), std::vector<std::string>{"texture.lst"});
	struct stat st;
	ASSERT_EQ(stat(path.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0640u);	// the old list's permissions
}

TEST(list_output, outputs_that_cannot_be_written_are_refused)
{
	scratch_dir dir;
	mkdir(dir.file("folder").c_str(), 0755);
	const std::string refused[] = {
		"", dir.file("folder"), dir.file("missing/texture.lst"), dir.path + "/",
	};
	for (const std::string &path : refused) {
		SCOPED_TRACE(path);
		binary_file f;
		list_output out;
		EXPECT_FALSE(open_list_output(out, f, path.c_str()));
		EXPECT_EQ(f.out, -1);
		EXPECT_TRUE(out.temp.name.empty());
	}
	EXPECT_EQ(dir.names(), std::vector<std::string>{"folder"});
}

TEST(list_output, a_link_keeps_pointing_at_the_new_list)
{
	scratch_dir dir;
	std::string target = dir.write("real.lst", bytes{1});
	std::string link = dir.file("texture.lst");
	ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
	binary_file f;
	list_output out;
	ASSERT_TRUE(open_list_output(out, f, link.c_str()));
	f.write("x", 1);
	f.close_out();
	ASSERT_TRUE(commit_list_output(out));
	struct stat st;
	ASSERT_EQ(lstat(link.c_str(), &st), 0);
	EXPECT_TRUE(S_ISLNK(st.st_mode));
	EXPECT_EQ(read_bytes(target), bytes{'x'});
}

// The new list is written through the descriptor that made the temporary
// file. Someone who may replace files in the folder and swaps that file
// for a link gets nothing written through the link, nor the link moved
// over the list.
TEST(list_output, a_temporary_file_swapped_for_a_link_is_never_used)
{
	scratch_dir dir;
	std::string path = dir.write("texture.lst", bytes{1, 2, 3});
	std::string victim = dir.write("victim", bytes{9});
	binary_file f;
	list_output out;
	ASSERT_TRUE(open_list_output(out, f, path.c_str()));
	ASSERT_FALSE(out.temp.name.empty());
	std::string temp = dir.file(out.temp.name);
	struct stat written, made;
	ASSERT_EQ(fstat(f.out, &written), 0);
	ASSERT_EQ(lstat(temp.c_str(), &made), 0);
	EXPECT_EQ(written.st_ino, made.st_ino);

	ASSERT_EQ(unlink(temp.c_str()), 0);
	ASSERT_EQ(symlink(victim.c_str(), temp.c_str()), 0);
	EXPECT_EQ(f.write("new", 3), 3);
	f.close_out();
	EXPECT_FALSE(commit_list_output(out));
	discard_list_output(out);
	EXPECT_EQ(read_bytes(victim), bytes{9});
	EXPECT_EQ(read_bytes(path), (bytes{1, 2, 3}));
	EXPECT_EQ(dir.names(), (std::vector<std::string>{"texture.lst", "victim"}));
}

// The list stays locked from its opening until it is let go, so a second
// run waits for the first.
TEST(list_output, the_list_is_locked_until_let_go)
{
	scratch_dir dir;
	std::string path = dir.write("texture.lst", bytes{1});
	binary_file f;
	list_output out;
	ASSERT_TRUE(open_list_output(out, f, path.c_str()));
	int other = open(path.c_str(), O_RDONLY | O_CLOEXEC);
	ASSERT_GE(other, 0);
	EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
	discard_list_output(out);
	EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
	close(other);
}

// A chain of folders whose path is longer than PATH_MAX, made and removed
// one folder at a time, as no whole path to it can be used.
struct deep_folder {
	std::vector<int> fds;	// the outer folder first
	std::string name = std::string(200, 'd');
	explicit deep_folder(const std::string &top)
	{
		fds.push_back(open(top.c_str(), O_DIRECTORY | O_CLOEXEC));
		while (fds.size() * (name.size() + 1) <= PATH_MAX + 200) {
			mkdirat(fds.back(), name.c_str(), 0755);
			fds.push_back(openat(fds.back(), name.c_str(), O_DIRECTORY | O_CLOEXEC));
		}
	}
	int inner() const { return fds.back(); }
	~deep_folder()
	{
		for (size_t i = fds.size() - 1; i > 0; i--) {
			for (const char *file : {"texture.lst", "real.lst", "made.lst", "dangling.lst"})
				unlinkat(fds[i], file, 0);
			close(fds[i]);
			unlinkat(fds[i - 1], name.c_str(), AT_REMOVEDIR);
		}
		close(fds[0]);
	}
};

std::string read_at(int dir, const char *name)
{
	std::string bytes;
	int fd = openat(dir, name, O_RDONLY | O_CLOEXEC);
	char c;
	while (fd >= 0 && read(fd, &c, 1) == 1)
		bytes += c;
	if (fd >= 0)
		close(fd);
	return bytes;
}

// Links are followed without ever naming a whole path, so in a folder
// deeper than PATH_MAX they lead to their lists as anywhere else; a
// dangling one makes its target.
TEST(list_output, links_are_followed_in_a_folder_deeper_than_path_max)
{
	scratch_dir dir;
	deep_folder deep(dir.path);
	ASSERT_GT(deep.fds.size(), 2u);
	ASSERT_GE(deep.inner(), 0);
	int fd = openat(deep.inner(), "real.lst", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
	ASSERT_GE(fd, 0);
	ASSERT_EQ(write(fd, "old", 3), 3);
	close(fd);
	ASSERT_EQ(symlinkat("real.lst", deep.inner(), "texture.lst"), 0);
	ASSERT_EQ(symlinkat("made.lst", deep.inner(), "dangling.lst"), 0);

	int back = open(".", O_DIRECTORY | O_CLOEXEC);
	ASSERT_EQ(fchdir(deep.inner()), 0);
	for (const char *link : {"texture.lst", "dangling.lst"}) {
		SCOPED_TRACE(link);
		binary_file f;
		list_output out;
		EXPECT_TRUE(open_list_output(out, f, link));
		EXPECT_EQ(f.write("new", 3), 3);
		f.close_out();
		EXPECT_TRUE(commit_list_output(out));
		discard_list_output(out);
		struct stat st;
		EXPECT_EQ(fstatat(deep.inner(), link, &st, AT_SYMLINK_NOFOLLOW), 0);
		EXPECT_TRUE(S_ISLNK(st.st_mode));
	}
	EXPECT_EQ(fchdir(back), 0);
	close(back);
	EXPECT_EQ(read_at(deep.inner(), "real.lst"), "new");
	EXPECT_EQ(read_at(deep.inner(), "made.lst"), "new");
}

} // namespace
