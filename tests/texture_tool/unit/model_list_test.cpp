// Model list entries, master file names and level-of-detail discovery.
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "flt_writer.h"
#include "model_list.h"
#include "text_stream.h"
#include "unit_files.h"

namespace {

// entry mirrors model_entry's two fields as strings, so whole lists can be compared with
// EXPECT_EQ. PrintTo lets failure messages show both fields.
struct entry {
	std::string name;
	std::string description;
	bool operator==(const entry &o) const { return name == o.name && description == o.description; }
};

void PrintTo(const entry &e, std::ostream *os)
{
	*os << "{" << testing::PrintToString(e.name) << ", " << testing::PrintToString(e.description) << "}";
}

// Reads entries the way the driver does: while the stream has not met its
// end and entries keep coming.
std::vector<entry> read_entries(const std::string &content, int *last_result = nullptr)
{
	// list is declared after dir, so it is destroyed first and its file closes before the folder
	// goes away.
	scratch_dir dir;
	text_stream list;
	EXPECT_NE(list.open_in(dir.write("models.txt", content).c_str()), nullptr);
	std::vector<entry> entries;
	// If the stream is already at its end, no read happens and the result stays MODEL_ENTRY_END.
	int r = MODEL_ENTRY_END;
	// The cap of 20 stops a reader that never advances from looping forever.
	while (!list.eof() && entries.size() < 20) {
		model_entry e;
		r = read_model_entry(list, e);
		if (r != MODEL_ENTRY_READ)
			break;
		entries.push_back({e.name, e.description});
	}
	if (last_result)
		*last_result = r;
	return entries;
}

TEST(read_model_entry, entries_of_a_model_list)
{
	struct list_case {
		const char *what;
		std::string content;
		std::vector<entry> expected;
	};
	const std::string long_description(100, 'd');
	// Names never keep a line end, but a description keeps its "\n" once CR LF has become "\n". A
	// line without a leading number still gives its name. A bare number ends the reading, so "2\n"
	// adds nothing.
	const list_case cases[] = {
		{"two lines", "1 tank.flt\n2 truck.flt\n", {{"tank.flt", ""}, {"truck.flt", ""}}},
		{"no final line end", "1 tank.flt\n2 truck.flt", {{"tank.flt", ""}, {"truck.flt", ""}}},
		{"description", "1 tank.flt \t Main battle tank\n2 truck.flt\n",
		 {{"tank.flt", "Main battle tank\n"}, {"truck.flt", ""}}},
		{"description without a line end", "1 tank.flt Main", {{"tank.flt", "Main"}}},
		{"number missing", "tank.flt\n 2 truck.flt\n", {{"tank.flt", ""}, {"truck.flt", ""}}},
		{"empty lines and blanks around", "\n\n  1   tank.flt  \n\n\n", {{"tank.flt", ""}}},
		{"CR LF line ends", "1 tank.flt desc\r\n2 truck.flt\r\n",
		 {{"tank.flt", "desc\n"}, {"truck.flt", ""}}},
		{"1A ends the list", "1 tank.flt\n\x1a" "2 truck.flt\n", {{"tank.flt", ""}}},
		{"1A right after a name", "1 tank.flt\x1a junk", {{"tank.flt", ""}}},
		{"long description passed over",
		 "1 tank.flt " + long_description + " 9 bogus.flt\n2 truck.flt\n",
		 {{"tank.flt", long_description.substr(0, 63)}, {"truck.flt", ""}}},
		{"number without a name", "1 tank.flt\n2\n", {{"tank.flt", ""}}},
		{"nothing but white space", " \n\t\r\n", {}},
		{"empty", "", {}},
	};
	for (const list_case &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(read_entries(c.content), c.expected);
	}
}

TEST(read_model_entry, names_longer_than_their_field_are_refused)
{
	int result;
	// 79 characters fit the name field and 80 do not. The refusal ends the loop, so the
	// 80-character name is the last result seen.
	std::vector<entry> got = read_entries("1 " + std::string(79, 'a') + "\n2 " + std::string(80, 'b') + " x\n", &result);
	ASSERT_EQ(got.size(), 1u);
	EXPECT_EQ(got[0].name, std::string(79, 'a'));
	EXPECT_EQ(result, MODEL_NAME_TOO_LONG);
}

TEST(make_master_name, stem_then_upper_case_extension)
{
	// The extension is always upper-case ".FLT". "ship.hi.flt" and "models.old\\ship.flt" show
	// that a dot cuts the stem off, and an empty name still gives ".FLT".
	const std::pair<const char *, const char *> cases[] = {
		{"ship", "ship.FLT"},
		{"ship.flt", "ship.FLT"},
		{"ship.hi.flt", "ship.FLT"},
		{"..\\models\\ship.flt", "..\\models\\ship.FLT"},
		{".\\ship", ".\\ship.FLT"},
		{"models.old\\ship.flt", "models.FLT"},
		{"../ship.flt", "..FLT"},
		{"dir/ship.flt", "dir/ship.FLT"},
		{".ship", ".FLT"},
		{"", ".FLT"},
		{"abcdefghijklmnopqrstuvwxyz0.flt", "abcdefghijklmnopqrstuvwxyz0.FLT"},
	};
	for (const auto &c : cases) {
		char master[MASTER_NAME_SIZE];
		ASSERT_TRUE(make_master_name(c.first, master)) << c.first;
		EXPECT_STREQ(master, c.second) << c.first;
	}
	char master[MASTER_NAME_SIZE];
	// A 27-character stem plus ".FLT" is 31 characters and fits, as the case above shows.
	EXPECT_FALSE(make_master_name("abcdefghijklmnopqrstuvwxyz01.flt", master));	// stem of 28
}

struct lod_result {
	int status;
	std::vector<std::string> names;
	int count;
};

// Names and count are copied out before free_lods, so the result outlives the list.
lod_result find(const char *model)
{
	lod_list lods;
	int status = find_lods(model, lods);
	lod_result r{status, {}, lods.count};
	for (const lod_entry *e = lods.first; e; e = e->next)
		r.names.push_back(e->name);
	free_lods(lods);
	return r;
}

class lod_discovery : public testing::Test {
protected:
	scratch_dir dir;
	// here is declared after dir, so it is destroyed before the folder is removed. It lets the
	// relative model names passed to find_lods reach the masters written in dir.
	working_dir here{dir.path};

