// A child's peak memory, for tests that hold a program to a bound. Built
// with the address sanitizer its allocator and shadow memory would count
// as the program's, so such tests then check everything else but that.
#ifndef PEAK_MEMORY_H
#define PEAK_MEMORY_H

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PEAK_MEMORY_UNDER_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PEAK_MEMORY_UNDER_SANITIZER 1
#endif

#ifdef PEAK_MEMORY_UNDER_SANITIZER
constexpr bool measure_memory = false;
#else
constexpr bool measure_memory = true;
#endif

struct child_end {
	int status;     // exit status, -1 when it did not exit
	long peak_kb;   // its largest resident set
};

// Waits for the child pid. wait4 gives that child's own peak, unlike
// RUSAGE_CHILDREN, which is the largest of every child the test has had.
inline child_end wait_child(pid_t pid)
{
	int status = 0;
	struct rusage ru = {};
	if (pid < 0 || wait4(pid, &status, 0, &ru) != pid)
		return {-1, 0};
	return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ru.ru_maxrss};
}

#endif
