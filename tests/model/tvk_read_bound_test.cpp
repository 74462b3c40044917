// The loader's memory against the file built to need the most of it per
// byte: every bead of 16 bytes becomes an allocation of its own, half of
// them wait on the pending-bead stack while the other half are read, and
// as many as the polygon budget allows copy a shared one-corner record.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "peak_memory.h"
#include "scratch_dir.h"
#include "tvk_read.h"
#include "tvk_writer.h"


namespace {

// pairs chain beads, each with a leaf as second child that is pushed before
// the chain goes on and waits until the chain's end.
tvk_writer worst_case(uint32_t pairs)
{
	tvk_writer w;
	uint32_t c = tvk_add_coords(w, {{0, 0, 0}});
	uint32_t v = tvk_add_vertices(w, {{0, {0, 0, 1}, {0, 0}}});
	uint32_t poly = tvk_add_polygon(w, 0, {0});
	uint64_t size = w.bytes.size() + 2ull * pairs * TVK_BEAD_RECORD_SIZE;
	uint64_t budget = size / tvk_polygon_record_size(1);
	uint32_t root = 0, last = 0;
	for (uint32_t i = 0; i < 2 * pairs; i++) {
		bool polygon = i < budget;
		uint32_t b = tvk_add_bead(w, polygon ? TVK_BEAD_POLYGON : 0, polygon ? poly : 0);
		if (i == 0)
			root = b;
		else if (i % 2)
			tvk_set_child2(w, last, b);
		else
			tvk_set_child1(w, last, b);
		if (i % 2 == 0)
			last = b;
	}
	tvk_set_model_header(w, 1, 1, root, v, c, 1);
	return w;
}

// The largest resident set of a child that loads path, in KiB; -1 when
// the load fails.
long load_peak_kb(const std::string &path)
{
	pid_t pid = fork();
	if (pid == 0)
		_exit(tvk_read(path.c_str()) ? 0 : 1);
	child_end e = wait_child(pid);
	return e.status == 0 ? e.peak_kb : -1;
}

// The bound the design notes state: six times the file's size.
TEST(loader_bound, the_worst_file_stays_within_six_times_its_size)
{
	scratch_dir dir;
	// Built in a child, so that the heap it leaves free is not the
	// loading children's to reuse unseen.
	pid_t pid = fork();
	if (pid == 0) {
		bool ok = tvk_write_file(worst_case(1), dir / "small.tvk") &&
		          tvk_write_file(worst_case(1u << 19), dir / "worst.tvk");
		_exit(ok ? 0 : 1);
	}
	ASSERT_EQ(wait_child(pid).status, 0);
	struct stat st;
	ASSERT_EQ(stat((dir / "worst.tvk").c_str(), &st), 0);
	long file_kb = (long)st.st_size / 1024;
	long base = load_peak_kb(dir / "small.tvk");
	long peak = load_peak_kb(dir / "worst.tvk");
	ASSERT_GT(base, 0);
	ASSERT_GT(peak, 0);
	RecordProperty("times_the_file", std::to_string((double)(peak - base) / (double)file_kb));
	if (measure_memory) {
		EXPECT_LE(peak - base, 6 * file_kb) << "peak " << peak << " KiB above " << base
		                                    << " KiB for a file of " << file_kb << " KiB";
	}
}

} // namespace
