// Files a run makes on its way and keeps only when it completes: a new
// file written beside its target and renamed over it once whole, or a file
// made only so that there is something to lock. Until such a file is kept
// or removed it is pending, and a run that a signal ends removes every
// pending file first.
//
// Files are named by a folder descriptor and a name in that folder, so a
// caller that walks folders one at a time and one that holds a path
// (through open_parent_folder) use the same code.
#ifndef PENDING_FILES_H
#define PENDING_FILES_H

#include <signal.h>
#include <sys/types.h>

#include <cstdio>
#include <string>

// What a file size limit's signal (SIGXFSZ, as under "ulimit -f") does.
enum class size_limit_signal {
	ends_the_run,		// like the other ending signals
	fails_the_write,	// ignored, so the write fails with EFBIG instead
};

// Makes SIGINT, SIGTERM, SIGHUP and SIGQUIT (and SIGXFSZ when it ends the
// run) remove the pending files and then end the run as they would have.
// A signal that was ignored when the run started stays ignored, as nohup
// and a shell's background jobs expect. Only the first call has an effect.
void catch_ending_signals(size_limit_signal size_limit);

// Holds the ending signals back while files and the record of them change
// together, so that the handler never sees one without the other.
class signals_held {
public:
	signals_held();
	~signals_held();
	signals_held(const signals_held &) = delete;
	signals_held &operator=(const signals_held &) = delete;

private:
	sigset_t previous;
};

struct pending_record;	// the handler's copy of one name

struct pending_file {
	int dir = -1;		// the folder it is in; not owned
	std::string name;	// its name there; empty when nothing is pending
	pending_record *record = nullptr;
};

// Records the existing file name in dir as pending. False, with the file
// left as it is, when there is no memory for the record.
bool mark_pending(pending_file &f, int dir, const std::string &name);

// The file stays where it is and is no longer pending.
void keep_pending(pending_file &f);

// Removes the pending file, if there is one.
void remove_pending(pending_file &f);

// Makes a new pending file beside target in dir, named ".TARGET.XXXXXX":
// created with O_EXCL and never through a link, with mode less the umask.
// Returns its descriptor, open for reading and writing, or -1 with errno.
int make_temp_file(pending_file &temp, int dir, const std::string &target, mode_t mode);

// Renames the pending file over target in its folder, where it is kept.
// False with errno set, and the file still pending, when that fails.
bool rename_pending(pending_file &temp, const std::string &target);

// Opens the folder that holds the last name of path and sets name to that
// name. Returns the folder's descriptor, or -1 with errno set.
int open_parent_folder(const std::string &path, std::string &name);

// A stream on a new pending file (make_temp_file, mode 0666) beside the
// file at path, whose folder's descriptor goes to dir and last name to
// name. nullptr with errno set when that fails; the folder is then closed
// (dir -1) and no file is left.
FILE *open_pending_stream(const std::string &path, int &dir, std::string &name,
                          pending_file &temp);

// Flushes the stream to the disk and closes it, whatever happens: "" or
// the reason of the first failure.
std::string close_synced(FILE *stream);

#endif
