// Writes the inputs of the end-to-end runs that compare a cross-built
// tvkdump, Sarnic and lstdump with the native ones: files whose every multi-byte
// value is one that a host of the other byte order would misread.
//
// Usage: make_cross_inputs <output folder>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "flt_writer.h"
#include "texture_list_bytes.h"
#include "tvk_writer.h"

namespace {

std::string dir;

bool write_flt(const flt_writer &w, const std::string &name)
{
	return flt_write_file(w, dir + "/" + name);
}

bool write_bytes(const std::string &bytes, const std::string &name)
{
	return tvk_write_file(std::vector<unsigned char>(bytes.begin(), bytes.end()), dir + "/" + name);
}

// A record of every kind that has a conversion table, its body filled
// with bytes that differ from each other, then texture palette records
// between them.
flt_writer every_record_kind()
{
	static const struct {
		uint16_t opcode, length;
	} kinds[] = {{1, 260}, {2, 32},   {4, 28},   {5, 64},   {14, 376}, {32, 2180},
	             {49, 68}, {55, 48},  {63, 212}, {66, 11780}, {67, 8}, {68, 40},
	             {69, 48}, {70, 56},  {71, 48},  {72, 22},  {73, 72},  {74, 56},
	             {78, 56}, {80, 48},  {82, 152}, {96, 28},  {105, 16}, {113, 84},
	             {33, 17}, {10, 4},   {200, 9}};
	flt_writer w;
	int n = 0;
	for (const auto &k : kinds) {
		size_t r = flt_add_record(w, k.opcode, k.length);
		for (size_t i = 4; i < k.length; i++)
			flt_put8(w, r + i, (uint8_t)(i * 29 + k.opcode));
		if (k.opcode == 96)
			flt_put32(w, r + 16, 2);	// two masks: reported
		flt_add_texture(w, "maps/kind" + std::to_string(n) + ".rgb", n);
		n++;
	}
	// Names met before, one cut at 31 characters, a Windows path, an
	// empty base name, and a record longer than 32767 bytes.
	flt_add_texture(w, "/other/kind3.rgb");
	flt_add_texture(w, "x/" + std::string(40, 'n') + ".rgb");
	flt_add_texture(w, std::string(31, 'n') + "-same-first-31");
	flt_add_texture(w, "C:\\maps\\wall.rgb");
	flt_add_texture(w, "folder/");
	size_t big = flt_add_record(w, 64, 40000);
	flt_put_string(w, big + 4, "big/record.rgb");
	flt_add_record(w, 96, 28);	// one mask: nothing said
	flt_put32(w, w.bytes.size() - 12, 1);
	flt_add_texture(w, "last.rgb");
	w.bytes.push_back(0);	// a header cut short
	w.bytes.push_back(64);
	return w;
}

// Names that fill their 200-byte field and run on over the numeric words
// after it: a texture palette alone in its file, and a master whose second
// level is named so. Read after conversion, they would differ by host.
bool write_unended_names()
{
	const std::string field(200, 'x');
	flt_writer palette;
	size_t t = flt_add_record(palette, 64, FLT_TEXTURE_PALETTE_SIZE);
	flt_put_string(palette, t + 4, field + "/ABCDEFGHIJK");
	flt_writer master = flt_master_file({"plain.flt"}, 10.0);
	flt_add_lod(master, 20.0, 10.0);
	size_t r = flt_add_record(master, 63, FLT_EXTERNAL_REFERENCE_SIZE);
	flt_put_string(master, r + 4, field + "/lod.flt");
	flt_level level;
	level.textures = {"maps/plain.rgb"};
	flt_level unended = level;
	unended.textures = {"maps/lod.rgb"};
	return write_flt(palette, "unended_name.flt") && write_flt(master, "unended.FLT") &&
	       write_flt(flt_level_file(level), "plain.flt") &&
	       write_flt(flt_level_file(unended), "lod.flt") &&
	       write_bytes("1 unended.flt\n", "unended.lst");
}

// Level-of-detail master and level files, as a model list names them.
bool write_models()
{
	const char *list = "1 crate.flt Crate\r\n2 barrel.flt\n3 missing_textures.flt Empty\n";
	if (!write_bytes(list, "models.lst"))
		return false;
	flt_level crate;
	crate.textures = {"/tex/wood.rgb", "/tex/nails.rgb", "/tex/shared.rgb"};
	crate.faces = 40;
	crate.corners = 4;
	crate.mixed_vertices = true;
	flt_level barrel = crate;
	barrel.textures = {"/tex/steel.rgb", "/tex/shared.rgb", "/tex/wood.rgb"};
	barrel.faces = 7;
	barrel.corners = 3;
	flt_level bare;
	bare.textures = {};
	return write_flt(flt_master_file({"/db/crate_hi.flt", "/db/crate_lo.flt"}, 100.0),
	                 "crate.FLT") &&
	       write_flt(flt_level_file(crate), "crate_hi.flt") &&
	       write_flt(flt_level_file(barrel), "crate_lo.flt") &&
	       write_flt(flt_master_file({"barrel_0.flt"}, 250.5), "barrel.FLT") &&
	       write_flt(flt_level_file(barrel), "barrel_0.flt") &&
	       write_flt(flt_master_file({"bare.flt", "bare.flt"}, 1.0), "missing_textures.FLT") &&
	       write_flt(flt_level_file(bare), "bare.flt");
}

// Texture lists to insert into: identifiers out of order, one above
// next_id, a name that fills its 32 bytes, and lists cut short.
bool write_lists()
{
	std::vector<texture_row> rows = {{7, "wood.rgb"}, {1, "kind3.rgb"}, {300000, "z.rgb"},
	                                 {-5, "negative.rgb"}, {2, std::string(32, 'f')}};
	std::string odd = texture_list_bytes(2, rows, 32);
	std::string big_first = texture_list_bytes(0x12345678, {{0x01020304, "a.rgb"}});
	// For lstdump's checks: a name and an identifier twice, a name cut at
	// 31 characters, escaped names, bytes after the end mark; and an
	// identifier of -1 that ends its list early.
	std::string problems =
	    texture_list_bytes(3, {{0, "wood.rgb"}, {0x01000000, std::string(31, 'c')},
	                           {2, "tab\tline\nback\\"}, {0, "wood.rgb"}, {1, "\xff\xc3\xa9"}}) +
	    "\x01\x02\x03";
	std::string early = texture_list_bytes(3, {{0, "a.rgb"}, {-1, "b.rgb"}, {0x02000000, "c.rgb"}});
	return write_bytes(odd, "odd.lst") && write_bytes(big_first, "big_first.lst") &&
	       write_bytes(odd.substr(0, 4 + 36 + 10), "cut.lst") &&
	       write_bytes(odd.substr(0, 2), "stub.lst") && write_bytes(problems, "problems.lst") &&
	       write_bytes(early, "early.lst");
}

tvk_header header_with(int seed)
{
	tvk_header h{};
	int32_t *words = (int32_t *)&h;
	for (size_t i = 0; i < sizeof h / 4; i++)
		words[i] = (int32_t)(0x01020304u * (uint32_t)(i + 1) * (uint32_t)seed) - (int32_t)i;
	h.ObjectMin[0] = -1.5f * (float)seed;
	h.ObjectMax[2] = 1e30f;
	h.ObjectRadius = 0.1f + (float)seed;
	h.Unknown1 = -0.0f;
	h.Unknown2 = std::nanf("");
	h.Unknown3 = INFINITY;
	return h;
}

// Header dumps: models built by the writer, headers of odd values, and
// files too short for a header.
bool write_tvk_files()
{
	bool ok = true;
	for (int seed = 1; seed <= 4; seed++) {
		tvk_writer w;
		tvk_set_header(w, header_with(seed));
		ok = ok && tvk_write_file(w, dir + "/header" + std::to_string(seed) + ".tvk");
	}
	tvk_writer m;
	uint32_t coords = tvk_add_coords(m, {{1, 2, 3}, {-4, 5, -6}});
	uint32_t vertices = tvk_add_vertices(m, {{1, {0, 0, 1}, {0.5f, 0.25f}}});
	uint32_t polygon = tvk_add_polygon(m, 3, {0, 0, 0});
	uint32_t root = tvk_add_bead(m, TVK_BEAD_POLYGON, polygon);
	tvk_set_model_header(m, 1, 2, root, vertices, coords, 12.5f);
	ok = ok && tvk_write_file(m, dir + "/model.tvk");
	std::vector<unsigned char> cut = m.bytes;
	cut.resize(139);
	return ok && tvk_write_file(cut, dir + "/short.tvk") &&
	       tvk_write_file(std::vector<unsigned char>(), dir + "/empty.tvk");
}

} // namespace

int main(int argc, char **argv)
{
	if (argc != 2) {
		std::fprintf(stderr, "usage: make_cross_inputs <output folder>\n");
		return 2;
	}
	dir = argv[1];
	if (!write_flt(every_record_kind(), "every_kind.flt") || !write_models() || !write_lists() ||
	    !write_tvk_files() || !write_unended_names()) {
		std::fprintf(stderr, "make_cross_inputs: cannot write into %s\n", dir.c_str());
		return 1;
	}
	return 0;
}
