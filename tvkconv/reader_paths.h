// Which files a model's reader may open: those beneath the model's own
// folder, or beneath a folder the user names. A model from anywhere names
// whatever it likes, "../../etc/passwd" or "/home/you/.ssh/id_rsa" among
// them; only what lies beneath these folders is its business.
#ifndef READER_PATHS_H
#define READER_PATHS_H

#include <string>
#include <vector>

struct reader_paths {
	std::string in;                    // the model file, as given
	std::string shown;                 // its folder as given, for messages
	std::vector<std::string> folders;  // real paths: the model's folder, then the user's
	bool user_folders = false;         // any besides the model's own
};

// The real path of a folder the user names; "" on success, else the reason.
std::string real_folder(const std::string &folder, std::string &real);

// realpath(3) into a string; "" when it fails.
std::string real_path(const std::string &path);

// The folders for the model file in, besides the real folders in extra.
// Returns "" on success, else the reason.
std::string make_reader_paths(const std::string &in, const std::vector<std::string> &extra,
                              reader_paths &paths);

// Whether the reader may open path, named from the current folder. The
// path is resolved as the kernel would open it, links followed, so a link
// beside the model that leads out is outside too.
bool reader_may_open(const reader_paths &paths, const std::string &path);

// The reason a path is refused: "the model names NAME, outside FOLDER".
std::string reader_refusal(const reader_paths &paths, const std::string &path);

#endif
