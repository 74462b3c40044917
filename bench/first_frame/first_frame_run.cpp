// Runs one program to its first frame under the frame clock and prints
// "start wall cpu peak-kB status": the moment of the fork on the same clock
// as the frame clock's moments, the whole run's wall and CPU seconds, and
// the peak resident size, which is the peak at the first frame since the
// clock ends the process there.
// usage: first_frame_run PROGRAM ARGS...
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace {

double now()
{
	timespec t;
	clock_gettime(CLOCK_MONOTONIC, &t);
	return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

double seconds(const timeval &t)
{
	return (double)t.tv_sec + (double)t.tv_usec / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
	if (argc < 2) {
		std::fprintf(stderr, "usage: first_frame_run PROGRAM ARGS...\n");
		return 2;
	}
	double start = now();
	pid_t pid = fork();
	if (pid == 0) {
		int null = open("/dev/null", O_WRONLY);
		if (null < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0)
			_exit(127);
		execvp(argv[1], argv + 1);
		_exit(127);
	}
	int status;
	rusage ru;
	if (pid < 0 || wait4(pid, &status, 0, &ru) != pid) {
		std::perror("first_frame_run");
		return 1;
	}
	double wall = now() - start;
	std::printf("%.6f %.6f %.6f %ld %d\n", start, wall,
	            seconds(ru.ru_utime) + seconds(ru.ru_stime), ru.ru_maxrss,
	            WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
	return 0;
}
