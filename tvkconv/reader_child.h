// The model readers and writers come from libraries that were written for
// honest files. They run in a child process that cannot do much harm: it
// has limits on memory and CPU time, cannot gain privileges, and a system
// call filter refuses what a reader never needs (running programs,
// sockets, tracing, changing owners or modes, making or writing files).
// The child sends its output files to the parent as it writes them; the
// parent puts them in place, so that a child that crashes or is ended
// leaves nothing behind.
#ifndef READER_CHILD_H
#define READER_CHILD_H

#include <cstdint>
#include <functional>
#include <string>

#include "convert.h"
#include "output_files.h"

struct reader_limits {
	uint64_t address_space = 0;  // bytes; 0: no limit
	unsigned cpu_seconds = 0;    // 0: no limit
};

// The limits for an input file of this many bytes.
reader_limits limits_for_size(uint64_t size);

// The limits for the file at path, by its size.
reader_limits limits_for_file(const std::string &path);

// Runs read in a child under limits and the filter. read writes its files
// through the output_files it is given, and its result comes back here;
// when it has no error, the files are put in place. A file that cannot
// be written gives "PATH: reason", with main_write_failure before the
// reason for the main one. A child that ends in
// any other way gives an error naming in: "IN: the reader crashed
// (SIGSEGV)", "... used more than N MB", "... took more than N s of CPU",
// "... tried a forbidden system call (NAME)".
conversion_result run_reader_child(const std::string &in, const reader_limits &limits,
                                   const std::function<conversion_result(output_files &)> &read,
                                   const std::string &main_write_failure = "");

#endif
