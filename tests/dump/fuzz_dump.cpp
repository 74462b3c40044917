// Fuzzes header decoding and printing: any 140 bytes must give a complete
// listing of 31 lines and an empty line, whatever the values.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tvk_dump.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
	unsigned char bytes[TVK_HEADER_SIZE] = {};
	if (size > 0)
		std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
	char *text = nullptr;
	size_t len = 0;
	FILE *out = open_memstream(&text, &len);
	if (out == nullptr)
		return 0;
	int printed = tvk_print_header(out, tvk_decode_header(bytes));
	std::fclose(out);
	size_t lines = 0;
	for (size_t i = 0; i < len; i++)
		lines += text[i] == '\n';
	if (printed < 0 || (size_t)printed != len || lines != 32 ||
	    std::strncmp(text, "TotalSize = ", 12) != 0 ||
	    std::strcmp(text + len - 2, "\n\n") != 0)
		std::abort();
	std::free(text);
	return 0;
}
