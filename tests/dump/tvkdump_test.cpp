// tvkdump run as a program: its listing, messages and exit statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "run_program.h"
#include "scratch_dir.h"
#include "tvk_writer.h"

namespace {

const std::string tool = TVKDUMP_PATH;

run_result dump(const std::string &path, stdout_to where = stdout_to::pipe)
{
	run_options opts;
	opts.out = where;
	return run_program_argv(tool, {"tvkdump", path}, opts);
}

std::string system_error(const char *call, int err)
{
	return std::string(call) + ": " + std::strerror(err) + "\n";
}

void expect_failure(const run_result &r, const std::string &err)
{
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.out, "");
	EXPECT_EQ(r.err, err);
}

// Every field distinct, every conversion exercised: a field out of order or
// printed with the wrong conversion shows up in this one listing.
TEST(tvkdump, prints_every_field_in_order)
{
	scratch_dir dir;
	tvk_writer w;
	const uint32_t words[35] = {
		123456, 140, (uint32_t)-7, 0x1F, 24, 8, 1, 2, 3, 4, 5, 6,
		0x1, 0xAB, 0xABC, 0x4EC, 0x12345, 0x8C, 0xFFFFFFFF, 0x7FFFFFFF,
		0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
		0xFFFFFFFF, 0, 0x7FFFFFFF, 0xFFFF, 0x80000000};
	for (uint32_t i = 0; i < 35; i++)
		tvk_put_u32(w, 4 * i, words[i]);
	const float floats[10] = {-1, -2.5f, 0.125f, 1, 2.5f, 1e6f, 1.5f, -0.0f,
	                          3.14159274f, INFINITY};
	for (uint32_t i = 0; i < 10; i++)
		tvk_put_f32(w, TVK_OFF_OBJECT_MIN + 4 * i, floats[i]);
	run_result r = dump(dir.write("fields.tvk", w.bytes));
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(r.out,
	          "TotalSize = 123456\n"
	          "StructureSize = 140\n"
	          "Version = -7\n"
	          "ObjectFlag = 0x1F\n"
	          "TotalVertices = 24\n"
	          "TotalCoord = 8\n"
	          "TotalTextures = 1\n"
	          "TotalDOF = 2\n"
	          "TotalSwitch = 3\n"
	          "TotalObjectSlot = 4\n"
	          "TotalTextureSet = 5\n"
	          "TextureSetSize = 6\n"
	          "SwitchList = 0x0001\n"
	          "Slotptr = 0x00AB\n"
	          "DofTree = 0x0ABC\n"
	          "BeadRoot = 0x04EC\n"
	          "VertexList = 0x12345\n"
	          "VertexCoord = 0x008C\n"
	          "BeadTexture = 0xFFFFFFFF\n"
	          "ObjectAnimation = 0x7FFFFFFF\n"
	          "ObjectMin = (-1.000000, -2.500000, 0.125000)\n"
	          "ObjectMax = (1.000000, 2.500000, 1000000.000000)\n"
	          "ObjectRadius = 1.500000\n"
	          "Unknown1 = -0.000000\n"
	          "Unknown2 = 3.141593\n"
	          "Unknown3 = inf\n"
	          "TotalDynamicVertex = -1\n"
	          "DynamicVertex = 0x0000\n"
	          "TotalDynamicPolygon = 2147483647\n"
	          "DynamicPolygon = 0xFFFF\n"
	          "InstanceVertexBuffer = -2147483648\n"
	          "\n");
}

struct header_case {
	const char *name;
	std::vector<std::pair<uint32_t, std::vector<unsigned char>>> bytes;	// offset, bytes
	std::vector<const char *> lines;
};

TEST(tvkdump, header_values)
{
	scratch_dir dir;
	const unsigned char ff[4] = {0xFF, 0xFF, 0xFF, 0xFF};
	std::vector<unsigned char> all_ff;
	for (int i = 0; i < 35; i++)
		all_ff.insert(all_ff.end(), ff, ff + 4);
	const header_case cases[] = {
		{"zero header", {},
		 {"TotalSize = 0", "ObjectFlag = 0x0", "BeadRoot = 0x0000",
		  "ObjectMin = (0.000000, 0.000000, 0.000000)", "InstanceVertexBuffer = 0"}},
		{"all bytes FF", {{0, all_ff}},
		 {"TotalSize = -1", "ObjectFlag = 0xFFFFFFFF", "TotalVertices = -1",
		  "BeadRoot = 0xFFFFFFFF", "DynamicPolygon = 0xFFFFFFFF"}},
		{"little-endian words", {{0, {1, 2, 3, 4}}, {60, {0x00, 0x00, 0x01, 0x00}}},
		 {"TotalSize = 67305985", "BeadRoot = 0x10000"}},
		{"radius bytes 00 00 C0 3F", {{104, {0x00, 0x00, 0xC0, 0x3F}}},
		 {"ObjectRadius = 1.500000"}},
	};
	for (const header_case &c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<unsigned char> bytes(TVK_HEADER_SIZE);
		for (const auto &patch : c.bytes)
			std::memcpy(bytes.data() + patch.first, patch.second.data(), patch.second.size());
		run_result r = dump(dir.write("case.tvk", bytes));
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(r.err, "");
		for (const char *line : c.lines)
			EXPECT_NE(("\n" + r.out).find("\n" + std::string(line) + "\n"), std::string::npos)
				<< line << " missing from\n" << r.out;
		ASSERT_GE(r.out.size(), 2u);
		EXPECT_EQ(r.out.substr(r.out.size() - 2), "\n\n");
	}
}

