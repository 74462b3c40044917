// lstdump run as a program: its listing, checks, texture paths, messages
// and exit statuses.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "run_program.h"
#include "scratch_dir.h"
#include "texture_list_bytes.h"

namespace {

// LSTDUMP_PATH is defined at build time.
const std::string tool = LSTDUMP_PATH;

// Runs the tool in dir with "lstdump" as argv[0]; base is copied so callers can set other options,
// such as where standard output goes.
run_result lstdump(const std::string &dir, const std::vector<std::string> &args,
                   const run_options &base = {})
{
	run_options opts = base;
	opts.dir = dir;
	std::vector<std::string> argv = {"lstdump"};
	argv.insert(argv.end(), args.begin(), args.end());
	return run_program_argv(tool, argv, opts);
}

// Four bytes, lowest first: word(1) is 01 00 00 00, and word(-1) is four 0xff bytes.
std::string word(int32_t v)
{
	unsigned char b[4] = {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16),
	                      (unsigned char)(v >> 24)};
	return std::string((const char *)b, 4);
}

// First word 2, then two entries of 36 bytes at bytes 4 and 40, then an end mark at byte 76: 80
// bytes in all.
const std::string two = texture_list_bytes(2, {{0, "wall.rgb"}, {1, "floor.rgb"}});

struct listing_case {
	const char *what;
	std::string bytes;
	std::string out;
	// Empty when nothing should reach standard error.
	std::string err;	// after "lstdump: t.lst: "
	int status;
};

// Names of any bytes stay one field of one line; a list that ends early is
// printed as far as it goes, with one message.
TEST(listing, entries_in_file_order_one_line_each)
{
	// Cut at byte 60, the list stops inside the second entry (bytes 40 to 75), so only the first
	// entry is printed; cut at 76, both entries are whole and only the end mark is missing.
	const listing_case cases[] = {
		{"plain", two, "next\t2\n0\twall.rgb\n1\tfloor.rgb\n", "", 0},
		{"empty list", texture_list_bytes(0, {}), "next\t0\n", "", 0},
		{"file order, odd identifiers",
		 texture_list_bytes(-5, {{7, "b"}, {-2, "a"}, {7, ""}}),
		 "next\t-5\n7\tb\n-2\ta\n7\t\n", "", 0},
		{"escaped names",
		 texture_list_bytes(3, {{0, "tab\there"}, {1, "line\nfeed\\x"}, {2, "\x1b]0;t\x07\xff\xc3\xa9"}}),
		 "next\t3\n0\ttab\\there\n1\tline\\nfeed\\\\x\n2\t\\033]0;t\\a\\377\xc3\xa9\n", "", 0},
		{"a field without a zero", texture_list_bytes(1, {{0, std::string(40, 'n')}}, 32),
		 "next\t1\n0\t" + std::string(32, 'n') + "\n", "", 0},
		{"bytes after the end mark, not checked", two + "junk", "next\t2\n0\twall.rgb\n1\tfloor.rgb\n", "", 0},
		{"cut inside an entry", two.substr(0, 60), "next\t2\n0\twall.rgb\n",
		 "no end mark: the file ends at byte 60\n", 1},
		{"cut before the end mark", two.substr(0, two.size() - 4),
		 "next\t2\n0\twall.rgb\n1\tfloor.rgb\n", "no end mark: the file ends at byte 76\n", 1},
		{"no first word", "\x01\x02", "", "no first word: the file ends at byte 2\n", 1},
		{"empty file", "", "", "no first word: the file ends at byte 0\n", 1},
	};
	for (const listing_case &c : cases) {
		SCOPED_TRACE(c.what);
		scratch_dir dir;
		dir.write("t.lst", c.bytes);
		run_result r = lstdump(dir.path, {"t.lst"});
		EXPECT_EQ(r.out, c.out);
		// The prefix is added only when an error is expected, so an empty err means stderr must be
		// empty.
		EXPECT_EQ(r.err, c.err.empty() ? "" : "lstdump: t.lst: " + c.err);
		EXPECT_EQ(r.status, c.status);
	}
}

TEST(listing, several_lists_each_headed_and_failures_said_in_turn)
{
	scratch_dir dir;
	dir.write("a.lst", texture_list_bytes(1, {{0, "a.rgb"}}));
	dir.write("b\nc.lst", two);
	mkdir((dir / "folder").c_str(), 0755);
	// The lists are taken in order: a missing file and a folder each give a message on stderr and
	// the run goes on, with status 1 at the end.
	run_result r = lstdump(dir.path, {"a.lst", "missing.lst", "folder", "b\nc.lst"});
	// Each list printed gets a header line, with its name escaped like an entry name, and a blank
	// line separates the listings.
	EXPECT_EQ(r.out, "==> a.lst <==\nnext\t1\n0\ta.rgb\n\n"
	                 "==> b\\nc.lst <==\nnext\t2\n0\twall.rgb\n1\tfloor.rgb\n");
	EXPECT_EQ(r.err, "lstdump: missing.lst: No such file or directory\n"
	                 "lstdump: folder: Is a directory\n");
	EXPECT_EQ(r.status, 1);
}

