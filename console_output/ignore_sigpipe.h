// For console programs whose standard output is their report: a reader
// that went away early (as under "| head -c1") makes the next write fail
// with EPIPE, which stdout_delivered reports like any other failed write,
// instead of a silent death by SIGPIPE halfway through the run.
#ifndef IGNORE_SIGPIPE_H
#define IGNORE_SIGPIPE_H

#include <csignal>

// Called first thing in main.
inline void ignore_sigpipe()
{
	std::signal(SIGPIPE, SIG_IGN);
}

#endif
