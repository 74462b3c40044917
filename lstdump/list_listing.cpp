#include "list_listing.h"

#include <cinttypes>

#include "printable_name.h"

bool has_first_word(const texture_list &list)
{
	// Parsing stops at the length of the bytes when they end early, and
	// after the end mark otherwise, so fewer than a word's bytes means the
	// first word was never there.
	return list.end_offset >= (size_t)TEXTURE_LIST_WORD_SIZE;
}

bool print_listing(FILE *out, const texture_list &list)
{
	if (!has_first_word(list))
		return !std::ferror(out);
	std::fprintf(out, "next\t%" PRId32 "\n", list.next_id);
	for (const texture_list_entry &e : list.entries) {
		std::string name = printable_name(e.name());
		std::fprintf(out, "%" PRId32 "\t%s\n", e.id, name.c_str());
		if (std::ferror(out))
			return false;
	}
	return !std::ferror(out);
}
