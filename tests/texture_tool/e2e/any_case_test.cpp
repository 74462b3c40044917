// A database whose files were copied from a system whose names ignore
// case: master, level-of-detail and referenced files are found in any
// case where their exact names are missing.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

// spider.flt is the master (Sarnic looks for spider.FLT); its references
// name its levels in another case again.
struct spider_database {
	scratch_dir dir;
	spider_database()
	{
		write_flt(dir / "spider.flt", master_file({"/db/Spider_Hi.FLT", "SPIDER_LO.flt"}));
		write_flt(dir / "spider_hi.flt", level_file({"legs.rgb"}));
		write_flt(dir / "spider_lo.flt", level_file({"body.rgb"}));
		write_file(dir / "models.lst", "1 spider.flt Spider\n");
	}
};

TEST(any_case, finds_master_and_levels_named_in_another_case)
{
	spider_database db;
	run_result r = run_sarnic(db.dir.path, {"models.lst"});
	EXPECT_EQ(r.out, banner + processing_file("spider.flt") + processing_lod(0, "spider_hi.flt") +
	                     processing_lod(1, "spider_lo.flt") + done);
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(read_file(db.dir / "texture.lst"),
	          texture_list_bytes(2, {{0, "legs.rgb"}, {1, "body.rgb"}}));
}

// An exact name wins over any other case; several other cases and no
// exact one: none is taken, a note names them, and the run fails as for a
// missing file.
TEST(any_case, exact_name_first_and_several_matches_refused)
{
	{
		spider_database db;
		write_flt(db.dir / "SPIDER_LO.flt", level_file({"exact.rgb"}));
		run_result r = run_sarnic(db.dir.path, {"models.lst"});
		EXPECT_EQ(r.out, banner + processing_file("spider.flt") +
		                     processing_lod(0, "spider_hi.flt") +
		                     processing_lod(1, "SPIDER_LO.flt") + done);
		EXPECT_EQ(read_file(db.dir / "texture.lst"),
		          texture_list_bytes(2, {{0, "legs.rgb"}, {1, "exact.rgb"}}));
	}
	{
		spider_database db;
		write_flt(db.dir / "Spider_Hi.flt", level_file({"other.rgb"}));
		run_result r = run_sarnic(db.dir.path, {"models.lst"});
		EXPECT_EQ(r.out, banner + processing_file("spider.flt") +
		                     cannot_open_input("Spider_Hi.FLT"));
		EXPECT_EQ(r.err, "Sarnic: several files match Spider_Hi.FLT in any case, none is "
		                 "taken: Spider_Hi.flt, spider_hi.flt\n");
		EXPECT_EQ(r.status, 1);
		EXPECT_FALSE(file_exists(db.dir / "texture.lst"));
	}
	{
		spider_database db;
		write_flt(db.dir / "Spider.flt", master_file({}));
		run_result r = run_sarnic(db.dir.path, {"models.lst"});
		EXPECT_EQ(r.out, banner + cannot_open_input("spider.FLT"));
		EXPECT_EQ(r.err, "Sarnic: several files match spider.FLT in any case, none is taken: "
		                 "Spider.flt, spider.flt\n");
		EXPECT_EQ(r.status, 1);
	}
}

} // namespace
