/*
 * Turns a parsed texture list into the entries gyrel numbers 0, 1, 2 and so on, and finds the file
 * of each. number_textures sorts the non-negative identifiers, walks them against the identifier
 * expected next, and reports negatives, duplicates and gaps through say while still collecting
 * by_number. texture_path then resolves one entry's name in the folder through find_any_case and
 * checks with stat that the match is a regular file.
 */
#include "texture_numbers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <utility>

#include "any_case.h"
#include "printable_name.h"

namespace {

// Identifiers first to last (first <= last) without an entry.
std::string missing(int64_t first, int64_t last)
{
	if (first == last)
		return identifier_words((int32_t)first) + " has no entry";
	return "identifiers " + std::to_string(first) + " to " + std::to_string(last) +
	       " have no entry";
}

// A file that gyrel can load: it opens what the path leads to.
bool regular_file(const std::string &path, const std::string &id, const problem_sink &say)
{
	struct stat st;
	// stat follows symbolic links, so a link to a regular file passes, as the file that gyrel
	// opens.
	if (stat(path.c_str(), &st) != 0) {
		say(id + ": " + printable_name(path) + ": " + std::strerror(errno));
		return false;
	}
	if (!S_ISREG(st.st_mode)) {
		say(id + ": " + printable_name(path) + " is not a regular file");
		return false;
	}
	return true;
}

} // namespace

bool number_textures(const texture_list &list, std::vector<const texture_list_entry *> &by_number,
                     const problem_sink &say)
{
	by_number.clear();
	bool ok = true;
	// The identifiers with their entries' places, sorted by identifier.
	std::vector<std::pair<int32_t, size_t>> order;
	order.reserve(list.entries.size());
	for (size_t i = 0; i < list.entries.size(); i++) {
		int32_t id = list.entries[i].id;
		if (id < 0) {
			say(identifier_words(id) + " is negative");
			ok = false;
		} else {
			order.emplace_back(id, i);
		}
	}
	// A stable sort keeps entries of one identifier in file order, so the first in the file is the
	// one kept.
	std::stable_sort(order.begin(), order.end(),
	                 [](const std::pair<int32_t, size_t> &a, const std::pair<int32_t, size_t> &b) {
		                 return a.first < b.first;
	                 });
	// Kept as int64_t so that id + 1 cannot overflow when id is INT32_MAX.
	int64_t next = 0;	// the identifier the next entry should have
	for (size_t k = 0; k < order.size(); k++) {
		int32_t id = order[k].first;
		// Sorted, so id < next only repeats the identifier just taken. For three entries of 2, the
		// second says it; the third sees order[k-2] is also 2 and stays silent.
		if (id < next) {
			// Said once, at the second of the entries.
			if (k < 2 || order[k - 2].first != id)
				say(identifier_words(id) + " has several entries");
			ok = false;
			continue;
		}
		// For identifiers 0 and 3, next is 1 at 3, giving "identifiers 1 to 2 have no entry".
		if (id > next) {
			say(missing(next, (int64_t)id - 1));
			ok = false;
		}
		by_number.push_back(&list.entries[order[k].second]);
		next = (int64_t)id + 1;
	}
	return ok;
}

bool texture_path(const std::string &folder, const texture_list_entry &e, std::string &path,
                  const problem_sink &say)
{
	const std::string id = identifier_words(e.id);
	const std::string name = e.name();
	// Checked before any lookup, so such a name never reaches the file system.
	if (name.find_first_of("/\n") != std::string::npos) {
		say(id + ": the name " + quoted_name(name) + " holds a '/' or a line feed");
		return false;
	}
	any_case_match m = find_any_case(join_path(folder, name));
	switch (m.result) {
	case ANY_CASE_EXACT:
	case ANY_CASE_ONE:
		path = m.path;
		return regular_file(path, id, say);
	case ANY_CASE_SEVERAL: {
		std::string names;
		for (const std::string &n : m.names)
			names += (names.empty() ? "" : ", ") + printable_name(n);
		say(id + ": several files match " + printable_name(join_path(folder, name)) +
		    " in any case: " + names);
		return false;
	}
	case ANY_CASE_NONE:
		break;
	}
	say(id + ": no file " + printable_name(join_path(folder, name)) + ", in any case");
	return false;
}
