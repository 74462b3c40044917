// The model list, master file names, and the level-of-detail files that a
// model's master file names.
#ifndef MODEL_LIST_H
#define MODEL_LIST_H

#include <string>
#include <vector>

class text_stream;

enum {
	// File names are held in fields of 80 bytes (79 characters and the
	// zero): model names, and the driver's input and output names.
	FILE_NAME_SIZE = 80,
	DESCRIPTION_SIZE = 64,
	MASTER_NAME_SIZE = 32,
	LOD_NAME_SIZE = 32,
};

struct model_entry {
	int number;		// 0 when the entry has none
	char name[FILE_NAME_SIZE];
	char description[DESCRIPTION_SIZE];
};

enum {
	MODEL_ENTRY_READ = 1,
	MODEL_ENTRY_END = 0,
	MODEL_NAME_TOO_LONG = -1,	// name holds its first 79 characters
};

// Reads the next entry: a number (optional), the model name, and the rest
// of the line as its description. The part of a description past its
// field is passed over with the rest of the line, so it never becomes the
// next entry.
int read_model_entry(text_stream &list, model_entry &entry);

// The master file name: the model name's stem (up to its first '.' that
// is not part of a leading run of dots and backslashes), then ".FLT".
// False when the stem is longer than 27 characters and so does not fit.
bool make_master_name(const char *model, char (&master)[MASTER_NAME_SIZE]);

struct lod_entry {
	char name[LOD_NAME_SIZE];
	lod_entry *next;
};

struct lod_list {
	lod_entry *first = nullptr;
	int count = 0;
	// The master file's name, in the case of the file that was read.
	char master[MASTER_NAME_SIZE] = {};
	// When the master file could not be opened because several files
	// match its name in any case: their names.
	std::vector<std::string> several;
};

enum {
	LODS_FOUND = 0,
	LODS_MASTER_NAME_TOO_LONG,	// nothing was opened
	LODS_CANNOT_OPEN_MASTER,
	LODS_RECORD_FAILED,		// the reader has written its message
	LODS_NO_MEMORY,
};

// Reads the model's master file and builds its list of files to scan, at
// least one: a master file without level-of-detail records stands for the
// model's own file. The master file is found in any case where its exact
// name is missing. On failure the list is left empty.
int find_lods(const char *model, lod_list &lods);

// Takes the first entry off the list; the caller frees it with free_lod.
lod_entry *take_lod(lod_list &lods);
void free_lod(lod_entry *entry);
void free_lods(lod_list &lods);

#endif
