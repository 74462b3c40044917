// Any bytes as a model list: every entry comes out bounded, and the
// reading ends.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "fuzz_input.h"
#include "model_list.h"
#include "text_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz_scratch scratch;
	std::string path = scratch.write("models.txt", data, size);
	text_stream list;
	if (!list.open_in(path.c_str()))
		std::abort();
	// Every entry takes at least one character of the file.
	size_t entries = 0;
	while (!list.eof()) {
		model_entry entry;
		int r = read_model_entry(list, entry);
		if (r != MODEL_ENTRY_READ)
			break;
		// A zero byte in the file ends a name early, possibly at once.
		size_t n = strnlen(entry.name, FILE_NAME_SIZE);
		if (n >= FILE_NAME_SIZE ||
		    strnlen(entry.description, DESCRIPTION_SIZE) >= DESCRIPTION_SIZE)
			std::abort();
		for (size_t i = 0; i < n; i++)
			if (std::isspace((unsigned char)entry.name[i]))
				std::abort();
		char master[MASTER_NAME_SIZE];
		if (make_master_name(entry.name, master) && strnlen(master, MASTER_NAME_SIZE) >= MASTER_NAME_SIZE)
			std::abort();
		if (++entries > size)
			std::abort();
	}
	list.close();
	return 0;
}
