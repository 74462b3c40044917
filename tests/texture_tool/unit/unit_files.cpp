/*
 * Implements working_dir: the constructor records the current folder and changes to the given one,
 * and the destructor changes back.
 */
#include "unit_files.h"

#include <cstdio>
#include <stdexcept>
#include <unistd.h>

working_dir::working_dir(const std::string &path)
{
	char buffer[4096];
	if (!getcwd(buffer, sizeof buffer) || chdir(path.c_str()) != 0)
		throw std::runtime_error("cannot change to " + path);
	previous = buffer;
}

working_dir::~working_dir()
{
	if (chdir(previous.c_str()) != 0)
		std::perror("chdir");
}
