// Waits until a running gyrel has drawn at least COUNT frames:
//   await_frames PID COUNT TIMEOUT-SECONDS
// Every frame ends in one 50 ms sleep of the main thread, and nothing else
// that thread does sleeps. Sampling the thread every few milliseconds finds
// it inside each of those sleeps; two samples belong to different sleeps
// exactly when the thread has blocked again in between, which its count of
// voluntary context switches shows. Exits 0 once the count is reached, 1
// when the process ends or the time runs out first.
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

constexpr long SYS_NANOSLEEP = 35;
constexpr long SYS_CLOCK_NANOSLEEP = 230;

constexpr long GONE = LONG_MIN;

// The system call the thread is blocked in, 0 while it runs, GONE when the
// process is gone. The kernel says -1 for a thread blocked outside any
// system call (in a page fault on a loaded machine, say): that thread is
// alive, and not asleep between frames either.
long current_syscall(const std::string &task)
{
	std::ifstream in(task + "/syscall");
	std::string first;
	if (!(in >> first))
		return GONE;
	if (first == "running")
		return 0;
	return std::strtol(first.c_str(), nullptr, 10);
}

long voluntary_switches(const std::string &task)
{
	std::ifstream in(task + "/status");
	std::string line;
	const std::string key = "voluntary_ctxt_switches:";
	while (std::getline(in, line))
		if (line.compare(0, key.size(), key) == 0)
			return std::strtol(line.c_str() + key.size(), nullptr, 10);
	return -1;
}

} // namespace

int main(int argc, char **argv)
{
	if (argc != 4) {
		std::fprintf(stderr, "usage: %s PID COUNT TIMEOUT-SECONDS\n", argv[0]);
		return 2;
	}
	const std::string pid = argv[1];
	const long want = std::atol(argv[2]);
	const auto deadline = std::chrono::steady_clock::now() +
	                      std::chrono::seconds(std::atol(argv[3]));
	const std::string task = "/proc/" + pid + "/task/" + pid;
	long frames = 0;
	long last_sleep = -1;   // switch count seen in the last sleep counted
	while (frames < want) {
		if (std::chrono::steady_clock::now() > deadline) {
			std::fprintf(stderr, "%s: only %ld frames seen before the timeout\n", argv[0], frames);
			return 1;
		}
		// The switch count before and after: when they agree, the thread
		// did not move between them, so the count names the sleep it is in.
		long before = voluntary_switches(task);
		long nr = current_syscall(task);
		long after = voluntary_switches(task);
		if (nr == GONE || before < 0 || after < 0) {
			std::fprintf(stderr, "%s: process %s ended after %ld frames\n", argv[0],
			             pid.c_str(), frames);
			return 1;
		}
		bool asleep = nr == SYS_NANOSLEEP || nr == SYS_CLOCK_NANOSLEEP;
		if (asleep && before == after && after != last_sleep) {
			frames++;
			last_sleep = after;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return 0;
}
