// The list a run replaces stays the same file to everyone who uses it: its
// owner, group and mode, the links that lead to it, its hard links, and
// the textures another run added meanwhile.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "e2e_support.h"

namespace {

const std::string old_list = texture_list_bytes(1, {{0, "old.rgb"}});
const std::string old_and_new = texture_list_bytes(2, {{0, "old.rgb"}, {1, "new.rgb"}});
const std::string setpriv = "/usr/bin/setpriv";

struct account {
	uid_t uid;
	gid_t gid;
	gid_t group;	// the one supplementary group
};

// Two ordinary users who share the group 1600.
const account owner = {1500, 1500, 1600};
const account member = {1501, 1501, 1600};

// Runs Sarnic as who through setpriv, or as the test itself when who is
// null; only root may run it as someone else.
run_result run_sarnic_as(const account *who, const std::string &dir,
                         const std::vector<std::string> &args)
{
	if (!who)
		return run_sarnic(dir, args);
	std::vector<std::string> argv = {
	    "--reuid=" + std::to_string(who->uid), "--regid=" + std::to_string(who->gid),
	    "--groups=" + std::to_string(who->group), SARNIC_PATH};
	argv.insert(argv.end(), args.begin(), args.end());
	run_options opts;
	opts.dir = dir;
	return run_program(setpriv, argv, opts);
}

bool can_run_as_others()
{
	return geteuid() == 0 && access(setpriv.c_str(), X_OK) == 0;
}

struct stat stat_of(const std::string &path)
{
	struct stat st = {};
	EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
	return st;
}

bool is_link(const std::string &path)
{
	struct stat st;
	return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

void expect_done(const run_result &r)
{
	EXPECT_EQ(r.out, banner + done);
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(r.status, 0);
}

// Root, a member of the list's group and its owner extend one list in
// turn; each run leaves it the owner's, in his group, with its mode.
TEST(replaced_list, keeps_owner_group_and_mode_whoever_runs)
{
	if (!can_run_as_others())
		GTEST_SKIP() << "running as other users needs root and setpriv";
	scratch_dir dir;
	const std::string list = dir / "texture.lst";
	ASSERT_EQ(chown(dir.path.c_str(), owner.uid, owner.group), 0);
	ASSERT_EQ(chmod(dir.path.c_str(), 0775), 0);
	write_file(list, old_list);
	ASSERT_EQ(chown(list.c_str(), owner.uid, owner.group), 0);
	ASSERT_EQ(chmod(list.c_str(), 0664), 0);

	const struct {
		const char *what;
		const account *who;
		const char *texture;
	} runs[] = {
	    {"root", nullptr, "a.rgb"},
	    {"a member of the list's group", &member, "b.rgb"},
	    {"the owner", &owner, "c.rgb"},
	};
	std::vector<texture_row> rows = {{0, "old.rgb"}};
	for (const auto &run : runs) {
		SCOPED_TRACE(run.what);
		write_flt(dir / "in.flt", level_file({run.texture}));
		expect_done(run_sarnic_as(run.who, dir.path, {"in.flt", "-s", "-i"}));
		rows.push_back({(int32_t)rows.size(), run.texture});
		EXPECT_EQ(read_file(list), texture_list_bytes((int32_t)rows.size(), rows));
		struct stat st = stat_of(list);
		EXPECT_EQ(st.st_uid, owner.uid);
		EXPECT_EQ(st.st_gid, owner.group);
		EXPECT_EQ(st.st_mode & 07777, 0664u);
		EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"in.flt", "texture.lst"}));
	}
}

