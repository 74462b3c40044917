/*
 * Loads a texture list into two lookup maps and uses them both ways. read_list_numbers checks and
 * loads the list, and must fill the list_numbers before either other call. number_by_list turns a
 * mesh's texture numbers into list identifiers. files_by_list turns each identifier the model uses
 * back into an image file in a folder. Trouble with a single texture becomes a note and leaves it
 * untextured; only an unreadable or badly ended list is an error.
 */
#include "texture_numbers.h"

#include <cerrno>
#include <cstring>

#include "any_case.h"
#include "texture_list.h"
#include "texture_paths.h"
#include "export_textures.h"

namespace {

std::string list_reason(const texture_list &list)
{
	// Only TEXTURE_LIST_WHOLE passes; an empty list and a short one fall through to the same
	// message.
	switch (list.end) {
	case TEXTURE_LIST_WHOLE:
		return "";
	case TEXTURE_LIST_TRAILING:
		return "not a texture list: bytes follow its end mark";
	case TEXTURE_LIST_EMPTY:
	case TEXTURE_LIST_SHORT:
		break;
	}
	return "not a texture list: it ends before its end mark";
}

// A list's name must name a file of the folder itself, not climb out of it.
bool plain_file_name(const std::string &name)
{
	// Refusing "", ".", ".." and any '/' keeps join_path(folder, name) one entry directly inside
	// folder; a backslash is not treated as a separator here.
	return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The file in folder for a list's name, or "" with a note.
std::string list_file(const std::string &folder, int32_t id, const std::string &name,
                      std::vector<std::string> &notes)
{
	std::string what = "texture " + std::to_string(id) + " (" + name + ")";
	std::string untextured = "; its polygons are untextured";
	if (!plain_file_name(name)) {
		notes.push_back(what + " is no file name" + untextured);
		return "";
	}
	any_case_match m = find_any_case(join_path(folder, name));
	// On an ambiguous match the note lists the full paths and no file is taken.
	if (m.result == ANY_CASE_SEVERAL) {
		for (std::string &n : m.names)
			n = join_path(folder, n);
		notes.push_back(what + " " + several_matches(m.names) + untextured);
		return "";
	}
	// A match that is not a regular file, such as a folder, counts as not found.
	if (m.result == ANY_CASE_NONE || !is_regular_file(m.path)) {
		notes.push_back(what + " not found in " + folder + untextured);
		return "";
	}
	return m.path;
}

} // namespace

std::string read_list_numbers(const std::string &path, list_numbers &numbers)
{
	texture_list list;
	// An EINVAL from read_texture_list is reported as not a regular file; any other errno by its
	// strerror text.
	if (!read_texture_list(path.c_str(), list))
		return path + ": cannot read the texture list: " +
		       (errno == EINVAL ? "not a regular file" : std::strerror(errno));
	std::string e = list_reason(list);
	if (!e.empty())
		return path + ": " + e;
	// The reset keeps entries from an earlier read out of this one.
	numbers = list_numbers();
	numbers.path = path;
	for (const texture_list_entry &entry : list.entries) {
		// emplace never replaces an existing key, so a repeated name or identifier keeps its first
		// entry.
		numbers.id_of_name.emplace(entry.key(), entry.id);
		numbers.name_of_id.emplace(entry.id, entry.name());
	}
	return "";
}

void number_by_list(const list_numbers &numbers, const std::vector<std::string> &names,
                    tvk_mesh &mesh, std::vector<std::string> &notes)
{
	std::vector<int32_t> ids;
	for (const std::string &name : names) {
		auto found = numbers.id_of_name.find(texture_key(name));
		if (found == numbers.id_of_name.end())
			notes.push_back("texture " + name + " is not in " + numbers.path +
			                "; its polygons are untextured");
		// A missing name still takes a slot, so ids[n] stays aligned with names[n].
		ids.push_back(found == numbers.id_of_name.end() ? TVK_NO_TEXTURE : found->second);
	}
	for (int32_t &t : mesh.textures)
		t = t >= 0 && (size_t)t < ids.size() ? ids[(size_t)t] : TVK_NO_TEXTURE;
}

void files_by_list(const list_numbers &numbers, const std::string &folder,
                   const tvk_model &model, std::vector<std::string> &files,
                   std::vector<std::string> &notes)
{
	// files grows only as far as the largest identifier that has a file; callers must take an
	// index at or past its size as no file.
	files.clear();
	for (int32_t id : used_textures(model)) {
		auto entry = numbers.name_of_id.find(id);
		if (entry == numbers.name_of_id.end()) {
			notes.push_back("texture " + std::to_string(id) + " is not in " + numbers.path +
			                "; its polygons are untextured");
			continue;
		}
		std::string file = list_file(folder, id, entry->second, notes);
		if (file.empty())
			continue;
		// Example: files found for identifiers 2 and 7 give eight entries, with 0, 1 and 3 to 6
		// left "".
		if (files.size() <= (size_t)id)
			files.resize((size_t)id + 1);
		files[(size_t)id] = file;
	}
}