struct check_case {
	const char *what;
	std::string bytes;
	// Problems are listed in the order the tool reports them.
	std::vector<std::string> problems;	// each after "lstdump: t.lst: "
};

TEST(check, each_problem_said_on_its_own_line)
{
	// Thirty-one characters, so with its zero the name fills a 32-byte field.
	const std::string A31 = "building_facade_north_side_vari";
	// Offsets count 36 bytes per entry from byte 4: the -1 in the second entry is at byte 40, and
	// the third entry and the real end mark leave the file ending at 4 + 36*3 + 4 = 116.
	const check_case cases[] = {
		{"a list Sarnic could write",
		 texture_list_bytes(9, {{0, "wall.rgb"}, {1, "Wall.rgb"}, {8, std::string(30, 'x')}, {3, ""}}),
		 {}},
		{"no end mark", two.substr(0, 50), {"no end mark: the file ends at byte 50"}},
		{"no first word", "", {"no first word: the file ends at byte 0"}},
		{"bytes after the end mark", two + "x", {"bytes after the end mark at byte 76: the file ends at byte 81"}},
		// The -1 is taken for the end mark: the rest follows it.
		{"identifier -1", texture_list_bytes(3, {{0, "a"}, {-1, "b"}, {2, "c"}}),
		 {"identifier -1 at byte 40 ends the list early: the file ends at byte 116 with another end mark"}},
		{"negative first word", texture_list_bytes(-1, {}), {"the first word -1 is negative"}},
		{"identifiers not below the first word", texture_list_bytes(2, {{2, "a"}, {5, "b"}, {1, "c"}}),
		 {"identifier 2 is not below the first word 2", "identifier 5 is not below the first word 2"}},
		{"negative identifier", texture_list_bytes(1, {{0, "a"}, {-7, "b"}}),
		 {"identifier -7 is negative"}},
		{"one identifier twice", texture_list_bytes(3, {{1, "a"}, {0, "b"}, {1, "c"}, {1, "d"}}),
		 {"identifier 1 at bytes 4 and 76", "identifier 1 at bytes 4 and 112"}},
		{"one name twice, case kept apart",
		 texture_list_bytes(3, {{0, "wall.rgb"}, {1, "WALL.rgb"}, {2, "wall.rgb"}}),
		 {"identifiers 0 and 2 have one name: \"wall.rgb\""}},
		// Byte 31 differs but is not compared, as Sarnic does not.
		{"names one in their first 31 characters",
		 texture_list_bytes(2, {{0, A31 + "A"}, {1, A31 + "B"}}, 32),
		 {"identifier 0: the name \"" + A31 + "A\" has no zero in byte 31",
		  "identifier 1: the name \"" + A31 + "B\" has no zero in byte 31",
		  "identifiers 0 and 1 have one name: \"" + A31 + "\""}},
		{"a name of 31 characters", texture_list_bytes(1, {{0, A31}}),
		 {"identifier 0: the name \"" + A31 + "\" has 31 characters and may have been cut"}},
		{"a name whose zero is not in byte 31",
		 word(1) + word(0) + std::string("a.rgb\0", 6) + std::string(25, '\0') + "z" + word(-1),
		 {"identifier 0: the name \"a.rgb\" has no zero in byte 31"}},
		{"problems in file order",
		 texture_list_bytes(1, {{0, "a"}, {0, "a"}}) + "zz",
		 {"identifier 0 at bytes 4 and 40", "identifiers 0 and 0 have one name: \"a\"",
		  "bytes after the end mark at byte 76: the file ends at byte 82"}},
	};
	for (const check_case &c : cases) {
		SCOPED_TRACE(c.what);
		scratch_dir dir;
		dir.write("t.lst", c.bytes);
		// With -c nothing goes to standard output, and the status is 1 exactly when there is a
		// problem.
		run_result r = lstdump(dir.path, {"-c", "t.lst"});
		std::string err;
		for (const std::string &p : c.problems)
			err += "lstdump: t.lst: " + p + "\n";
		EXPECT_EQ(r.out, "");
		EXPECT_EQ(r.err, err);
		EXPECT_EQ(r.status, c.problems.empty() ? 0 : 1);
	}
}