// The user may write the list but not the folder: no temporary file can
// be made there, so the list is written in place. A list that is not there
// yet cannot be made either.
TEST(replaced_list, read_only_folder_has_the_list_written_in_place)
{
	const account *who = can_run_as_others() ? &owner : nullptr;
	if (!who && geteuid() == 0)
		GTEST_SKIP() << "root writes any folder, and setpriv is missing";
	scratch_dir dir;
	const std::string list = dir / "texture.lst";
	write_file(list, old_list);
	write_flt(dir / "in.flt", level_file({"new.rgb"}));
	if (who) {
		ASSERT_EQ(chown(dir.path.c_str(), who->uid, who->gid), 0);
		ASSERT_EQ(chown(list.c_str(), who->uid, who->gid), 0);
	}
	const ino_t inode = stat_of(list).st_ino;
	ASSERT_EQ(chmod(dir.path.c_str(), 0555), 0);

	expect_done(run_sarnic_as(who, dir.path, {"in.flt", "-s", "-i"}));
	EXPECT_EQ(read_file(list), old_and_new);
	EXPECT_EQ(stat_of(list).st_ino, inode);

	run_result missing = run_sarnic_as(who, dir.path, {"in.flt", "-s", "-onew.lst"});
	EXPECT_EQ(missing.out, banner + cannot_open_output("new.lst"));
	EXPECT_EQ(missing.status, 1);
	EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"in.flt", "texture.lst"}));
	chmod(dir.path.c_str(), 0755);
}

void make_link(const std::string &text, const std::string &path)
{
	ASSERT_EQ(symlink(text.c_str(), path.c_str()), 0) << path;
}

void make_dir(const std::string &path)
{
	ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path;
}

// Links to the list stay links and the list they lead to gets the new
// one; the other names of a hard-linked list see it too.
TEST(replaced_list, links_lead_to_the_list_that_is_replaced)
{
	const struct {
		const char *what;
		std::function<void(const scratch_dir &)> setup;
		std::vector<std::string> links;	// stay symbolic links
		std::vector<std::string> lists;	// all hold the new list, one file
		std::string expected;
	} cases[] = {
	    {"link beside the list",
	     [](const scratch_dir &d) {
		     write_file(d / "real.lst", old_list);
		     make_link("real.lst", d / "texture.lst");
	     },
	     {"texture.lst"}, {"real.lst"}, old_and_new},
	    {"links through folders, each relative to its own",
	     [](const scratch_dir &d) {
		     make_dir(d / "sub");
		     make_dir(d / "lists");
		     write_file(d / "lists/real.lst", old_list);
		     make_link("sub/hop", d / "texture.lst");
		     make_link("../lists/real.lst", d / "sub/hop");
	     },
	     {"texture.lst", "sub/hop"}, {"lists/real.lst"}, old_and_new},
	    {"dangling link makes its target",
	     [](const scratch_dir &d) { make_link("made.lst", d / "texture.lst"); },
	     {"texture.lst"}, {"made.lst"}, texture_list_bytes(1, {{0, "new.rgb"}})},
	    {"two hard links",
	     [](const scratch_dir &d) {
		     write_file(d / "texture.lst", old_list);
		     ASSERT_EQ(link((d / "texture.lst").c_str(), (d / "other.lst").c_str()), 0);
	     },
	     {}, {"texture.lst", "other.lst"}, old_and_new},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		scratch_dir dir;
		c.setup(dir);
		write_flt(dir / "in.flt", level_file({"new.rgb"}));
		expect_done(run_sarnic(dir.path, {"in.flt", "-s", "-i"}));
		for (const std::string &name : c.links)
			EXPECT_TRUE(is_link(dir / name)) << name;
		for (const std::string &name : c.lists) {
			EXPECT_FALSE(is_link(dir / name)) << name;
			EXPECT_EQ(read_file(dir / name), c.expected) << name;
			EXPECT_EQ(stat_of(dir / name).st_ino, stat_of(dir / c.lists[0]).st_ino);
		}
		for (const std::string &name : list_dir(dir.path))
			EXPECT_NE(name[0], '.') << "stray temporary file " << name;
	}
}

// A link into a folder that is not there cannot be opened, so neither can
// the list be made.
TEST(replaced_list, link_into_a_missing_folder_is_refused)
{
	scratch_dir dir;
	make_link("gone/real.lst", dir / "texture.lst");
	write_flt(dir / "in.flt", level_file({"new.rgb"}));
	run_result r = run_sarnic(dir.path, {"in.flt", "-s"});
	EXPECT_EQ(r.out, banner + cannot_open_output("texture.lst"));
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"in.flt", "texture.lst"}));
}

