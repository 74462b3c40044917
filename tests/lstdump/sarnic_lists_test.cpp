// The lists the real Sarnic writes, from the OpenFlight inputs of its own
// tests and from the bundled samples: every one passes lstdump -c, and
// lstdump prints each entry Sarnic wrote.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "printable_name.h"

namespace {

run_result lstdump(const std::string &dir, const std::vector<std::string> &args)
{
	run_options opts;
	opts.dir = dir;
	std::vector<std::string> argv = {"lstdump"};
	argv.insert(argv.end(), args.begin(), args.end());
	return run_program_argv(LSTDUMP_PATH, argv, opts);
}

int32_t word_at(const std::string &bytes, size_t at)
{
	const unsigned char *b = (const unsigned char *)bytes.data() + at;
	return (int32_t)((uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 |
	                 (uint32_t)b[3] << 24);
}

// The listing of a list as Sarnic writes it, decoded here on its own: the
// next identifier, then (identifier, name) until the end mark, the names
// escaped as every message of the project escapes them.
std::string expected_listing(const std::string &bytes)
{
	std::string out = "next\t" + std::to_string(word_at(bytes, 0)) + "\n";
	for (size_t at = 4; at + 4 <= bytes.size() && word_at(bytes, at) != -1; at += 36) {
		std::string field = bytes.substr(at + 4, 32);
		out += std::to_string(word_at(bytes, at)) + "\t" + printable_name(field.substr(0, field.find('\0'))) + "\n";
	}
	return out;
}

// Sarnic ran, lstdump -c finds nothing, and the listing is the list's.
void expect_lstdump_agrees(const std::string &dir, const std::string &list, size_t entries)
{
	run_result check = lstdump(dir, {"-c", list});
	EXPECT_EQ(check.err, "");
	EXPECT_EQ(check.out, "");
	EXPECT_EQ(check.status, 0);
	run_result r = lstdump(dir, {list});
	std::string bytes = read_file(dir + "/" + list);
	EXPECT_EQ(bytes.size(), 8 + 36 * entries);
	EXPECT_EQ(r.out, expected_listing(bytes));
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(r.status, 0);
}

// The models of Sarnic's own list-mode tests: levels found through their
// masters, names met again in other folders.
TEST(sarnic_lists, model_list_of_levels)
{
	scratch_dir dir;
	write_flt(dir / "tank.FLT", master_file({"/data/tank_hi.flt", "lod/tank_mid.flt", "tank_lo.flt"}));
	write_flt(dir / "tank_hi.flt", level_file({"maps/hull.rgb", "maps/track.rgb"}));
	write_flt(dir / "tank_mid.flt", level_file({"hull.rgb", "/x/turret.rgb"}));
	write_flt(dir / "tank_lo.flt", level_file({"low/hull.rgb"}));
	write_flt(dir / "truck.FLT", master_file({}));
	write_flt(dir / "truck.flt", level_file({"cab.rgb", "track.rgb"}));
	write_file(dir / "models.lst", "1 tank.flt Main battle tank\n2 truck.flt\n");
	ASSERT_EQ(run_sarnic(dir.path, {"models.lst"}).status, 0);
	expect_lstdump_agrees(dir.path, "texture.lst", 4);
	EXPECT_EQ(lstdump(dir.path, {"texture.lst"}).out,
	          "next\t4\n0\thull.rgb\n1\ttrack.rgb\n2\tturret.rgb\n3\tcab.rgb\n");
}

// Single files, inserted into the list one after another, names that differ
// only in case, a Windows path and an empty base name among them.
TEST(sarnic_lists, single_files_inserted)
{
	scratch_dir dir;
	write_flt(dir / "a.flt", level_file({"/maps/wall.rgb", "Wall.rgb", "C:\\maps\\wall.rgb"}));
	write_flt(dir / "b.flt", level_file({"other/wall.rgb", "folder/", "roof.rgb"}));
	ASSERT_EQ(run_sarnic(dir.path, {"a.flt", "-s"}).status, 0);
	expect_lstdump_agrees(dir.path, "texture.lst", 3);
	ASSERT_EQ(run_sarnic(dir.path, {"b.flt", "-s", "-i"}).status, 0);
	expect_lstdump_agrees(dir.path, "texture.lst", 5);
}

TEST(sarnic_lists, bundled_samples)
{
	scratch_dir dir;
	for (const char *name : {"models.lst", "tank.FLT", "tank_hi.flt", "tank_lo.flt", "tank_mid.flt",
	                         "tower.FLT", "tower.flt", "truck.FLT", "truck_hi.flt", "truck_lo.flt"})
		write_file(dir / name, read_file(std::string(SAMPLES_DIR "/flt/") + name));
	ASSERT_EQ(run_sarnic(dir.path, {"models.lst", "-osamples.lst"}).status, 0);
	std::string bytes = read_file(dir / "samples.lst");
	ASSERT_GT(bytes.size(), 8u);
	expect_lstdump_agrees(dir.path, "samples.lst", (bytes.size() - 8) / 36);
}

} // namespace
