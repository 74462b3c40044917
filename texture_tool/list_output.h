// The texture list is replaced the way a careful editor replaces a file.
//
// The list at the output path is opened (made, empty, when there is none)
// and locked with flock for the whole run, so that runs on one list take
// turns and none loses the textures of another. Links are followed one by
// one, relative to the folder of each, so any depth of folder works and a
// dangling link makes its target, as opening it would.
//
// The new list is normally written to a temporary file made beside the
// list with O_EXCL, given the old list's owner, group and mode, and
// renamed over the list once whole: a failed run leaves the old list as it
// was. Where a rename would change what the list is (more than one hard
// link, a folder the user may not write, an owner the user may not give),
// the new list is written into the list itself instead, after its old
// bytes are read; they are put back when the write fails.
#ifndef LIST_OUTPUT_H
#define LIST_OUTPUT_H

#include <string>

#include "pending_files.h"

class binary_file;

struct list_output {
	int dir = -1;		// folder holding the list, -1 when none is open
	std::string name;	// the list's name in that folder
	int list = -1;		// the list itself, locked while open
	bool created = false;	// made empty by this run, to have a lock
	pending_file made;	// that list, once locked: removed if the run fails
	int next = -1;		// where the new list goes: temp file or memory
	pending_file temp;	// the temporary file; no name when written in place
};

// Opens and locks the list at path (waiting for a run holding it) and
// hands where the new list is to be written to the output side of file.
// False, with nothing left behind and no lock held, when the list cannot
// be written.
bool open_list_output(list_output &output, binary_file &file, const char *path);

// Puts the new list, written and closed on the file, in place of the old
// one. False when that fails; the old list is then as it was.
bool commit_list_output(list_output &output);

// Removes whatever the run made and did not commit, and releases the lock.
void discard_list_output(list_output &output);

#endif
