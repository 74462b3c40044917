// Writes the bundled OpenFlight samples: a model list of three models, the
// master files with their level-of-detail records and external references,
// and the level files with their texture palettes.
//
// Usage: make_flt_samples <output folder>
#include <cstdio>
#include <string>
#include <vector>

#include "flt_writer.h"

namespace {

struct level {
	std::string file;
	std::vector<std::string> textures;
	int faces;
};

// One quad per face, each face on its own vertices so the sizes of the
// levels differ the way real levels of detail do.
flt_writer level_file(const level &l)
{
	flt_level shape;
	shape.textures = l.textures;
	shape.faces = (size_t)l.faces;
	shape.corners = 4;
	return flt_level_file(shape);
}

// References name the levels with a folder, as modelling tools store them;
// the tool looks them up by base name beside the model list.
flt_writer master_file(const std::vector<level> &levels)
{
	std::vector<std::string> references;
	for (const level &l : levels)
		references.push_back("/models/lod/" + l.file);
	return flt_master_file(references, 200.0);
}

bool write(const std::string &dir, const std::string &name, const flt_writer &w)
{
	if (flt_write_file(w, dir + "/" + name))
		return true;
	std::fprintf(stderr, "make_flt_samples: cannot write %s/%s\n", dir.c_str(), name.c_str());
	return false;
}

} // namespace

int main(int argc, char **argv)
{
	if (argc != 2) {
		std::fprintf(stderr, "usage: make_flt_samples <output folder>\n");
		return 2;
	}
	const std::string dir = argv[1];
	const std::vector<level> tank = {
	    {"tank_hi.flt", {"/textures/tank/hull.rgb", "/textures/tank/tracks.rgb", "camo.rgb"}, 12},
	    {"tank_mid.flt", {"/textures/tank/hull.rgb", "/textures/tank/tracks.rgb"}, 6},
	    {"tank_lo.flt", {"/textures/tank/hull_lo.rgb"}, 2}};
	const std::vector<level> truck = {
	    {"truck_hi.flt", {"textures/cab.rgb", "textures/tarp.rgb", "textures/tyre.rgb"}, 8},
	    {"truck_lo.flt", {"textures/cab.rgb", "camo.rgb"}, 2}};
	const level tower = {"tower.flt", {"concrete.rgb", "/textures/roof.rgb"}, 4};

	bool ok = true;
	for (const std::vector<level> *model : {&tank, &truck})
		for (const level &l : *model)
			ok = write(dir, l.file, level_file(l)) && ok;
	ok = write(dir, "tank.FLT", master_file(tank)) && ok;
	ok = write(dir, "truck.FLT", master_file(truck)) && ok;
	// A model without levels of detail: its master holds no level record,
	// so the model file itself is scanned.
	ok = write(dir, "tower.FLT", master_file({})) && ok;
	ok = write(dir, tower.file, level_file(tower)) && ok;

	FILE *f = std::fopen((dir + "/models.lst").c_str(), "wb");
	if (!f)
		return 1;
	std::fputs("1 tank.flt Tracked vehicle, three levels of detail\n"
	           "2 truck.flt Supply truck, two levels of detail\n"
	           "3 tower.flt Watch tower, one level\n",
	           f);
	ok = std::fclose(f) == 0 && ok;
	return ok ? 0 : 1;
}
