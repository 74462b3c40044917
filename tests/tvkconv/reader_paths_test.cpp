// A model may make its reader open only files beneath its own folder or a
// folder given with -I: buffers, material libraries and textures that lie
// elsewhere, by "..", by an absolute path or through a link, are refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "conv_support.h"
#include "landlock.h"
#include "reader_paths.h"
#include "scratch_dir.h"

namespace {

// One triangle's three positions, as little-endian floats.
std::string triangle_bytes()
{
	const float p[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
	return std::string(reinterpret_cast<const char *>(p), sizeof p);
}

// A glTF whose one triangle is read from the buffer at uri.
std::string gltf_with_buffer(const std::string &uri)
{
	return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)"
	       R"("nodes":[{"mesh":0}],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
	       R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3",)"
	       R"("min":[0,0,0],"max":[1,1,0]}],)"
	       R"("bufferViews":[{"buffer":0,"byteLength":36}],)"
	       R"("buffers":[{"uri":")" + uri + R"(","byteLength":36}]})";
}

const char *triangle_obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl m\nf 1 2 3\n";

// dir/model holds the models; dir/shared and dir itself are outside it.
void fill(const scratch_dir &dir)
{
	ASSERT_EQ(mkdir((dir / "model").c_str(), 0777), 0);
	ASSERT_EQ(mkdir((dir / "shared").c_str(), 0777), 0);
	dir.write("secret.bin", triangle_bytes());
	dir.write("secret.png", "not an image");
	dir.write("secret.mtl", "newmtl m\nKd 1 0 0\n");
	dir.write("shared/tri.bin", triangle_bytes());
	dir.write("model/tri.bin", triangle_bytes());
	ASSERT_EQ(symlink("../secret.bin", (dir / "model/link.bin").c_str()), 0);
	const std::string up = "../../../../../../../../../../";
	dir.write("model/own.gltf", gltf_with_buffer("tri.bin"));
	dir.write("model/climbs.gltf", gltf_with_buffer(up + "etc/passwd"));
	dir.write("model/absolute.gltf", gltf_with_buffer("/etc/passwd"));
	dir.write("model/link.gltf", gltf_with_buffer("link.bin"));
	dir.write("model/sibling.gltf", gltf_with_buffer("../shared/tri.bin"));
	dir.write("model/missing.gltf", gltf_with_buffer("sub/../../none/x.bin"));
	dir.write("model/climbs.obj", std::string("mtllib ../secret.mtl\n") + triangle_obj);
	dir.write("model/texture.mtl", "newmtl m\nmap_Kd ../secret.png\n");
	dir.write("model/texture.obj", std::string("mtllib texture.mtl\n") + triangle_obj);
	dir.write("shared/wall.png", "not an image");
	dir.write("model/wall.png", "not an image");
	dir.write("model/beside.mtl", "newmtl m\nmap_Kd ../shared/wall.png\n");
	dir.write("model/beside.obj", std::string("mtllib beside.mtl\n") + triangle_obj);
}

struct reader_case {
	const char *name;
	std::vector<std::string> args;
	int status;
	std::string err;
	std::string out = "";
};

class reader_files : public testing::TestWithParam<reader_case> {};

TEST_P(reader_files, are_read_only_beneath_the_allowed_folders)
{
	const reader_case &c = GetParam();
	scratch_dir dir;
	fill(dir);
	run_result r = run_tvkconv(c.args, dir.path);
	EXPECT_EQ(r.status, c.status);
	EXPECT_EQ(r.err, c.err);
	EXPECT_EQ(r.out, c.out);
	EXPECT_EQ(file_exists(dir / "out.tvk"), c.status == 0);
}

const std::string up = "../../../../../../../../../../";

INSTANTIATE_TEST_SUITE_P(
	tvkconv, reader_files,
	testing::Values(
		reader_case{"own_buffer", {"model/own.gltf", "out.tvk"}, 0, ""},
		reader_case{"climbing_buffer", {"model/climbs.gltf", "out.tvk"}, 1,
	                "tvkconv: model/climbs.gltf: the model names model/" + up +
	                        "etc/passwd, outside model\n"},
		// The reader takes an absolute uri from the model's folder too.
		reader_case{"absolute_buffer", {"model/absolute.gltf", "out.tvk"}, 1,
	                "tvkconv: model/absolute.gltf: GLTF: could not open referenced file "
	                "\"/etc/passwd\"\n"},
		reader_case{"link_leading_out", {"model/link.gltf", "out.tvk"}, 1,
	                "tvkconv: model/link.gltf: the model names model/link.bin, outside model\n"},
		reader_case{"sibling_folder", {"model/sibling.gltf", "out.tvk"}, 1,
	                "tvkconv: model/sibling.gltf: the model names model/../shared/tri.bin, "
	                "outside model\n"},
		// Refused for where it leads, though nothing is there to read.
		reader_case{"missing_outside", {"model/missing.gltf", "out.tvk"}, 1,
	                "tvkconv: model/missing.gltf: the model names model/sub/../../none/x.bin, "
	                "outside model\n"},
		reader_case{"sibling_folder_given", {"-I", "shared", "model/sibling.gltf", "out.tvk"}, 0,
	                ""},
		reader_case{"other_folder_given",
	                {"-I", "model", "model/sibling.gltf", "out.tvk"}, 1,
	                "tvkconv: model/sibling.gltf: the model names model/../shared/tri.bin, "
	                "outside model and the folders given by -I\n"},
		reader_case{"climbing_material_library", {"model/climbs.obj", "out.tvk"}, 1,
	                "tvkconv: model/climbs.obj: the model names model/../secret.mtl, "
	                "outside model\n"},
		// An image tvkconv only names for gyrel; most name the author's
		// disk, so one outside is as good as missing.
		reader_case{"texture_outside", {"model/texture.obj", "out.tvk"}, 0,
	                "tvkconv: model/texture.obj: texture ../secret.png not found; its polygons "
	                "are untextured\n"},
		reader_case{"texture_outside_with_one_beside", {"model/beside.obj", "out.tvk"}, 0, "",
	                "model/wall.png\n"},
		reader_case{"texture_in_folder_given",
	                {"-I", "shared", "model/beside.obj", "out.tvk"}, 0, "", "model/../shared/wall.png\n"},
		reader_case{"missing_folder_given", {"-I", "none", "model/own.gltf", "out.tvk"}, 1,
	                "tvkconv: none: No such file or directory\n"},
		reader_case{"file_given_as_folder", {"-I", "secret.bin", "model/own.gltf", "out.tvk"}, 1,
	                "tvkconv: secret.bin: Not a directory\n"}),
	[](const testing::TestParamInfo<reader_case> &i) { return std::string(i.param.name); });

// What the fenced child could do, one bit each; 0 is everything it should.
enum : int {
	READ_OUTSIDE = 1,
	NOT_EACCES = 2,
	NO_READ_INSIDE = 4,
	NO_WRITE_BESIDE_OUT = 8,
	WROTE_OUTSIDE = 16,
	UNSUPPORTED = 100,
	FAILED = 101,
};

int fenced_child(const scratch_dir &dir)
{
	reader_paths paths;
	std::string e = make_reader_paths(dir / "model/own.gltf", {}, paths);
	if (!e.empty())
		return FAILED;
	restriction r = restrict_reader_files(paths, dir / "shared/out.tvk", e);
	if (r != restriction::applied)
		return r == restriction::unsupported ? UNSUPPORTED : FAILED;
	int bits = 0;
	int fd = open((dir / "secret.bin").c_str(), O_RDONLY);
	if (fd >= 0)
		bits |= READ_OUTSIDE;
	else if (errno != EACCES)
		bits |= NOT_EACCES;
	if (open("/etc/passwd", O_RDONLY) >= 0)
		bits |= READ_OUTSIDE;
	if (open((dir / "model/tri.bin").c_str(), O_RDONLY) < 0)
		bits |= NO_READ_INSIDE;
	if (open((dir / "shared/out.tvk").c_str(), O_RDWR | O_CREAT | O_EXCL, 0666) < 0 ||
	    rename((dir / "shared/out.tvk").c_str(), (dir / "shared/out2.tvk").c_str()) != 0)
		bits |= NO_WRITE_BESIDE_OUT;
	if (open((dir / "model/new").c_str(), O_WRONLY | O_CREAT, 0666) >= 0)
		bits |= WROTE_OUTSIDE;
	return bits;
}

// The fence is the kernel's and cannot be lifted, so it is tried in a child.
TEST(landlock, fences_the_process_where_the_kernel_has_it)
{
	scratch_dir dir;
	fill(dir);
	pid_t pid = fork();
	ASSERT_GE(pid, 0);
	if (pid == 0)
		_exit(fenced_child(dir));
	int status = 0;
	ASSERT_EQ(waitpid(pid, &status, 0), pid);
	ASSERT_TRUE(WIFEXITED(status));
	if (WEXITSTATUS(status) == UNSUPPORTED)
		GTEST_SKIP() << "this kernel has no Landlock; only the IO hook fences the reader";
	EXPECT_EQ(WEXITSTATUS(status), 0) << "see the bits in fenced_child";
}

} // namespace
