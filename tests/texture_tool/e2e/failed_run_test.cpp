// Runs that fail: the message, status 1, nothing hangs, and the list that
// was at the output path stays exactly as it was, with no stray file.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "e2e_support.h"

namespace {

const std::string old_list = texture_list_bytes(2, {{0, "old.rgb"}, {1, "older.rgb"}});

struct failure_case {
	const char *what;
	std::function<void(const scratch_dir &)> setup;
	std::vector<std::string> args;
	std::string out; // after the banner
};

void make_dir(const std::string &path)
{
	ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path;
}

void make_fifo(const std::string &path)
{
	ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
}

// tank has the levels a.flt, b.flt and c.flt; b.flt is whatever the case
// makes of it.
void tank_without_b(const scratch_dir &dir)
{
	write_file(dir / "m.lst", "1 tank.flt\n");
	write_flt(dir / "tank.FLT", master_file({"a.flt", "b.flt", "c.flt"}));
	write_flt(dir / "a.flt", level_file({"a.rgb"}));
	write_flt(dir / "c.flt", level_file({"c.rgb"}));
}

const std::string tank_until_b = processing_file("tank.FLT") + processing_lod(0, "a.flt");

std::vector<failure_case> failure_cases()
{
	return {
	    {"missing single file", [](const scratch_dir &) {}, {"missing.flt", "-s"},
	     cannot_open_input("missing.flt")},
	    {"missing model list", [](const scratch_dir &) {}, {"missing.lst"},
	     cannot_open_input("missing.lst")},
	    {"single file is a folder", [](const scratch_dir &d) { make_dir(d / "d.flt"); },
	     {"d.flt", "-s"}, cannot_open_input("d.flt")},
	    {"model list is a folder", [](const scratch_dir &d) { make_dir(d / "d.lst"); },
	     {"d.lst"}, cannot_open_input("d.lst")},
	    {"single file is a pipe", [](const scratch_dir &d) { make_fifo(d / "p.flt"); },
	     {"p.flt", "-s"}, cannot_open_input("p.flt")},
	    {"model list is a pipe", [](const scratch_dir &d) { make_fifo(d / "p.lst"); },
	     {"p.lst"}, cannot_open_input("p.lst")},
	    {"single file is a device",
	     [](const scratch_dir &d) { ASSERT_EQ(symlink("/dev/zero", (d / "z.flt").c_str()), 0); },
	     {"z.flt", "-s"}, cannot_open_input("z.flt")},
	    {"missing master", [](const scratch_dir &d) { write_file(d / "m.lst", "1 ghost.flt\n"); },
	     {"m.lst"}, cannot_open_input("ghost.FLT")},
	    {"master is a folder",
	     [](const scratch_dir &d) {
		     write_file(d / "m.lst", "1 boat\n");
		     make_dir(d / "boat.FLT");
	     },
	     {"m.lst"}, cannot_open_input("boat.FLT")},
	    {"master is a pipe",
	     [](const scratch_dir &d) {
		     write_file(d / "m.lst", "1 boat\n");
		     make_fifo(d / "boat.FLT");
	     },
	     {"m.lst"}, cannot_open_input("boat.FLT")},
	    {"model without levels is missing",
	     [](const scratch_dir &d) {
		     write_file(d / "m.lst", "1 boat\n");
		     write_flt(d / "boat.FLT", master_file({}));
	     },
	     {"m.lst"}, processing_file("boat.FLT") + cannot_open_input("boat")},
	    {"level missing", tank_without_b, {"m.lst"}, tank_until_b + cannot_open_input("b.flt")},
	    {"level is a folder",
	     [](const scratch_dir &d) {
		     tank_without_b(d);
		     make_dir(d / "b.flt");
	     },
	     {"m.lst"}, tank_until_b + cannot_open_input("b.flt")},
	    {"level is a pipe",
	     [](const scratch_dir &d) {
		     tank_without_b(d);
		     make_fifo(d / "b.flt");
	     },
	     {"m.lst"}, tank_until_b + cannot_open_input("b.flt")},
	    {"level without external reference",
	     [](const scratch_dir &d) {
		     write_file(d / "m.lst", "1 tank.flt\n");
		     flt_writer w = master_file({"a.flt"});
		     flt_add_lod(w);
		     write_flt(d / "tank.FLT", w);
		     write_flt(d / "a.flt", level_file({"a.rgb"}));
	     },
	     {"m.lst"}, tank_until_b + cannot_open_input("")},
	};
}

TEST(failed_run, reports_and_leaves_the_old_list_alone)
{
	for (const failure_case &c : failure_cases()) {
		for (bool insert : {false, true}) {
			SCOPED_TRACE(std::string(c.what) + (insert ? " with -i" : ""));
			scratch_dir dir;
			write_file(dir / "texture.lst", old_list);
			c.setup(dir);
			const std::vector<std::string> before = list_dir(dir.path);
			std::vector<std::string> args = c.args;
			if (insert)
				args.push_back("-i");
			run_result r = run_sarnic(dir.path, args);
			EXPECT_FALSE(r.timed_out);
			EXPECT_EQ(r.out, banner + c.out);
			EXPECT_EQ(r.status, 1);
			EXPECT_EQ(read_file(dir / "texture.lst"), old_list);
			EXPECT_EQ(list_dir(dir.path), before);
		}
	}
}

// Without an old list a failed run leaves nothing at all.
TEST(failed_run, leaves_no_list_when_there_was_none)
{
	scratch_dir dir;
	tank_without_b(dir);
	run_result r = run_sarnic(dir.path, {"m.lst", "-onew.lst"});
	EXPECT_EQ(r.out, banner + tank_until_b + cannot_open_input("b.flt"));
	EXPECT_EQ(r.status, 1);
	EXPECT_FALSE(file_exists(dir / "new.lst"));
	EXPECT_EQ(list_dir(dir.path),
	          (std::vector<std::string>{"a.flt", "c.flt", "m.lst", "tank.FLT"}));
}

// Enough textures that the new list outgrows whatever room is left.
flt_writer many_textures()
{
	std::vector<std::string> names;
	for (int i = 0; i < 400; i++)
		names.push_back("tex" + std::to_string(i) + ".rgb");
	return level_file(names);
}

void expect_write_failure(const run_result &r)
{
	EXPECT_FALSE(r.timed_out);
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.out.rfind(banner, 0), 0u) << r.out;
	EXPECT_GT(r.out.size(), banner.size()) << "the failure must be reported";
	EXPECT_EQ(r.out.find(done), std::string::npos) << r.out;
}

