// Model lists, master files and their level-of-detail files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "e2e_support.h"

namespace {

// Two models: tank with three levels referenced through folders, truck
// whose master has no level-of-detail record so truck.flt itself is read.
struct two_models {
	scratch_dir dir;
	two_models()
	{
		write_flt(dir / "tank.FLT",
		          master_file({"/data/tank_hi.flt", "lod/tank_mid.flt", "tank_lo.flt"}));
		write_flt(dir / "tank_hi.flt", level_file({"maps/hull.rgb", "maps/track.rgb"}));
		write_flt(dir / "tank_mid.flt", level_file({"hull.rgb", "/x/turret.rgb"}));
		write_flt(dir / "tank_lo.flt", level_file({"low/hull.rgb"}));
		write_flt(dir / "truck.FLT", master_file({}));
		write_flt(dir / "truck.flt", level_file({"cab.rgb", "track.rgb"}));
		// The model "truck" names this file itself.
		write_flt(dir / "truck", level_file({"cab.rgb", "track.rgb"}));
	}
};

const std::string tank_lines = processing_file("tank.FLT") + processing_lod(0, "tank_hi.flt") +
                               processing_lod(1, "tank_mid.flt") +
                               processing_lod(2, "tank_lo.flt");
const std::string two_models_list =
    texture_list_bytes(4, {{0, "hull.rgb"}, {1, "track.rgb"}, {2, "turret.rgb"}, {3, "cab.rgb"}});

TEST(list_mode, scans_each_level_in_master_order_then_next_model)
{
	// Line ends in every form the list may have: CR LF, blank lines, a
	// line with no number, a description, and no final line end.
	const char *lists[] = {"1 tank.flt Main battle tank\n2 truck.flt\n",
	                       "1 tank.flt\r\n\r\n2 truck.flt  cab and trailer\r\n",
	                       "tank.flt\ntruck.flt",
	                       "  1 tank.flt\t tabbed description\n\n\n2 truck\n\n",
	                       ("1 tank.flt\r\n2 truck.flt\r\n\x1a" "3 ghost.flt\r\n")};
	for (const char *list : lists) {
		SCOPED_TRACE(list);
		two_models m;
		write_file(m.dir / "models.lst", list);
		run_result r = run_sarnic(m.dir.path, {"models.lst"});
		EXPECT_EQ(r.out, banner + tank_lines + processing_file("truck.FLT") + done);
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(r.err, "");
		EXPECT_EQ(read_file(m.dir / "texture.lst"), two_models_list);
	}
}

TEST(list_mode, single_level_gets_no_progress_line)
{
	two_models m;
	write_flt(m.dir / "jeep.FLT", master_file({"/far/away/jeep_only.flt"}));
	write_flt(m.dir / "jeep_only.flt", level_file({"jeep.rgb"}));
	write_file(m.dir / "models.lst", "7 jeep.flt\n");
	run_result r = run_sarnic(m.dir.path, {"models.lst"});
	EXPECT_EQ(r.out, banner + processing_file("jeep.FLT") + done);
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(read_file(m.dir / "texture.lst"), texture_list_bytes(1, {{0, "jeep.rgb"}}));
}

// Textures of the master itself are never registered; an external reference
// before the first level, and all but the last within one level, are not
// scanned.
TEST(list_mode, master_textures_and_stray_references_are_ignored)
{
	scratch_dir dir;
	flt_writer w;
	flt_add_header(w);
	flt_add_texture(w, "master_only.rgb");
	flt_add_external_ref(w, "stray.flt");
	flt_add_lod(w);
	flt_add_external_ref(w, "replaced.flt");
	flt_add_push(w);
	flt_add_external_ref(w, "kept.flt");
	flt_add_pop(w);
	flt_add_lod(w);
	flt_add_external_ref(w, "second.flt");
	write_flt(dir / "ship.FLT", w);
	write_flt(dir / "kept.flt", level_file({"deck.rgb"}));
	write_flt(dir / "second.flt", level_file({"sail.rgb", "deck.rgb"}));
	write_file(dir / "ships.lst", "1 ship\n");
	run_result r = run_sarnic(dir.path, {"ships.lst"});
	EXPECT_EQ(r.out, banner + processing_file("ship.FLT") + processing_lod(0, "kept.flt") +
	                     processing_lod(1, "second.flt") + done);
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(read_file(dir / "texture.lst"), texture_list_bytes(2, {{0, "deck.rgb"}, {1, "sail.rgb"}}));
}

// Master names keep a relative prefix of dots and backslashes and end the
// stem at the first other dot.
TEST(list_mode, master_name_from_model_name)
{
	struct {
		const char *model;
		const char *master;
	} cases[] = {{"ship", "ship.FLT"},
	             {"ship.hi.flt", "ship.FLT"},
	             {".\\ship", ".\\ship.FLT"},
	             {"models.old\\ship.flt", "models.FLT"},
	             {"../ship.flt", "..FLT"}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.model);
		scratch_dir dir;
		write_flt(dir / c.master, master_file({"a.flt", "b.flt"}));
		write_flt(dir / "a.flt", level_file({"a.rgb"}));
		write_flt(dir / "b.flt", level_file({"b.rgb"}));
		write_file(dir / "m.lst", std::string("1 ") + c.model + "\n");
		run_result r = run_sarnic(dir.path, {"m.lst"});
		EXPECT_EQ(r.out, banner + processing_file(c.master) + processing_lod(0, "a.flt") +
		                     processing_lod(1, "b.flt") + done);
		EXPECT_EQ(r.status, 0);
	}
}