// A quadratic search for duplicates would take hours here; the default
// deadline of a minute holds the check to linear time.
TEST(check, a_million_entries_in_linear_time)
{
	// The scratch folder is placed under /dev/shm, a memory-backed filesystem on Linux, for a list
	// of about 36 MB.
	scratch_dir dir("/dev/shm");
	std::vector<texture_row> rows;
	const int32_t n = 1000000;
	rows.reserve(n + 1);
	// Identifiers run from n-1 down to 0, each once, so only the extra row repeats anything.
	for (int32_t i = 0; i < n; i++)
		rows.emplace_back(n - 1 - i, "texture_" + std::to_string(i) + ".rgb");
	// The extra row repeats identifier 17 and the name of row 5.
	rows.emplace_back(17, "texture_5.rgb");
	dir.write("t.lst", texture_list_bytes(n, rows));
	run_result r = lstdump(dir.path, {"-c", "t.lst"});
	EXPECT_FALSE(r.timed_out);
	// Identifier 17 is row n-18, at byte 4 + 36*(n-18); the extra row is row n, at byte 4 + 36*n;
	// row 5 holds identifier n-1-5 = 999994.
	EXPECT_EQ(r.err, "lstdump: t.lst: identifier 17 at bytes " + std::to_string(4 + 36 * (n - 18)) +
	                     " and " + std::to_string(4 + 36 * n) + "\n"
	                     "lstdump: t.lst: identifiers 999994 and 17 have one name: \"texture_5.rgb\"\n");
	EXPECT_EQ(r.status, 1);
}

// A folder of textures in the case a list gives and in others.
struct texture_folder {
	// A tex folder holding files whose names differ from the list's only in case, two "roof" files
	// that match each other in any case, and a folder named like a texture.
	scratch_dir dir;
	texture_folder()
	{
		mkdir((dir / "tex").c_str(), 0755);
		for (const char *name : {"wall.rgb", "FLOOR.RGB", "Roof.rgb", "roof.RGB"})
			dir.write(std::string("tex/") + name, "");
		mkdir((dir / "tex/sub.rgb").c_str(), 0755);
	}
	// Writes the list as t.lst and runs with -p folder.
	run_result paths(const std::string &bytes, const std::string &folder = "tex")
	{
		dir.write("t.lst", bytes);
		return lstdump(dir.path, {"-p", folder, "t.lst"});
	}
};

TEST(paths, each_identifier_in_order_exact_name_first_then_any_case)
{
	texture_folder f;
	// Paths come out in identifier order: 0 is wall.rgb exactly, 1 matches FLOOR.RGB in any case,
	// and 2 ("Wall.rgb") has no exact file, so it takes wall.rgb.
	run_result r = f.paths(texture_list_bytes(3, {{1, "floor.rgb"}, {0, "wall.rgb"}, {2, "Wall.rgb"}}));
	EXPECT_EQ(r.out, "tex/wall.rgb\ntex/FLOOR.RGB\ntex/wall.rgb\n");
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(r.status, 0);
	// A folder given with its slash; an empty list gives no path.
	EXPECT_EQ(f.paths(texture_list_bytes(1, {{0, "wall.rgb"}}), "tex/").out, "tex/wall.rgb\n");
	r = f.paths(texture_list_bytes(0, {}));
	EXPECT_EQ(r.out, "");
	EXPECT_EQ(r.status, 0);
}

