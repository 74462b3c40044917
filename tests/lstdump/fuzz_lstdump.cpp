// Any bytes as a texture list, through everything lstdump does with one
// but open files: the listing is one line per entry with two fields, every
// problem is one line, a list that does not end whole has one, and the
// texture numbering either numbers every identifier once or says why not,
// with about as many messages as entries at most, whatever the
// identifiers.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "list_check.h"
#include "list_listing.h"
#include "texture_numbers.h"

namespace {

void expect(bool condition)
{
	if (!condition)
		std::abort();
}

// Each line of the listing holds exactly one tab.
void check_listing(const texture_list &list)
{
	char *text = nullptr;
	size_t len = 0;
	FILE *out = open_memstream(&text, &len);
	if (out == nullptr)
		return;
	expect(print_listing(out, list));
	std::fclose(out);
	size_t lines = 0, tabs = 0;
	for (size_t i = 0; i < len; i++) {
		if (text[i] == '\t')
			tabs++;
		if (text[i] == '\n') {
			expect(tabs == 1);
			tabs = 0;
			lines++;
		}
	}
	expect(tabs == 0);
	expect(lines == (has_first_word(list) ? list.entries.size() + 1 : 0));
	std::free(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
	texture_list list;
	parse_texture_list(data, size, list);
	check_listing(list);

	size_t said = 0;
	auto one_line = [&said](const std::string &problem) {
		expect(!problem.empty() && problem.find('\n') == std::string::npos);
		said++;
	};
	size_t problems = 0;
	expect(check_texture_list(data, size, list, one_line, problems));
	expect(problems == said);
	expect(list.end == TEXTURE_LIST_WHOLE || problems > 0);
	expect(unended_problem(list).empty() ==
	       (list.end == TEXTURE_LIST_WHOLE || list.end == TEXTURE_LIST_TRAILING));

	said = 0;
	std::vector<const texture_list_entry *> by_number;
	bool numbered = number_textures(list, by_number, one_line);
	expect(said <= 2 * list.entries.size() + 1);
	expect(numbered == (said == 0));
	for (size_t i = 0; i < by_number.size(); i++)
		expect(numbered ? by_number[i]->id == (int32_t)i
		                : by_number[i]->id >= 0 && (i == 0 || by_number[i - 1]->id < by_number[i]->id));
	expect(by_number.size() <= list.entries.size());
	if (numbered)
		expect(by_number.size() == list.entries.size());
	return 0;
}
