// Writes a few well-formed inputs for each fuzz target, so the runs start
// from real structure.
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "flt_writer.h"
#include "texture_list_bytes.h"

// A failed mkdir is ignored, since the folder may already exist. A file that cannot be opened is
// silently left out.
static void save(const std::string &dir, const char *name, const std::string &bytes)
{
	mkdir(dir.c_str(), 0755);
	FILE *f = std::fopen((dir + "/" + name).c_str(), "wb");
	if (f) {
		std::fwrite(bytes.data(), 1, bytes.size(), f);
		std::fclose(f);
	}
}

static std::string text(const flt_writer &w)
{
	return std::string(w.bytes.begin(), w.bytes.end());
}

// The only argument is the root folder; any other argument count returns 2. Seeds go into one
// subfolder per fuzz target.
int main(int argc, char **argv)
{
	if (argc != 2)
		return 2;
	std::string root = argv[1];
	mkdir(root.c_str(), 0755);

	flt_writer scene;
	flt_add_header(scene);
	flt_add_texture(scene, "/maps/wall.rgb");
	flt_add_vertex(scene, 1, 2, 3);
	flt_add_face(scene, 0);
	flt_add_vertex_list(scene, {8, 48});
	// This adds a record of opcode 96 and length 28. flt_put32 then sets the value 2 sixteen bytes
	// past the offset that flt_add_record returned.
	size_t sw = flt_add_record(scene, 96, 28);
	flt_put32(scene, sw + 16, 2);
	flt_add_record(scene, 49, 68);
	flt_add_record(scene, 33, 9);
	flt_add_record(scene, 113, 84);
	save(root + "/flt_records", "scene", text(scene));

	flt_writer master;
	flt_add_header(master);
	// The master has two levels, each followed by an external reference, one absolute and one
	// relative.
	flt_add_lod(master, 0, 100);
	flt_add_external_ref(master, "/data/tank_hi.flt");
	flt_add_lod(master, 100, 500);
	flt_add_external_ref(master, "tank_lo.flt");
	save(root + "/flt_records", "master", text(master));

	save(root + "/texture_list", "two",
	     texture_list_bytes(2, {{0, "wall.rgb"}, {1, "grass.rgb"}}));

	// The model list mixes CR LF and LF line ends, an empty line, a line without a description, a
	// backslash path, and a closing 1A.
	save(root + "/model_list", "lines", "1 tank.flt Main battle tank\r\n2 truck.flt\n\n3 ..\\models\\ship.hi.flt x\x1a");
	return 0;
}
