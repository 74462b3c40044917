#include "e2e_support.h"

#include <stdexcept>

void write_flt(const std::string &path, const flt_writer &w)
{
	if (!flt_write_file(w, path))
		throw std::runtime_error("cannot write " + path);
}

run_result run_sarnic(const std::string &dir, const std::vector<std::string> &args,
                      const run_options &opts)
{
	run_options in_dir = opts;
	in_dir.dir = dir;
	return run_program(SARNIC_PATH, args, in_dir);
}

const std::string banner = "\nSarnic v1.0 by Tavimor\n\n";
const std::string usage = "Usage: Sarnic fltlistfile [options]\n"
                          "options:\n"
                          "-s            --> Input is an flt file not file list\n"
                          "-otexlistfile --> texlistfile is output file (Default is texture.lst)\n"
                          "-i            --> Insert texture into the existing list\n";
const std::string done = "Done\n";

std::string cannot_open_input(const std::string &name)
{
	return "Can not open input file " + name + "\n";
}

std::string cannot_open_output(const std::string &name)
{
	return "Can not open output file " + name + "\n";
}

std::string processing_file(const std::string &master)
{
	return "Processing file " + master + "\n";
}

std::string processing_lod(int number, const std::string &name)
{
	return "\tProcessing LOD #" + std::to_string(number) + " (" + name + ")\n";
}

static void put_le32(std::string &s, int32_t v)
{
	uint32_t u = (uint32_t)v;
	for (int i = 0; i < 4; i++)
		s.push_back((char)(u >> (8 * i)));
}

std::string texture_list(int32_t next_id, const std::vector<texture_row> &rows)
{
	std::string s;
	put_le32(s, next_id);
	for (const texture_row &row : rows) {
		put_le32(s, row.first);
		std::string name = row.second.substr(0, 31);
		name.resize(32, '\0');
		s += name;
	}
	put_le32(s, -1);
	return s;
}

flt_writer level_file(const std::vector<std::string> &textures)
{
	flt_writer w;
	flt_add_header(w);
	for (size_t i = 0; i < textures.size(); i++)
		flt_add_texture(w, textures[i], (int32_t)i);
	size_t palette = flt_add_record(w, 67, 8);
	flt_put32(w, palette + 4, 8 + 3 * FLT_VERTEX_SIZE);
	size_t v0 = flt_add_vertex(w, 0, 0, 0) - palette;
	size_t v1 = flt_add_vertex(w, 1, 0, 0) - palette;
	size_t v2 = flt_add_vertex(w, 0, 1, 0) - palette;
	flt_add_push(w);
	flt_add_record(w, 4, 28);
	flt_add_push(w);
	flt_add_face(w, textures.empty() ? -1 : 0);
	flt_add_push(w);
	flt_add_vertex_list(w, {(uint32_t)v0, (uint32_t)v1, (uint32_t)v2});
	flt_add_pop(w);
	flt_add_pop(w);
	flt_add_pop(w);
	return w;
}

flt_writer master_file(const std::vector<std::string> &references)
{
	return flt_master_file(references, 100.0);
}
