// Writes one grid mesh of n by n quads twice: as a tvk file and as a binary
// little-endian PLY file, so both loaders read the same model.
// usage: model_load_gen out-dir [n]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tvk_write.h"

namespace {

// A gently waved sheet so that normals and texture coordinates vary.
tvk_mesh make_grid(uint32_t n)
{
	tvk_mesh mesh;
	uint32_t side = n + 1;
	mesh.coords.reserve((size_t)side * side);
	mesh.vertices.reserve((size_t)side * side);
	for (uint32_t i = 0; i < side; i++) {
		for (uint32_t j = 0; j < side; j++) {
			float u = (float)j / n, v = (float)i / n;
			float x = 2 * u - 1, y = 2 * v - 1, z = 0.05f * std::sin(12 * u) * std::cos(12 * v);
			uint32_t id = (uint32_t)mesh.coords.size();
			mesh.coords.push_back({x, y, z});
			mesh.vertices.push_back({id, {0, 0, 1}, {u, 1 - v}});
		}
	}
	mesh.textures.reserve((size_t)n * n);
	mesh.indices.reserve((size_t)4 * n * n);
	mesh.starts.reserve((size_t)n * n + 1);
	for (uint32_t i = 0; i < n; i++) {
		for (uint32_t j = 0; j < n; j++) {
			uint32_t a = i * side + j;
			const uint32_t quad[4] = {a, a + 1, a + side + 1, a + side};
			tvk_mesh_add_polygon(mesh, 0, quad, 4);
		}
	}
	return mesh;
}

void put(FILE *f, const void *p, size_t n)
{
	std::fwrite(p, 1, n, f);
}

// Host order is written as is: the generator runs where the benchmark runs,
// and it refuses big-endian hosts below.
std::string write_ply(const tvk_mesh &mesh, FILE *f)
{
	size_t faces = tvk_mesh_polygon_count(mesh);
	std::fprintf(f,
	             "ply\nformat binary_little_endian 1.0\nelement vertex %zu\n"
	             "property float x\nproperty float y\nproperty float z\n"
	             "property float nx\nproperty float ny\nproperty float nz\n"
	             "property float s\nproperty float t\nelement face %zu\n"
	             "property list uchar uint vertex_indices\nend_header\n",
	             mesh.vertices.size(), faces);
	for (const tvk_vertex &v : mesh.vertices) {
		put(f, &mesh.coords[v.coord], 12);
		put(f, v.normal, 12);
		put(f, v.texcoord, 8);
	}
	for (size_t p = 0; p < faces; p++) {
		unsigned char count = (unsigned char)(mesh.starts[p + 1] - mesh.starts[p]);
		put(f, &count, 1);
		put(f, &mesh.indices[mesh.starts[p]], 4 * (size_t)count);
	}
	return std::fflush(f) == 0 && !std::ferror(f) ? "" : std::strerror(errno);
}

bool write_file(const std::string &path, const tvk_mesh &mesh, bool ply)
{
	FILE *f = std::fopen(path.c_str(), "wb");
	if (f == nullptr) {
		std::perror(path.c_str());
		return false;
	}
	std::string e = ply ? write_ply(mesh, f) : tvk_mesh_write(mesh, 4, f);
	if (std::fclose(f) != 0 && e.empty())
		e = std::strerror(errno);
	if (!e.empty())
		std::fprintf(stderr, "%s: %s\n", path.c_str(), e.c_str());
	return e.empty();
}

} // namespace

int main(int argc, char **argv)
{
	const uint32_t one = 1;
	if (*(const unsigned char *)&one != 1) {
		std::fprintf(stderr, "model_load_gen: little-endian hosts only\n");
		return 1;
	}
	if (argc < 2 || argc > 3) {
		std::fprintf(stderr, "usage: model_load_gen out-dir [quads-per-side]\n");
		return 1;
	}
	long n = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 1000;
	if (n < 1 || n > 4000) {
		std::fprintf(stderr, "model_load_gen: quads per side must be 1 to 4000\n");
		return 1;
	}
	tvk_mesh mesh = make_grid((uint32_t)n);
	std::string dir = argv[1];
	return write_file(dir + "/mesh.tvk", mesh, false) && write_file(dir + "/mesh.ply", mesh, true)
	               ? 0
	               : 1;
}
