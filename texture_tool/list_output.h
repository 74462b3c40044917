// The texture list is written to a temporary file beside the output and
// renamed over it only once it is whole, so a run that fails, or a disk
// that fills, never damages the list that was there before.
#ifndef LIST_OUTPUT_H
#define LIST_OUTPUT_H

#include <string>

class binary_file;

struct list_output {
	std::string target;	// the file the list replaces (links resolved)
	std::string temp;	// empty when no temporary file exists
};

// Checks that path could be written as the output and opens a new
// temporary file beside it on the output side of file. False, with nothing
// left behind, when the output cannot be written.
bool open_list_output(list_output &output, binary_file &file, const char *path);

// Renames the written temporary file over the output. False, with the
// temporary file removed, when that fails.
bool commit_list_output(list_output &output);

// Removes the temporary file, if any.
void discard_list_output(list_output &output);

#endif