// Two insert runs started together: the lock makes them take turns, so
// the list ends with the textures of both, in the order the runs went.
TEST(replaced_list, concurrent_inserts_keep_every_texture)
{
	const int count = 2000;
	scratch_dir dir;
	write_file(dir / "texture.lst", old_list);
	std::vector<std::string> names[2];
	for (int run = 0; run < 2; run++) {
		for (int i = 0; i < count; i++)
			names[run].push_back("r" + std::to_string(run) + "_" + std::to_string(i) + ".rgb");
		write_flt(dir / ("in" + std::to_string(run) + ".flt"), level_file(names[run]));
	}
	run_result results[2];
	std::thread second([&] { results[1] = run_sarnic(dir.path, {"in1.flt", "-s", "-i"}); });
	results[0] = run_sarnic(dir.path, {"in0.flt", "-s", "-i"});
	second.join();
	expect_done(results[0]);
	expect_done(results[1]);

	auto in_order = [&](int first) {
		std::vector<texture_row> rows = {{0, "old.rgb"}};
		for (int run : {first, 1 - first})
			for (const std::string &name : names[run])
				rows.push_back({(int32_t)rows.size(), name});
		return texture_list_bytes((int32_t)rows.size(), rows);
	};
	const std::string list = read_file(dir / "texture.lst");
	EXPECT_TRUE(list == in_order(0) || list == in_order(1))
	    << "list of " << list.size() << " bytes, expected " << in_order(0).size();
	EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"in0.flt", "in1.flt", "texture.lst"}));
}

// The process waiting for a lock on the file with inode ino, as the
// kernel lists it ("1: -> FLOCK ADVISORY WRITE PID MAJ:MIN:INODE 0 EOF");
// 0 while none waits.
pid_t waiting_for_lock(ino_t ino)
{
	std::ifstream locks("/proc/locks");
	const std::string file = ":" + std::to_string(ino);
	for (std::string line; std::getline(locks, line);) {
		std::istringstream words(line);
		std::string number, arrow, kind, advice, access, where;
		long pid = 0;
		words >> number >> arrow >> kind >> advice >> access >> pid >> where;
		if (arrow == "->" && where.size() > file.size() &&
		    where.compare(where.size() - file.size(), file.size(), file) == 0)
			return (pid_t)pid;
	}
	return 0;
}

// Started under nohup, a run that waits for the list keeps ignoring the
// hang-up it was told to ignore, and finishes once the list is let go.
TEST(replaced_list, a_run_under_nohup_outlives_a_hang_up_while_waiting)
{
	const std::string nohup = "/usr/bin/nohup";
	if (access(nohup.c_str(), X_OK) != 0)
		GTEST_SKIP() << "nohup is missing";
	scratch_dir dir;
	write_file(dir / "texture.lst", old_list);
	write_flt(dir / "in.flt", level_file({"new.rgb"}));
	int held = open((dir / "texture.lst").c_str(), O_RDONLY | O_CLOEXEC);
	ASSERT_GE(held, 0);
	ASSERT_EQ(flock(held, LOCK_EX), 0);
	struct stat list;
	ASSERT_EQ(fstat(held, &list), 0);

	run_result r;
	run_options opts;
	opts.dir = dir.path;
	std::thread run([&] { r = run_program(nohup, {SARNIC_PATH, "in.flt", "-s", "-i"}, opts); });
	pid_t waiting = 0;
	for (int tries = 0; tries < 3000 && waiting == 0; tries++) {
		usleep(10000);
		waiting = waiting_for_lock(list.st_ino);
	}
	EXPECT_NE(waiting, 0) << "Sarnic never waited for the list";
	if (waiting != 0)
		kill(waiting, SIGHUP);	// pending before the lock goes
	flock(held, LOCK_UN);
	close(held);
	run.join();

	EXPECT_EQ(r.signal, 0);
	expect_done(r);
	EXPECT_EQ(read_file(dir / "texture.lst"), old_and_new);
	EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"in.flt", "texture.lst"}));
}

} // namespace