	// Because this is a helper, an ASSERT failing inside it returns only from the helper, not from
	// the test.
	void master(const char *name, void (*fill)(flt_writer &))
	{
		flt_writer w;
		flt_add_header(w);
		fill(w);
		ASSERT_TRUE(flt_write_file(w, dir.file(name)));
	}
};

TEST_F(lod_discovery, entries_follow_the_level_of_detail_records)
{
	struct master_case {
		const char *what;
		void (*fill)(flt_writer &);
		std::vector<std::string> names;
	};
	// Each level record opens an entry, and the last reference after it names that entry, stripped
	// of its folder part. A reference before any level is ignored, and a level with no reference
	// gets an empty name.
	const master_case cases[] = {
		{"three levels",
		 [](flt_writer &w) {
			 const char *refs[] = {"/data/tank_hi.flt", "/data/tank_mid.flt", "/data/tank_lo.flt"};
			 for (const char *ref : refs) {
				 flt_add_lod(w);
				 flt_add_push(w);
				 flt_add_external_ref(w, ref);
				 flt_add_pop(w);
			 }
		 },
		 {"tank_hi.flt", "tank_mid.flt", "tank_lo.flt"}},
		{"one level", [](flt_writer &w) { flt_add_lod(w); flt_add_external_ref(w, "hi.flt"); },
		 {"hi.flt"}},
		{"no reference after a level, and one before the first",
		 [](flt_writer &w) {
			 flt_add_external_ref(w, "early.flt");
			 flt_add_lod(w);
			 flt_add_lod(w);
			 flt_add_external_ref(w, "b.flt");
		 },
		 {"", "b.flt"}},
		{"a later reference replaces the name",
		 [](flt_writer &w) {
			 flt_add_lod(w);
			 flt_add_external_ref(w, "first.flt");
			 flt_add_external_ref(w, "second.flt");
		 },
		 {"second.flt"}},
		{"long references cut to 31 characters",
		 [](flt_writer &w) {
			 flt_add_lod(w);
			 flt_add_external_ref(w, "/d/" + std::string(40, 'r'));
		 },
		 {std::string(31, 'r')}},
		{"a reference with no zero before the end of its record",
		 [](flt_writer &w) {
			 flt_add_lod(w);
			 // Opcode 63 with length 300 leaves 296 data bytes after the 4-byte start, all 'u', so
			 // no zero byte ends the name; it is still cut to 31 characters.
			 size_t r = flt_add_record(w, 63, 300);
			 flt_put_string(w, r + 4, std::string(296, 'u'));
		 },
		 {std::string(31, 'u')}},
		{"no level records: the model's own file", [](flt_writer &) {}, {"tank.flt"}},
	};
	for (const master_case &c : cases) {
		SCOPED_TRACE(c.what);
		// Each case overwrites tank.FLT, the master that make_master_name derives from "tank.flt".
		master("tank.FLT", c.fill);
		lod_result r = find("tank.flt");
		EXPECT_EQ(r.status, LODS_FOUND);
		EXPECT_EQ(r.names, c.names);
		EXPECT_EQ(r.count, (int)c.names.size());
	}
}

TEST_F(lod_discovery, failures_leave_no_entries)
{
	// folder.FLT is a directory, so the model "folder" cannot open its master.
	mkdir("folder.FLT", 0755);
	master("cut.FLT", [](flt_writer &w) {
		flt_add_lod(w);
		flt_add_external_ref(w, "cut_hi.flt");
		// Dropping the last 100 bytes cuts the file inside the external reference record.
		flt_truncate(w, w.bytes.size() - 100);
	});
	struct failure_case {
		std::string model;
		int status;
	};
	const failure_case cases[] = {
		{"missing", LODS_CANNOT_OPEN_MASTER},
		{"folder", LODS_CANNOT_OPEN_MASTER},
		{"abcdefghijklmnopqrstuvwxyz01", LODS_MASTER_NAME_TOO_LONG},
	};
	for (const failure_case &c : cases) {
		SCOPED_TRACE(c.model);
		lod_result r = find(c.model.c_str());
		EXPECT_EQ(r.status, c.status);
		EXPECT_TRUE(r.names.empty());
	}
	// A master file cut inside a reference still yields what it holds.
	lod_result cut = find("cut");
	EXPECT_EQ(cut.status, LODS_FOUND);
	EXPECT_EQ(cut.names, std::vector<std::string>{"cut_hi.flt"});
}

// A master file without level records stands for the model's own file,
// named by the model name's first 31 characters however long it is.
TEST_F(lod_discovery, model_without_levels_is_named_by_31_characters)
{
	// "m." followed by any characters has the stem "m", so every model below uses this master.
	master("m.FLT", [](flt_writer &) {});
	// 2 + 29 gives exactly 31 characters.
	const std::string name31 = "m." + std::string(29, 'x');
	const std::string models[] = {name31, name31 + "y", "m." + std::string(77, 'z')};
	for (const std::string &model : models) {
		SCOPED_TRACE(model);
		lod_result r = find(model.c_str());
		EXPECT_EQ(r.status, LODS_FOUND);
		EXPECT_EQ(r.names, std::vector<std::string>{model.substr(0, 31)});
		EXPECT_EQ(r.count, 1);
	}
}

} // namespace
