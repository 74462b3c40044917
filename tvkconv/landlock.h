// The kernel's own fence around the files a reader may open, for the
// whole process, where the kernel has Landlock. The IO hook given to
// assimp keeps honest readers in; this keeps in a reader that opens files
// by its own means, or one whose bugs an attacker steers.
#ifndef LANDLOCK_H
#define LANDLOCK_H

#include <string>

#include "reader_paths.h"

enum class restriction { applied, unsupported, failed };

// From now on this process may read files only beneath the reader's
// folders, and read, write, make and remove files only in out's folder
// (out itself, its temporary files and its companions). The libraries
// the loader might still load and /dev/null stay readable. Nothing else
// can be opened, made or run, and the fence cannot be lifted. Without
// Landlock in the kernel, unsupported and nothing changes; failed, with
// the reason in error, when the kernel has it but refuses.
restriction restrict_reader_files(const reader_paths &paths, const std::string &out,
                                  std::string &error);

#endif
