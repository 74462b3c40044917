// One measurement per process, so that each load's peak resident size is
// its own. Prints "wall-seconds cpu-seconds peak-kB [model-bytes resident-kB]"; CPU
// time is printed too because the machines this runs on are often shared,
// and wall time then includes waiting for a core.
// usage: model_load_bench tvk FILE | assimp FILE | cat FILE | idle
//        model_load_bench run PROGRAM ARGS...
// "run" times a whole process (gyrel, or this program importing with
// assimp) from fork to exit, whatever its exit status, its output thrown
// away; "wall cpu peak-kB status".
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include <assimp/cimport.h>
#include <assimp/scene.h>

#include "tvk_read.h"
#include "tvk_walk.h"

namespace {

using steady = std::chrono::steady_clock;

double seconds(const timeval &t)
{
	return (double)t.tv_sec + (double)t.tv_usec / 1e6;
}

double cpu_seconds(int who)
{
	rusage ru;
	getrusage(who, &ru);
	return seconds(ru.ru_utime) + seconds(ru.ru_stime);
}

long peak_kb()
{
	rusage ru;
	getrusage(RUSAGE_SELF, &ru);
	return ru.ru_maxrss;
}

// Resident size now, in kB: after the load it is what the model occupies
// with the allocator's own overhead, which no loader can avoid.
long resident_kb()
{
	long pages = 0, resident = 0;
	FILE *f = std::fopen("/proc/self/statm", "r");
	if (f) {
		if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
			resident = 0;
		std::fclose(f);
	}
	return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double since(steady::time_point t0)
{
	return std::chrono::duration<double>(steady::now() - t0).count();
}

// What the model itself asked for: every allocation the loader makes for
// it, at its requested size, without the allocator's overhead.
size_t model_bytes(const tvk_model *m)
{
	size_t n = sizeof *m + m->num_coords * sizeof(tvk_coord) +
	           m->num_vertices * sizeof(tvk_vertex);
	tvk_walk(m->root, [&n](const tvk_bead *b) {
		n += sizeof *b;
		if (b->polygon)
			n += sizeof *b->polygon + b->polygon->count * sizeof(uint32_t);
	});
	return n;
}

int bench_tvk(const char *path)
{
	double c0 = cpu_seconds(RUSAGE_SELF);
	steady::time_point t0 = steady::now();
	tvk_model *m = tvk_read(path);
	if (m == nullptr) {
		std::fprintf(stderr, "model_load_bench: %s: not loaded\n", path);
		return 1;
	}
	double wall = since(t0), cpu = cpu_seconds(RUSAGE_SELF) - c0;
	long loaded_kb = resident_kb();
	size_t bytes = model_bytes(m);	// the walk is not the loader's time
	c0 = cpu_seconds(RUSAGE_SELF);
	t0 = steady::now();
	tvk_free(m);
	wall += since(t0);
	cpu += cpu_seconds(RUSAGE_SELF) - c0;
	std::printf("%.6f %.6f %ld %zu %ld\n", wall, cpu, peak_kb(), bytes, loaded_kb);
	return 0;
}

int bench_assimp(const char *path)
{
	double c0 = cpu_seconds(RUSAGE_SELF);
	steady::time_point t0 = steady::now();
	const aiScene *scene = aiImportFile(path, 0);
	if (scene == nullptr) {
		std::fprintf(stderr, "model_load_bench: %s: %s\n", path, aiGetErrorString());
		return 1;
	}
	aiReleaseImport(scene);
	double wall = since(t0), cpu = cpu_seconds(RUSAGE_SELF) - c0;
	std::printf("%.6f %.6f %ld\n", wall, cpu, peak_kb());
	return 0;
}

// cat runs as our child so that its CPU time comes from its own rusage.
int bench_cat(const char *path)
{
	steady::time_point t0 = steady::now();
	pid_t pid = fork();
	if (pid == 0) {
		int null = open("/dev/null", O_WRONLY);
		if (null < 0 || dup2(null, 1) < 0)
			_exit(127);
		execlp("cat", "cat", path, (char *)nullptr);
		_exit(127);
	}
	int status;
	rusage ru;
	if (pid < 0 || wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) ||
	    WEXITSTATUS(status) != 0) {
		std::fprintf(stderr, "model_load_bench: cat %s failed\n", path);
		return 1;
	}
	double wall = since(t0);
	std::printf("%.6f %.6f %ld\n", wall, seconds(ru.ru_utime) + seconds(ru.ru_stime),
	            ru.ru_maxrss);
	return 0;
}

// A whole program as a user starts it: exec to exit, with the dynamic
// linking, the allocator's start-up and the release of the memory at exit.
int bench_run(char **argv)
{
	steady::time_point t0 = steady::now();
	pid_t pid = fork();
	if (pid == 0) {
		int null = open("/dev/null", O_WRONLY);
		if (null < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0)
			_exit(127);
		execvp(argv[0], argv);
		_exit(127);
	}
	int status;
	rusage ru;
	if (pid < 0 || wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) ||
	    WEXITSTATUS(status) == 127) {
		std::fprintf(stderr, "model_load_bench: %s did not run\n", argv[0]);
		return 1;
	}
	double wall = since(t0);
	std::printf("%.6f %.6f %ld %d\n", wall, seconds(ru.ru_utime) + seconds(ru.ru_stime),
	            ru.ru_maxrss, WEXITSTATUS(status));
	return 0;
}

} // namespace

int main(int argc, char **argv)
{
	if (argc >= 3 && std::strcmp(argv[1], "run") == 0)
		return bench_run(argv + 2);
	if (argc == 2 && std::strcmp(argv[1], "idle") == 0) {
		std::printf("0 0 %ld\n", peak_kb());
		return 0;
	}
	if (argc == 3 && std::strcmp(argv[1], "tvk") == 0)
		return bench_tvk(argv[2]);
	if (argc == 3 && std::strcmp(argv[1], "assimp") == 0)
		return bench_assimp(argv[2]);
	if (argc == 3 && std::strcmp(argv[1], "cat") == 0)
		return bench_cat(argv[2]);
	std::fprintf(stderr, "usage: model_load_bench tvk FILE | assimp FILE | cat FILE | idle\n"
	                     "       model_load_bench run PROGRAM ARGS...\n");
	return 1;
}
