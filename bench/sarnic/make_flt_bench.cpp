// Writes the Sarnic benchmark data: a model list of 10 models, each a master
// file with 3 levels of detail pointing at level files of about 10 MB made
// mostly of vertex records (all four kinds), faces and vertex lists, with a
// few texture palette records each. With -t, one level file that names n
// distinct textures instead, for the registry's growth.
//
// Usage: make_flt_bench <output folder> [megabytes per level file]
//        make_flt_bench -t <n> <output file>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "flt_writer.h"

namespace {

const int models = 10;
const int levels = 3;

// Quads whose vertex records take all four kinds, so that every vertex
// conversion counts, and a few texture names: some shared between models,
// some of their own.
flt_writer level_file(int model, int lod, size_t target_bytes)
{
	flt_level shape;
	shape.textures = {"/textures/common/ground.rgb", "/textures/common/metal.rgb",
	                  "/textures/model" + std::to_string(model) + "/skin.rgb",
	                  "/textures/model" + std::to_string(model) + "/lod" +
	                      std::to_string(lod) + ".rgb"};
	shape.faces = target_bytes / FLT_QUAD_FACE_BYTES;
	shape.corners = 4;
	shape.mixed_vertices = true;
	return flt_level_file(shape);
}

std::string level_name(int model, int lod)
{
	char name[32];
	std::snprintf(name, sizeof name, "bench%02d_lod%d.flt", model, lod);
	return name;
}

flt_writer master_file(int model)
{
	std::vector<std::string> references;
	for (int lod = 0; lod < levels; lod++)
		references.push_back("/bench/lod/" + level_name(model, lod));
	return flt_master_file(references, 500.0);
}

// n texture palette records of distinct names, all differing within their
// first 31 characters, between a few faces that use them.
int write_texture_file(long n, const char *path)
{
	if (n < 1) {
		std::fprintf(stderr, "make_flt_bench: -t needs a positive count\n");
		return 2;
	}
	flt_level level;
	level.textures.reserve((size_t)n);
	for (long i = 0; i < n; i++) {
		char name[40];
		std::snprintf(name, sizeof name, "/maps/area%02ld/tex%07ld.rgb", i % 97, i);
		level.textures.push_back(name);
	}
	level.faces = 100;
	if (!flt_write_file(flt_level_file(level), path)) {
		std::fprintf(stderr, "make_flt_bench: cannot write %s\n", path);
		return 1;
	}
	return 0;
}

} // namespace

int main(int argc, char **argv)
{
	if (argc == 4 && std::string(argv[1]) == "-t")
		return write_texture_file(std::atol(argv[2]), argv[3]);
	if (argc < 2 || argc > 3) {
		std::fprintf(stderr, "usage: make_flt_bench <output folder> [megabytes per level]\n"
		                     "       make_flt_bench -t <n> <output file>\n");
		return 2;
	}
	const std::string dir = argv[1];
	const size_t target = (size_t)((argc == 3 ? std::atof(argv[2]) : 10.0) * 1024 * 1024);
	std::string list;
	for (int model = 0; model < models; model++) {
		char stem[16];
		std::snprintf(stem, sizeof stem, "bench%02d", model);
		list += std::to_string(model + 1) + " " + stem + ".flt Benchmark model\n";
		if (!flt_write_file(master_file(model), dir + "/" + stem + ".FLT"))
			return 1;
		for (int lod = 0; lod < levels; lod++)
			if (!flt_write_file(level_file(model, lod, target), dir + "/" + level_name(model, lod))) {
				std::fprintf(stderr, "make_flt_bench: cannot write into %s\n", dir.c_str());
				return 1;
			}
	}
	FILE *f = std::fopen((dir + "/models.lst").c_str(), "wb");
	if (!f)
		return 1;
	std::fputs(list.c_str(), f);
	return std::fclose(f) == 0 ? 0 : 1;
}
