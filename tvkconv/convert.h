// The two directions of a conversion, as the command line asks for them.
#ifndef CONVERT_H
#define CONVERT_H

#include <string>
#include <vector>

struct conversion {
	std::string in, out;
	std::vector<std::string> textures;  // TEXTURE arguments, out of tvk only
	float radius = 0;                   // 0: one that shows the whole model
	bool centre = false;                // move the model's box centre to the origin, into tvk
	std::vector<std::string> folders;   // real paths the reader may also open, into tvk
	std::string list;                   // -l: texture numbers by this texture list
	std::string list_folder;            // -p, out of tvk: the list's image files
};

struct conversion_result {
	std::string error;                  // "FILE: reason", empty on success
	std::vector<std::string> notes;     // about IN, one line each
	std::vector<std::string> textures;  // into tvk: the model's image files
};

enum class direction { none, into_tvk, out_of_tvk };

// Into tvk when only OUT ends in .tvk, out of tvk when only IN does, in
// any case; none for anything else, a radius or centring out of tvk,
// TEXTURE arguments into tvk, or a texture list's options that do not fit.
direction conversion_direction(const conversion &c);

// Each writes OUT and its companion files completely or not at all.
conversion_result convert_into_tvk(const conversion &c);
conversion_result convert_out_of_tvk(const conversion &c);

// The extension after the last dot of the file name, in lower case.
std::string file_extension(const std::string &path);

#endif
