// Fuzz inputs go through the same descriptors and paths as real files, so
// each is written to a file in a folder that lives for one input.
#ifndef SARNIC_FUZZ_INPUT_H
#define SARNIC_FUZZ_INPUT_H

#include "scratch_dir.h"

// libFuzzer ends its runs without running exit handlers, so the folder is
// removed after every input rather than at the end. Memory-backed when the
// system has it: rewriting a file on disk for every input would make the
// runs crawl.
struct fuzz_scratch : scratch_dir {
	fuzz_scratch() : scratch_dir("/dev/shm") {}
};

#endif
