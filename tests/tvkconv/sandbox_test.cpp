// Files made to hurt the reader end in one line and status 1, with the
// folder left as it was; and the reader's child refuses what a reader
// never does, however it is talked into trying.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "conv_support.h"
#include "reader_child.h"
#include "scratch_dir.h"

namespace {

// No address-space limit is set under the address sanitizer.
bool memory_is_limited()
{
	// A zero address_space means no limit is applied, and the cases that depend on one are
	// skipped.
	return limits_for_size(0).address_space != 0;
}

// Only the header is built here: three vertices and the given face count as text. The caller
// appends a body far shorter than the count claims.
std::string ply_claiming_faces(const char *format, const char *faces)
{
	return std::string("ply\nformat ") + format +
	       " 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
	       "element face " + faces + "\nproperty list uchar int vertex_indices\nend_header\n";
}

// A chain of nodes each the only child of the one before.
std::string nested_gltf(int depth)
{
	std::string nodes;
	// Node i lists i+1 as its only child, and the last node is an empty object, so depth nodes are
	// made. For depth 3 this gives {"children":[1]},{"children":[2]},{}.
	for (int i = 0; i < depth - 1; i++)
		nodes += "{\"children\":[" + std::to_string(i + 1) + "]},";
	return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],"
	       "\"nodes\":[" + nodes + "{}]}";
}

// One textured triangle whose image is embedded with the given MIME type.
std::string gltf_with_image_type(const std::string &mime)
{
	// Three corners and their texture coordinates, as base64 floats.
	const char *buffer = "AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAAAAAAAAAAAAIA/"
	                     "AAAAAAAAAAAAAIA/";
	const char *png = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8/5+hHgAH"
	                  "ggJ/PchI7wAAAABJRU5ErkJggg==";
	// The 60-byte buffer is split into a 36-byte view for three float VEC3 positions (3×3×4 bytes)
	// and a 24-byte view for three float VEC2 coordinates (3×2×4). 5126 is glTF's float component
	// type.
	return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],"
	       "\"nodes\":[{\"mesh\":0}],\"meshes\":[{\"primitives\":[{\"attributes\":"
	       "{\"POSITION\":0,\"TEXCOORD_0\":1},\"material\":0}]}],"
	       "\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0}}}],"
	       "\"textures\":[{\"source\":0}],"
	       "\"images\":[{\"uri\":\"data:" + mime + ";base64," + png + "\"}],"
	       "\"buffers\":[{\"byteLength\":60,\"uri\":"
	       "\"data:application/octet-stream;base64," + buffer + "\"}],"
	       "\"bufferViews\":[{\"buffer\":0,\"byteLength\":36},"
	       "{\"buffer\":0,\"byteOffset\":36,\"byteLength\":24}],"
	       "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":3,"
	       "\"type\":\"VEC3\",\"min\":[0,0,0],\"max\":[1,1,0]},"
	       "{\"bufferView\":1,\"componentType\":5126,\"count\":3,\"type\":\"VEC2\"}]}";
}

// A case names the file to write and its bytes, the one stderr line expected, and whether it only
// holds when an address-space limit is in force.
struct crafted_file {
	const char *name;
	std::string file, bytes, err;
	bool needs_memory_limit;
};