// A file size limit makes the list's writes fail as a full disk would,
// without needing a file system of a set size. With the limit's signal at
// its default, as under a shell's "ulimit -f", the program must still leave
// no temporary file behind. A list with a second hard link is written in
// place, and its old bytes are put back.
TEST(failed_run, failed_write_is_reported_and_keeps_the_old_list)
{
	struct {
		bool insert;
		bool ignore_signal;
		bool hard_linked;
	} cases[] = {{false, true, false}, {true, true, false}, {false, false, false},
	             {true, true, true}};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.insert ? "with -i" : "without -i") +
		             (c.ignore_signal ? ", signal ignored" : ", signal at default") +
		             (c.hard_linked ? ", hard-linked list" : ""));
		scratch_dir dir;
		write_file(dir / "texture.lst", old_list);
		if (c.hard_linked) {
			ASSERT_EQ(link((dir / "texture.lst").c_str(), (dir / "other.lst").c_str()), 0);
		}
		write_flt(dir / "in.flt", many_textures());
		std::vector<std::string> args = {"in.flt", "-s"};
		if (c.insert)
			args.push_back("-i");
		run_options opts;
		opts.file_size_limit = 4096;
		opts.ignore_file_size_signal = c.ignore_signal;
		run_result r = run_sarnic(dir.path, args, opts);
		if (c.ignore_signal)
			expect_write_failure(r);
		else
			EXPECT_NE(r.status, 0);
		EXPECT_EQ(read_file(dir / "texture.lst"), old_list);
		std::vector<std::string> names = {"in.flt", "texture.lst"};
		if (c.hard_linked)
			names.insert(names.begin() + 1, "other.lst");
		EXPECT_EQ(list_dir(dir.path), names);
	}
}

// A real full file system: a small tmpfs filled to the last block. Needs
// the right to mount; skipped elsewhere.
struct small_tmpfs {
	std::string path;
	bool mounted = false;
	explicit small_tmpfs(const std::string &where) : path(where)
	{
		if (mkdir(path.c_str(), 0755) != 0)
			return;
		mounted = mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k") == 0;
	}
	~small_tmpfs()
	{
		if (mounted)
			umount2(path.c_str(), MNT_DETACH);
	}
};

void fill_up(const std::string &path)
{
	int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	ASSERT_GE(fd, 0);
	char block[1024] = {};
	while (write(fd, block, sizeof block) > 0) {
	}
	close(fd);
}

TEST(failed_run, full_disk_is_reported_and_keeps_the_old_list)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "mounting a small tmpfs needs root";
	scratch_dir dir;
	small_tmpfs disk(dir / "disk");
	if (!disk.mounted)
		GTEST_SKIP() << "tmpfs cannot be mounted here";
	write_flt(dir / "in.flt", many_textures());
	write_file(disk.path + "/texture.lst", old_list);
	fill_up(disk.path + "/filler");

	run_result r = run_sarnic(disk.path, {"../in.flt", "-s", "-i"});
	expect_write_failure(r);
	EXPECT_EQ(read_file(disk.path + "/texture.lst"), old_list);
	EXPECT_EQ(list_dir(disk.path), (std::vector<std::string>{"filler", "texture.lst"}));
}

} // namespace
