// Files that a run puts in place together, and only when all are complete.
// Each is written to a new temporary file beside its final name and renamed
// over it at the end; a run that fails removes them, so it leaves nothing
// behind, not even a half-written file under a name of its own. A run
// ended by SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGXFSZ removes them too,
// unless the signal was ignored when the run started.
#ifndef OUTPUT_FILES_H
#define OUTPUT_FILES_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "pending_files.h"

// A file that goes to a parent as it is written (child_messages.h): where
// its stream stands and how far it reaches, but none of its bytes.
struct sent_file {
	int fd;                 // the pipe to the parent
	uint64_t number;        // its number among the files sent
	uint64_t at = 0, size = 0;
};

struct output_file {
	std::string path;       // the final name
	int dir = -1;           // the folder it goes in, open until it is in place
	std::string name;       // its name in that folder
	pending_file temp;      // where it is written meanwhile
	FILE *stream = nullptr; // open for writing until output_commit
	std::shared_ptr<sent_file> sent;  // instead of temp, when sent to a parent
};

struct output_files {
	std::vector<output_file> files;
	std::string main;       // the run's output, put in place last
	// Where files are sent instead, for a reader that may not make files
	// and hands them to its parent; they are never put in place here.
	int send_fd = -1;
	output_files() = default;
	output_files(const output_files &) = delete;
	output_files &operator=(const output_files &) = delete;
	~output_files();        // removes whatever was not committed
};

// A new temporary file beside path, open for writing. Returns nullptr and
// sets error on failure.
FILE *output_create(output_files &o, const std::string &path, std::string &error);

// Whether a file for this final name was made in this run.
bool output_made(const output_files &o, const std::string &path);

// Closes every file and renames each into place, the main one last, so
// that it never appears without the files it names. On failure returns
// "PATH: reason" and removes what has not been renamed; else "".
std::string output_commit(output_files &o);

// Closes and removes every temporary file.
void output_abandon(output_files &o);

#endif
