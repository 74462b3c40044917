// Texture numbers from a texture list. The list gives every texture of a
// database one identifier; a tvk model converted with it numbers its
// textures by those identifiers, so that every model of the database
// agrees with the list and with each other. The list is only read here.
#ifndef TVKCONV_TEXTURE_NUMBERS_H
#define TVKCONV_TEXTURE_NUMBERS_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "tvk_read.h"
#include "tvk_write.h"

struct list_numbers {
	std::string path;   // the list as given, for notes
	// By the name as compared (texture_key): the identifier of the first
	// entry that has it, as the list's own writer looks names up.
	std::unordered_map<std::string, int32_t> id_of_name;
	// By identifier: the name of the first entry that has it.
	std::unordered_map<int32_t, std::string> name_of_id;
};

// Reads the list at path. A list that cannot be read, or that does not end
// with its end mark and nothing after it, is refused. Returns "" or
// "PATH: reason".
std::string read_list_numbers(const std::string &path, list_numbers &numbers);

// Into tvk: names[n] is the name the model gives texture number n (its
// path; only the list's part of it counts). Every polygon's number becomes
// its name's identifier, or -1 with a note for a name the list lacks.
void number_by_list(const list_numbers &numbers, const std::vector<std::string> &names,
                    tvk_mesh &mesh, std::vector<std::string> &notes);

// Out of tvk: the image file of each texture number the model uses, taken
// from the list's entry with that identifier and found in folder (in any
// case). files[n] is "" for a number without an entry or a file, which gets
// a note.
void files_by_list(const list_numbers &numbers, const std::string &folder,
                   const tvk_model &model, std::vector<std::string> &files,
                   std::vector<std::string> &notes);

#endif
