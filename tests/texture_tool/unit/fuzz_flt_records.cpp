// Any bytes as an OpenFlight file: scanned for textures the way a
// level-of-detail file is, and read as a master file for its levels.
#include <cstdlib>
#include <cstring>

#include "binary_file.h"
#include "byte_order.h"
#include "flt_record.h"
#include "fuzz_input.h"
#include "model_list.h"
#include "texture_registry.h"

// Records are read until eof turns nonzero. A null record, or a buffer under 4 bytes, aborts the
// run. Each record passes through register_texture, then convert_record, before it is freed, and
// the registry is cleared at the end.
static void scan(const std::string &path)
{
	binary_file file;
	if (!file.open_in(path.c_str()))
		std::abort();
	texture_registry registry;
	size_t records = 0;
	while (file.eof() == 0) {
		flt_record *record = read_record(file);
		if (!record)
			std::abort();
		if (record_buffer_size(record) < 4)
			std::abort();
		register_texture(registry, record);
		convert_record(record);
		free_record(record);
		records++;
	}
	clear_registry(registry);
	(void)records;
}

// The master is the m.FLT that the caller wrote. find_lods must succeed with at least one entry,
// every name must end within LOD_NAME_SIZE, and count must equal the number of linked entries.
static void find_levels(const fuzz_scratch &scratch)
{
	lod_list lods;
	std::string model = scratch.file("m");
	if (find_lods(model.c_str(), lods) != LODS_FOUND || lods.count < 1)
		std::abort();
	int n = 0;
	for (const lod_entry *e = lods.first; e; e = e->next, n++)
		if (strnlen(e->name, LOD_NAME_SIZE) == LOD_NAME_SIZE)
			std::abort();
	if (n != lods.count)
		std::abort();
	free_lods(lods);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz_scratch scratch;
	scan(scratch.write("f.flt", data, size));
	// model_list_test shows make_master_name turning "m" into "m.FLT", so find_levels reads these
	// same bytes as the master file.
	scratch.write("m.FLT", data, size);
	find_levels(scratch);
	return 0;
}