// Only the first 140 bytes count: whatever follows never changes the listing.
TEST(tvkdump, reads_only_the_header)
{
	scratch_dir dir;
	std::vector<unsigned char> bytes(TVK_HEADER_SIZE);
	for (size_t i = 0; i < bytes.size(); i++)
		bytes[i] = (unsigned char)(i * 37 + 11);
	run_result exact = dump(dir.write("exact.tvk", bytes));
	bytes.resize(5000, 0xA5);
	run_result longer = dump(dir.write("longer.tvk", bytes));
	EXPECT_EQ(exact.status, 0);
	EXPECT_EQ(longer.status, 0);
	EXPECT_EQ(exact.out, longer.out);
	EXPECT_EQ(longer.err, "");
}

// Not even a buffer's worth beyond the header is taken from the file: fed
// through a named pipe that we keep open, every byte after the first 140
// is still in the pipe when tvkdump has ended.
TEST(tvkdump, takes_no_byte_after_the_header)
{
	scratch_dir dir;
	const std::string fifo = dir.file("header.fifo");
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
	// Read and write ends in one descriptor, so neither open blocks and the
	// pipe outlives tvkdump's own descriptor.
	int fd = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
	ASSERT_GE(fd, 0) << std::strerror(errno);
	std::vector<unsigned char> bytes(TVK_HEADER_SIZE + 300);
	for (size_t i = 0; i < bytes.size(); i++)
		bytes[i] = (unsigned char)(i * 13 + 5);
	ASSERT_EQ(write(fd, bytes.data(), bytes.size()), (ssize_t)bytes.size());
	run_result r = dump(fifo);
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.err, "");
	std::vector<unsigned char> rest(bytes.size());
	ssize_t left = read(fd, rest.data(), rest.size());
	close(fd);
	ASSERT_EQ(left, 300);
	EXPECT_TRUE(std::equal(rest.begin(), rest.begin() + 300, bytes.begin() + TVK_HEADER_SIZE));
}

TEST(tvkdump, short_or_unreadable_input)
{
	scratch_dir dir;
	// A short file has no system error behind it; the message says there
	// was not enough data rather than "Success".
	std::string short_file = system_error("fread", ENODATA);
	expect_failure(dump(dir.write("139.tvk", std::vector<unsigned char>(139))), short_file);
	expect_failure(dump(dir.write("empty.tvk", std::vector<unsigned char>())), short_file);
	expect_failure(dump(dir.file("does_not_exist.tvk")), system_error("fopen", ENOENT));
	expect_failure(dump(dir.path), system_error("fread", EISDIR));
}

TEST(tvkdump, usage_names_the_program_as_invoked)
{
	scratch_dir dir;
	const std::string path = dir.write("usage.tvk", std::vector<unsigned char>(TVK_HEADER_SIZE));
	const std::string usage = "usage: ./some dir/dump filename.tvk\n";
	expect_failure(run_program_argv(tool, {"./some dir/dump"}), usage);
	expect_failure(run_program_argv(tool, {"./some dir/dump", path, path}), usage);
	// With no argv[0] at all the kernel may or may not supply an empty one;
	// either way it must be a usage failure, not a crash.
	run_result bare = run_program_argv(tool, {});
	EXPECT_EQ(bare.status, 1);
	EXPECT_EQ(bare.out, "");
	EXPECT_EQ(bare.err.rfind("usage: ", 0), 0u) << bare.err;
}

// A listing that cannot be written is a failure, not a silent success; a
// reader gone early ("| head -c1") is one too, not a death by SIGPIPE.
TEST(tvkdump, unwritable_output_fails)
{
	scratch_dir dir;
	const std::string path = dir.write("out.tvk", std::vector<unsigned char>(TVK_HEADER_SIZE));
	for (const unwritable_stdout &c : unwritable_stdouts) {
		SCOPED_TRACE(std::strerror(c.err));
		run_result r = dump(path, c.out);
		EXPECT_EQ(r.signal, 0);
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(r.err, system_error("fflush", c.err));
	}
}

} // namespace