// A referenced name is cut to 31 characters and that name is opened.
TEST(list_mode, long_reference_is_cut_to_31_characters)
{
	scratch_dir dir;
	const std::string full = std::string(40, 'r') + ".flt";
	const std::string cut = full.substr(0, 31);
	write_flt(dir / "ship.FLT", master_file({"/deep/" + full, "b.flt"}));
	write_flt(dir / cut, level_file({"r.rgb"}));
	write_flt(dir / "b.flt", level_file({"b.rgb"}));
	write_file(dir / "m.lst", "1 ship\n");
	run_result r = run_sarnic(dir.path, {"m.lst"});
	EXPECT_EQ(r.out, banner + processing_file("ship.FLT") + processing_lod(0, cut) +
	                     processing_lod(1, "b.flt") + done);
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(read_file(dir / "texture.lst"), texture_list_bytes(2, {{0, "r.rgb"}, {1, "b.rgb"}}));
}

// A model whose master has no level records is scanned as the file named
// by the first 31 characters of its name.
TEST(list_mode, model_without_levels_is_opened_by_31_characters)
{
	scratch_dir dir;
	const std::string model = "ship." + std::string(40, 'x');
	write_flt(dir / "ship.FLT", master_file({}));
	write_flt(dir / model.substr(0, 31), level_file({"deck.rgb"}));
	write_file(dir / "m.lst", "1 " + model + " a long ship\n");
	run_result r = run_sarnic(dir.path, {"m.lst"});
	EXPECT_EQ(r.out, banner + processing_file("ship.FLT") + done);
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(read_file(dir / "texture.lst"), texture_list_bytes(1, {{0, "deck.rgb"}}));
}

// A description past its 63 characters must not turn into the next entry,
// and one that just fits must not swallow the next line. The text looks
// like entries so that any of it read as one shows.
TEST(list_mode, descriptions_of_any_length_end_with_their_line)
{
	std::string words;
	while (words.size() < 200)
		words += "9 bogus.flt ";
	for (const std::string end : {"\n", "\r\n"})
		for (size_t length : {1, 62, 63, 64, 65, 150}) {
			SCOPED_TRACE(std::to_string(length) + (end == "\n" ? " LF" : " CR LF"));
			two_models m;
			std::string description = words.substr(0, length - 1) + "x";
			write_file(m.dir / "models.lst",
			           "1 tank.flt " + description + end + "2 truck.flt " + description + end);
			run_result r = run_sarnic(m.dir.path, {"models.lst"});
			EXPECT_EQ(r.out, banner + tank_lines + processing_file("truck.FLT") + done);
			EXPECT_EQ(r.status, 0);
			EXPECT_EQ(read_file(m.dir / "texture.lst"), two_models_list);
		}
}

// Model names that do not fit: more than 79 characters, or a stem of more
// than 27 so the master name would not fit its field.
TEST(list_mode, model_names_that_do_not_fit_are_refused)
{
	const std::string stem27(27, 's');
	const std::string stem28(28, 's');
	const std::string long_model = std::string(4, 'm') + "." + std::string(76, 'x');
	{
		scratch_dir dir;
		write_flt(dir / (stem27 + ".FLT"), master_file({"a.flt", "b.flt"}));
		write_flt(dir / "a.flt", level_file({"a.rgb"}));
		write_flt(dir / "b.flt", level_file({"b.rgb"}));
		write_file(dir / "m.lst", "1 " + stem27 + ".flt\n");
		run_result r = run_sarnic(dir.path, {"m.lst"});
		EXPECT_EQ(r.out, banner + processing_file(stem27 + ".FLT") + processing_lod(0, "a.flt") +
		                     processing_lod(1, "b.flt") + done);
		EXPECT_EQ(r.status, 0);
	}
	for (const std::string &model : {stem28 + ".flt", long_model}) {
		SCOPED_TRACE(model);
		scratch_dir dir;
		write_file(dir / "m.lst", "1 " + model + "\n");
		run_result r = run_sarnic(dir.path, {"m.lst"});
		EXPECT_EQ(r.out.rfind(banner + "Can not open input file ", 0), 0u) << r.out;
		EXPECT_EQ(r.out.find(done), std::string::npos);
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(list_dir(dir.path), std::vector<std::string>{"m.lst"});
	}
}

} // namespace
