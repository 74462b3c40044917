// Waits until a running gyrel has drawn at least COUNT frames:
//   await_frames PID COUNT TIMEOUT-SECONDS
// Every frame ends in one 50 ms sleep of the main thread, so sampling the
// thread's current system call and counting its entries into a sleep gives
// a lower bound on the frames drawn: two sleeps merged by a missed sample
// only make the count lower. Exits 0 once the count is reached, 1 when the
// process ends or the time runs out first.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

constexpr long SYS_NANOSLEEP = 35;
constexpr long SYS_CLOCK_NANOSLEEP = 230;

// -1 when the process is gone.
long current_syscall(const std::string &path)
{
	std::ifstream in(path);
	std::string first;
	if (!(in >> first))
		return -1;
	if (first == "running")
		return 0;
	return std::strtol(first.c_str(), nullptr, 10);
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
	const std::string path = "/proc/" + pid + "/task/" + pid + "/syscall";
	long frames = 0;
	bool sleeping = false;
	while (frames < want) {
		if (std::chrono::steady_clock::now() > deadline) {
			std::fprintf(stderr, "%s: only %ld frames seen before the timeout\n", argv[0], frames);
			return 1;
		}
		long nr = current_syscall(path);
		if (nr < 0) {
			std::fprintf(stderr, "%s: process %s ended after %ld frames\n", argv[0],
			             pid.c_str(), frames);
			return 1;
		}
		bool now = nr == SYS_NANOSLEEP || nr == SYS_CLOCK_NANOSLEEP;
		if (now && !sleeping)
			frames++;
		sleeping = now;
		std::this_thread::sleep_for(std::chrono::milliseconds(3));
	}
	return 0;
}
