/*
 * Writes built flt files to disk, runs the program with a given folder, and holds the exact text
 * the program prints. Tests build whole expected outputs by joining these strings.
 */
#include "e2e_support.h"

#include <stdexcept>

#include "help_version.h"

void write_flt(const std::string &path, const flt_writer &w)
{
	// Throwing stops a test before it runs on a missing or partial input.
	if (!flt_write_file(w, path))
		throw std::runtime_error("cannot write " + path);
}

run_result run_sarnic(const std::string &dir, const std::vector<std::string> &args,
                      const run_options &opts)
{
	// Copying opts keeps the caller's other settings while the folder is replaced by dir.
	run_options in_dir = opts;
	in_dir.dir = dir;
	return run_program(SARNIC_PATH, args, in_dir);
}

// The project's version, as --version gives it.
const std::string banner = std::string("\nSarnic v") + project_version() + " by Tavimor\n\n";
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

// A tab starts the line, and the number comes before the name in parentheses. For example,
// processing_lod(0, "a.flt") gives "\tProcessing LOD #0 (a.flt)\n".
std::string processing_lod(int number, const std::string &name)
{
	return "\tProcessing LOD #" + std::to_string(number) + " (" + name + ")\n";
}

flt_writer level_file(const std::vector<std::string> &textures)
{
	flt_level shape;
	shape.textures = textures;
	// Only the textures are set; every other field of shape keeps its default.
	return flt_level_file(shape);
}

flt_writer master_file(const std::vector<std::string> &references)
{
	return flt_master_file(references, 100.0);
}
