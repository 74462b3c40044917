// Any bytes as a texture list loaded in insert mode. Whatever loads, the
// list written from it loads and writes again byte for byte.
#include <vector>

#include "binary_file.h"
#include "flt_record.h"
#include "fuzz_input.h"
#include "texture_registry.h"
#include <cstdlib>
#include <cstring>

static std::vector<unsigned char> load_and_write(const std::string &in, const std::string &out, bool add)
{
	texture_registry registry;
	binary_file file;
	if (load_texture_list(registry, file, in.c_str()) != 0)
		std::abort();
	if (add) {
		// One new texture, to exercise identifiers after whatever loaded.
		unsigned char buffer[216] = {};
		flt_record *record = (flt_record *)buffer;
		record->opcode = OPCODE_TEXTURE_REFERENCE_RECORD;
		record->length = 216;
		std::memcpy(buffer + 4, "fuzz/new.rgb", 12);
		register_texture(registry, record);
	}
	for (const texture_entry *e = registry.first; e; e = e->next)
		if (e->id == -1)
			std::abort();
	if (!file.open_out(out.c_str()) || write_texture_list(registry, file) != 0)
		std::abort();
	return read_bytes(out);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz_scratch scratch;
	std::string in = scratch.write("in.lst", data, size);
	std::string first = scratch.file("first.lst"), second = scratch.file("second.lst");
	std::vector<unsigned char> a = load_and_write(in, first, true);
	std::vector<unsigned char> b = load_and_write(first, second, false);
	if (a != b)
		std::abort();
	return 0;
}
