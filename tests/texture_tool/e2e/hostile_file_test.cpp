// Files with records no sane writer makes: the run must end normally with
// the textures that stand before the damage, never crash or hang. The
// sanitizer build runs these too.
#include <gtest/gtest.h>

#include <functional>

#include "e2e_support.h"

namespace {

struct hostile_case {
	const char *what;
	std::function<void(flt_writer &)> damage; // appended after texture a.rgb
	std::vector<texture_row> rows;            // expected list
};

std::vector<hostile_case> hostile_cases()
{
	return {
	    {"lengths below 4 consume only the header",
	     [](flt_writer &w) {
		     flt_add_record(w, 5, 0);
		     flt_add_record(w, 72, 3);
		     flt_add_record(w, 200, 1);
		     flt_add_texture(w, "b.rgb");
	     },
	     {{0, "a.rgb"}, {1, "b.rgb"}}},
	    {"short matrix, switch and vertex list",
	     [](flt_writer &w) {
		     flt_add_record(w, 49, 10);
		     size_t sw = flt_add_record(w, 96, 18);
		     flt_put32(w, sw + 12, 0xffffffffu);
		     flt_add_record(w, 72, 6);
		     flt_add_record(w, 33, 5);
		     flt_add_texture(w, "b.rgb");
	     },
	     {{0, "a.rgb"}, {1, "b.rgb"}}},
	    {"short records of every sized opcode",
	     [](flt_writer &w) {
		     for (uint16_t op : {1, 2, 4, 5, 14, 32, 55, 63, 66, 67, 68, 69, 70, 71, 73, 74,
		                         78, 80, 82, 105, 113})
			     flt_add_record(w, op, 6);
		     flt_add_texture(w, "b.rgb");
	     },
	     {{0, "a.rgb"}, {1, "b.rgb"}}},
	    {"texture palette cut inside its body",
	     [](flt_writer &w) {
		     // Cut right after the name: its zero comes from the buffer's fill.
		     size_t t = flt_add_texture(w, "/maps/c.rgb");
		     flt_truncate(w, t + 4 + 11);
	     },
	     {{0, "a.rgb"}, {1, "c.rgb"}}},
	    {"file ends inside a header",
	     [](flt_writer &w) { flt_append(w, {0x00, 0x40, 0x00}); },
	     {{0, "a.rgb"}}},
	    {"length of 32768 and more, body missing",
	     [](flt_writer &w) { flt_add_record(w, 72, 0xffff, 100); },
	     {{0, "a.rgb"}}},
	    {"palette of the largest length, body missing",
	     [](flt_writer &w) {
		     size_t t = flt_add_record(w, 64, 0x8000, 20);
		     flt_put_string(w, t + 4, "d.rgb");
	     },
	     {{0, "a.rgb"}, {1, "d.rgb"}}},
	};
}

TEST(hostile_files, end_normally_with_the_textures_before_the_damage)
{
	for (const hostile_case &c : hostile_cases()) {
		SCOPED_TRACE(c.what);
		scratch_dir dir;
		flt_writer w;
		flt_add_header(w);
		flt_add_texture(w, "a.rgb");
		c.damage(w);
		write_flt(dir / "bad.flt", w);
		run_result r = run_sarnic(dir.path, {"bad.flt", "-s"});
		EXPECT_FALSE(r.timed_out);
		EXPECT_EQ(r.signal, 0);
		EXPECT_EQ(r.err, "");
		EXPECT_EQ(r.out, banner + done);
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(read_file(dir / "texture.lst"), texture_list_bytes((int32_t)c.rows.size(), c.rows));
	}
}

// The same damage in a master file: the level structure read before it
// still counts.
TEST(hostile_files, damaged_master_keeps_the_levels_before_the_damage)
{
	scratch_dir dir;
	flt_writer w = master_file({"a.flt", "b.flt"});
	flt_add_record(w, 73, 2);
	flt_add_record(w, 63, 0xffff, 30);
	flt_put_string(w, w.bytes.size() - 30, "ignored.flt");
	write_flt(dir / "ship.FLT", w);
	write_flt(dir / "a.flt", level_file({"a.rgb"}));
	write_flt(dir / "b.flt", level_file({"b.rgb"}));
	write_file(dir / "m.lst", "1 ship\n");
	run_result r = run_sarnic(dir.path, {"m.lst"});
	EXPECT_FALSE(r.timed_out);
	// The third level's reference lies in a record whose length runs past the
	// end of the file; its name is still the record's name field.
	EXPECT_EQ(r.out, banner + processing_file("ship.FLT") + processing_lod(0, "a.flt") +
	                     processing_lod(1, "b.flt") + cannot_open_input("ignored.flt"));
	EXPECT_EQ(r.status, 1);
}

} // namespace
