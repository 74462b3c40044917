// Fixtures, runs and expected outputs shared by the end-to-end tests.
#ifndef E2E_SUPPORT_H
#define E2E_SUPPORT_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "flt_writer.h"
#include "run_program.h"
#include "scratch_dir.h"
#include "texture_list_bytes.h"

void write_flt(const std::string &path, const flt_writer &w);

// Runs the built program in dir; any folder in opts is replaced by dir.
run_result run_sarnic(const std::string &dir, const std::vector<std::string> &args,
                      const run_options &opts = {});

extern const std::string banner;
extern const std::string usage;
extern const std::string done;
std::string cannot_open_input(const std::string &name);
std::string cannot_open_output(const std::string &name);
std::string processing_file(const std::string &master);
std::string processing_lod(int number, const std::string &name);

// A level file: a header, one texture palette record per name and one
// textured triangle.
flt_writer level_file(const std::vector<std::string> &textures);
// A master file: a header and one level-of-detail record per reference,
// each followed by an external reference naming it, inside push and pop.
flt_writer master_file(const std::vector<std::string> &references);

#endif
