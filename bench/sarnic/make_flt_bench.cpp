// Writes the Sarnic benchmark data: a model list of 10 models, each a master
// file with 3 levels of detail pointing at level files of about 10 MB made
// mostly of vertex records (all four kinds), faces and vertex lists, with a
// few texture palette records each.
//
// Usage: make_flt_bench <output folder> [megabytes per level file]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "flt_writer.h"

namespace {

const int models = 10;
const int levels = 3;

// Vertex records of the four kinds in turn, so their conversions all count.
size_t add_vertex(flt_writer &w, int kind, double x)
{
	static const struct {
		uint16_t opcode, length;
	} kinds[4] = {{68, 40}, {69, 56}, {70, 64}, {71, 48}};
	size_t r = flt_add_record(w, kinds[kind].opcode, kinds[kind].length);
	flt_put_double(w, r + 8, x);
	flt_put_double(w, r + 16, x * 0.5);
	flt_put_double(w, r + 24, 1.0);
	flt_put32(w, r + 32, 0x3f800000u);
	return r;
}

flt_writer level_file(int model, int lod, size_t target_bytes)
{
	flt_writer w;
	w.bytes.reserve(target_bytes + 4096);
	flt_add_header(w);
	// A few names shared between models, a few of their own.
	flt_add_texture(w, "/textures/common/ground.rgb", 0);
	flt_add_texture(w, "/textures/common/metal.rgb", 1);
	flt_add_texture(w, "/textures/model" + std::to_string(model) + "/skin.rgb", 2);
	flt_add_texture(w, "/textures/model" + std::to_string(model) + "/lod" +
	                       std::to_string(lod) + ".rgb", 3);
	size_t palette = flt_add_record(w, 67, 8);
	flt_add_push(w);
	flt_add_record(w, 4, 28);
	flt_add_push(w);
	// Faces of four vertices: 4 vertex records, a face, push, a vertex list
	// of four offsets, pop. The offsets are fixture data only.
	int kind = 0;
	for (uint32_t n = 0; w.bytes.size() < target_bytes; n++) {
		std::vector<uint32_t> offsets;
		for (int v = 0; v < 4; v++) {
			offsets.push_back((uint32_t)(add_vertex(w, kind, n + v) - palette));
			kind = (kind + 1) % 4;
		}
		flt_add_face(w, (int16_t)(n % 4));
		flt_add_push(w);
		flt_add_vertex_list(w, offsets);
		flt_add_pop(w);
	}
	flt_add_pop(w);
	flt_add_pop(w);
	return w;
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

} // namespace

int main(int argc, char **argv)
{
	if (argc < 2 || argc > 3) {
		std::fprintf(stderr, "usage: make_flt_bench <output folder> [megabytes per level]\n");
		return 2;
	}
	const std::string dir = argv[1];
	const size_t target = (size_t)(argc == 3 ? std::atof(argv[2]) : 10.0) * 1024 * 1024;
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
