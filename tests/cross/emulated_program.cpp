// Stands in for a program built for another architecture: runs it under
// qemu-user with this process's arguments, its argv[0] included, in this
// process's place (same pid, descriptors and signals), so that a test that
// runs a native program can run the cross-built one unchanged.
//
// Built with EMULATOR and PROGRAM defined as paths.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

int main(int argc, char **argv)
{
	std::vector<char *> args;
	args.push_back(const_cast<char *>(EMULATOR));
	args.push_back(const_cast<char *>("-0"));
	args.push_back(argv[0]);
	args.push_back(const_cast<char *>(PROGRAM));
	for (int i = 1; i < argc; i++)
		args.push_back(argv[i]);
	args.push_back(nullptr);
	execvp(EMULATOR, args.data());
	std::fprintf(stderr, "cannot run %s: %s\n", EMULATOR, std::strerror(errno));
	return 127;
}
