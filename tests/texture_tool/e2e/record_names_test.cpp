// Names are read from the bytes as the file holds them. A name field with
// no zero runs on to the end of its record, over the record's numeric
// words; those words turned into the host's order first would give a
// different list on a little-endian host than on a big-endian one.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

// A record of the structure's size whose 200-byte name field is full and
// followed by tail, in the numeric words after the field.
size_t add_unended_name(flt_writer &w, uint16_t opcode, uint16_t size, const std::string &tail)
{
	size_t r = flt_add_record(w, opcode, size);
	flt_put_string(w, r + 4, std::string(200, 'x') + tail);
	return r;
}

TEST(record_names, a_texture_name_without_its_zero_runs_on_as_the_file_holds_it)
{
	scratch_dir dir;
	flt_writer w;
	add_unended_name(w, 64, FLT_TEXTURE_PALETTE_SIZE, "/ABCDEFGHIJK");
	write_flt(dir / "one.flt", w);
	run_result r = run_sarnic(dir.path, {"one.flt", "-s"});
	EXPECT_EQ(r.out, banner + done);
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(read_file(dir / "texture.lst"), texture_list_bytes(1, {{0, "ABCDEFGHIJK"}}));
}

TEST(record_names, a_level_reference_without_its_zero_runs_on_as_the_file_holds_it)
{
	scratch_dir dir;
	flt_writer master = master_file({"a.flt"});
	flt_add_lod(master, 200.0, 100.0);
	add_unended_name(master, 63, FLT_EXTERNAL_REFERENCE_SIZE, "/lod.flt");
	write_flt(dir / "ship.FLT", master);
	write_flt(dir / "a.flt", level_file({"a.rgb"}));
	write_flt(dir / "lod.flt", level_file({"b.rgb"}));
	write_file(dir / "m.lst", "1 ship\n");
	run_result r = run_sarnic(dir.path, {"m.lst"});
	EXPECT_EQ(r.out, banner + processing_file("ship.FLT") + processing_lod(0, "a.flt") +
	                     processing_lod(1, "lod.flt") + done);
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(read_file(dir / "texture.lst"), texture_list_bytes(2, {{0, "a.rgb"}, {1, "b.rgb"}}));
}

} // namespace