TEST(crafted_files, end_in_one_line_and_leave_the_folder_as_it_was)
{
	const crafted_file cases[] = {
	        {"text PLY claiming 250,000,000 faces", "in.ply",
	         ply_claiming_faces("ascii", "250000000") + "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n",
	         "tvkconv: in.ply: the reader used more than 256 MB\n", true},
	        {"binary PLY claiming 250,000,000 faces", "in.ply",
	         ply_claiming_faces("binary_little_endian", "250000000") + std::string(36, '\0'),
	         "tvkconv: in.ply: the reader used more than 256 MB\n", true},
	        {"glTF of 20,000 nested nodes", "in.gltf", nested_gltf(20000),
	         "tvkconv: in.gltf: the reader crashed (SIGSEGV)\n", false},
	        {"embedded image of MIME type png", "in.gltf", gltf_with_image_type("png"),
	         "tvkconv: in.gltf: the reader crashed (SIGSEGV)\n", false},
	};
	for (const crafted_file &c : cases) {
		SCOPED_TRACE(c.name);
		if (c.needs_memory_limit && !memory_is_limited())
			continue;
		scratch_dir dir;
		dir.write(c.file, c.bytes);
		// kept.tvk is given as the output and already holds content. A failing conversion must
		// neither replace nor remove it.
		dir.write("kept.tvk", "an older model");
		std::vector<std::string> before = dir.names();
		run_result r = run_tvkconv({c.file, "kept.tvk"}, dir.path);
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(r.err, c.err);
		EXPECT_EQ(r.out, "");
		// Comparing the names before and after shows that no temporary or partial output file
		// remains.
		EXPECT_EQ(dir.names(), before);
		EXPECT_EQ(read_file(dir / "kept.tvk"), "an older model");
	}
}

// The same triangle with its image's proper type converts, so the crash
// above is the type's doing.
TEST(crafted_files, the_image_type_fixture_converts_when_the_type_is_proper)
{
	scratch_dir dir;
	dir.write("in.gltf", gltf_with_image_type("image/png"));
	run_result r = run_tvkconv({"in.gltf", "out.tvk"}, dir.path);
	EXPECT_EQ(r.status, 0) << r.err;
	// The embedded image is written beside the output as out-0.png, and that name is the only line
	// printed.
	EXPECT_EQ(r.out, "out-0.png\n");
}

struct child_case {
	const char *name;
	reader_limits limits;
	// attempt runs inside the child after it has already created an output file.
	std::function<void(const std::string &dir)> attempt;
	std::string err;
};

// Because spun is volatile, the compiler cannot drop the spin loop or the otherwise unused
// gigabyte allocation.
volatile unsigned long spun;

TEST(reader_child, refuses_what_a_reader_never_does_and_names_how_it_ended)
{
	const child_case cases[] = {
	        {"runs a program", {}, [](const std::string &) {
		         char *argv[] = {const_cast<char *>("true"), nullptr};
		         execv("/bin/true", argv);
	         }, "IN: the reader tried a forbidden system call (execve)"},
	        {"makes a file", {}, [](const std::string &dir) {
		         open((dir + "/made").c_str(), O_WRONLY | O_CREAT, 0666);
	         }, "IN: the reader tried a forbidden system call (openat)"},
	        {"opens a socket", {}, [](const std::string &) {
		         socket(AF_INET, SOCK_STREAM, 0);
	         }, "IN: the reader tried a forbidden system call (socket)"},
	        {"aborts", {}, [](const std::string &) { std::abort(); },
	         "IN: the reader crashed (SIGABRT)"},
	        {"throws", {}, [](const std::string &) { throw std::runtime_error("broken"); },
	         "IN: the reader failed: broken"},
	        {"spins", {0, 1}, [](const std::string &) {
		         for (;;)
			         spun = spun + 1;
	         }, "IN: the reader took more than 1 s of CPU"},
	        {"takes a gigabyte", {64 << 20, 0}, [](const std::string &) {
		         std::vector<char> v(1 << 30);
		         spun = (unsigned long)v.data();
	         }, "IN: the reader used more than 64 MB"},
	};
	for (const child_case &c : cases) {
		SCOPED_TRACE(c.name);
		if (c.limits.address_space != 0 && !memory_is_limited())
			continue;
		scratch_dir dir;
		// The "IN" label begins each error text the child reports, as every expected err shows.
		conversion_result r = run_reader_child("IN", c.limits, [&](output_files &files) {
			std::string e;
			// Half a model goes into out.tvk before the attempt fails, so the check below also
			// shows that the partial file is removed.
			std::fputs("half a model", output_create(files, dir / "out.tvk", e));
			c.attempt(dir.path);
			return conversion_result();
		});
		EXPECT_EQ(r.error, c.err);
		// The folder must be empty afterwards: out.tvk is gone, and "made" was never created.
		EXPECT_EQ(dir.names(), std::vector<std::string>{});
	}
}

} // namespace
