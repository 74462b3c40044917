// Files for the unit tests: the shared scratch folder and its helpers, and
// a switch of the working folder for code that opens names relative to it.
#ifndef SARNIC_UNIT_FILES_H
#define SARNIC_UNIT_FILES_H

#include <string>

#include "scratch_dir.h"

// Switches the working folder for the life of the object.
struct working_dir {
	std::string previous;
	explicit working_dir(const std::string &path);
	~working_dir();
};

#endif