// Every identifier without its one file is named, and no path is printed:
// gyrel would give the files after a gap the wrong numbers.
TEST(paths, identifiers_without_their_file_are_named_and_nothing_printed)
{
	// In "gaps" the first word 9 and identifiers 2, 8 and 4 leave 0 to 1, 3 and 5 to 7 without
	// entries; those messages come first, then the file problems in identifier order, 4 before 8.
	const check_case cases[] = {
		{"several files in any case", texture_list_bytes(2, {{0, "wall.rgb"}, {1, "ROOF.rgb"}}),
		 {"identifier 1: several files match tex/ROOF.rgb in any case: Roof.rgb, roof.RGB"}},
		{"no file", texture_list_bytes(2, {{0, "door.rgb"}, {1, "wall.rgb"}, {2, "x/../wall.rgb"}}),
		 {"identifier 0: no file tex/door.rgb, in any case",
		  "identifier 2: the name \"x/../wall.rgb\" holds a '/' or a line feed"}},
		{"a folder and an empty name", texture_list_bytes(2, {{0, "sub.rgb"}, {1, ""}}),
		 {"identifier 0: tex/sub.rgb is not a regular file", "identifier 1: tex/ is not a regular file"}},
		// The files are looked for after a gap too, in identifier order.
		{"gaps", texture_list_bytes(9, {{2, "wall.rgb"}, {8, "none.rgb"}, {4, "sub.rgb"}}),
		 {"identifiers 0 to 1 have no entry", "identifier 3 has no entry",
		  "identifiers 5 to 7 have no entry", "identifier 4: tex/sub.rgb is not a regular file",
		  "identifier 8: no file tex/none.rgb, in any case"}},
		{"one identifier thrice, a negative one",
		 texture_list_bytes(2, {{0, "wall.rgb"}, {-4, "wall.rgb"}, {0, "floor.rgb"}, {0, "x"}}),
		 {"identifier -4 is negative", "identifier 0 has several entries"}},
		// One message, however far apart the identifiers lie.
		{"the largest identifier there is", texture_list_bytes(0, {{2147483646, "wall.rgb"}}),
		 {"identifiers 0 to 2147483645 have no entry"}},
		{"a list cut short", two.substr(0, 70), {"no end mark: the file ends at byte 70"}},
	};
	for (const check_case &c : cases) {
		SCOPED_TRACE(c.what);
		texture_folder f;
		run_result r = f.paths(c.bytes);
		std::string err;
		for (const std::string &p : c.problems)
			err += "lstdump: t.lst: " + p + "\n";
		// No case prints a path, and every case fails.
		EXPECT_EQ(r.out, "");
		EXPECT_EQ(r.err, err);
		EXPECT_EQ(r.status, 1);
	}
}

// -c with -p: the checks' problems and the paths' both, and no path.
TEST(paths, with_check_says_both)
{
	texture_folder f;
	// Identifier 1 is not below the first word 1, and both entries share a name; both files exist,
	// so only check problems are expected.
	f.dir.write("t.lst", texture_list_bytes(1, {{0, "wall.rgb"}, {1, "wall.rgb"}}));
	run_result r = lstdump(f.dir.path, {"-c", "-p", "tex", "t.lst"});
	EXPECT_EQ(r.out, "");
	EXPECT_EQ(r.err, "lstdump: t.lst: identifier 1 is not below the first word 1\n"
	                 "lstdump: t.lst: identifiers 0 and 1 have one name: \"wall.rgb\"\n");
	EXPECT_EQ(r.status, 1);
}

TEST(command_line, usage_help_and_version)
{
	scratch_dir dir;
	dir.write("t.lst", two);
	const std::string usage = "usage: lstdump [-c] [-p folder] list ...\n";
	// In turn: no list; an option with no list; an unknown option; -p with no folder; and -p with
	// two lists.
	const std::vector<std::string> wrong[] = {{}, {"-c"}, {"-x", "t.lst"}, {"-p"},
	                                          {"-p", "tex", "t.lst", "t.lst"}};
	for (const auto &args : wrong) {
		run_result r = lstdump(dir.path, args);
		EXPECT_EQ(r.out, "");
		EXPECT_EQ(r.err, usage);
		EXPECT_EQ(r.status, 1);
	}
	// Options stop at the first list; "--" lets a list begin with '-'.
	dir.write("-c", two);
	run_result r = lstdump(dir.path, {"--", "-c", "t.lst"});
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.out.rfind("==> -c <==\n", 0), 0u);
	// After the first list, "-c" is read as a list name, not as an option.
	r = lstdump(dir.path, {"t.lst", "-c"});
	EXPECT_EQ(r.out.rfind("==> t.lst <==\n", 0), 0u);

	r = lstdump(dir.path, {"--help"});
	EXPECT_EQ(r.out.rfind(usage, 0), 0u);
	EXPECT_EQ(r.status, 0);
	r = lstdump(dir.path, {"--version"});
	// TVK_VERSION is defined at build time.
	EXPECT_EQ(r.out, std::string("lstdump ") + TVK_VERSION + "\n");
	EXPECT_EQ(r.status, 0);
}

TEST(command_line, unwritable_output_fails)
{
	scratch_dir dir;
	dir.write("t.lst", two);
	// Each entry of unwritable_stdouts gives an output that fails with the error c.err.
	for (const unwritable_stdout &c : unwritable_stdouts) {
		SCOPED_TRACE(std::strerror(c.err));
		run_options opts;
		opts.out = c.out;
		run_result r = lstdump(dir.path, {"t.lst", "t.lst"}, opts);
		// The failure must be reported with status 1, not end the run by a signal.
		EXPECT_EQ(r.signal, 0);
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(r.err, std::string("lstdump: standard output: ") + std::strerror(c.err) + "\n");
	}
}

} // namespace
