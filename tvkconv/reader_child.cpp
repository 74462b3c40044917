#include "reader_child.h"

#include "child_messages.h"

#include <fcntl.h>
#include <malloc.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr uint64_t mib = 1024 * 1024;

// Assimp, the C++ library and the program's own pages need well under
// 100 MB before the model's data; an honest model then takes a few times
// its size (a 47 MB PLY: about 200 MB in all, 1.5 s).
constexpr uint64_t base_address_space = 256 * mib;
constexpr uint64_t address_space_per_byte = 16;
constexpr unsigned base_cpu_seconds = 10;
constexpr uint64_t bytes_per_cpu_second = 4 * mib;

// How the child ends when it does not send a result.
constexpr int exit_out_of_memory = 2;
constexpr int exit_forbidden_call = 3;

// The child's end of the pipe, once it is confined.
constexpr int child_result_fd = 3;

#if defined(__SANITIZE_ADDRESS__)
#define ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ADDRESS_SANITIZER 1
#endif
#endif
#ifdef ADDRESS_SANITIZER
constexpr bool address_sanitizer = true;
#else
constexpr bool address_sanitizer = false;
#endif

} // namespace

reader_limits limits_for_size(uint64_t size)
{
	// Beyond a terabyte the sums would say nothing anyway.
	if (size > (uint64_t)1 << 40)
		size = (uint64_t)1 << 40;
	reader_limits l;
	// The address sanitizer reserves terabytes of address space up front.
	if (!address_sanitizer)
		l.address_space = base_address_space + address_space_per_byte * size;
	l.cpu_seconds = base_cpu_seconds + (unsigned)(size / bytes_per_cpu_second);
	return l;
}

reader_limits limits_for_file(const std::string &path)
{
	struct stat st;
	// A file that cannot be read fails in the reader, with its reason.
	uint64_t size = stat(path.c_str(), &st) == 0 && st.st_size > 0 ? (uint64_t)st.st_size : 0;
	return limits_for_size(size);
}

namespace {

// --- The child's side -------------------------------------------------

// Sends the rest of every file, then the result.
bool send_result(int fd, const conversion_result &r, const output_files &files)
{
	for (const output_file &f : files.files)
		if (f.stream && std::fflush(f.stream) != 0)
			return false;
	return send_number(fd, (uint64_t)child_record::result) && send_string(fd, r.error) &&
	       send_strings(fd, r.notes) && send_strings(fd, r.textures);
}

[[noreturn]] void out_of_memory()
{
	_exit(exit_out_of_memory);
}

// A refused call traps here; the parent learns which one it was.
void forbidden_call(int, siginfo_t *info, void *)
{
	// A refused call traps in library code, never inside a send, so the
	// record starts where the last one ended. Unsent, the call is unknown to
	// the parent; there is no more to do.
	const uint64_t record[2] = {(uint64_t)child_record::forbidden_call,
	                            (uint64_t)(uint32_t)info->si_syscall};
	ssize_t sent = write(child_result_fd, record, sizeof record);
	(void)sent;
	_exit(exit_forbidden_call);
}

// What a reader never needs, refused whatever the arguments.
const char *const forbidden_calls[] = {
	"execve", "execveat", "fork", "vfork",
	"socket", "socketpair", "connect", "bind", "listen", "accept", "accept4",
	"sendto", "sendmsg", "sendmmsg",
	"ptrace", "process_vm_readv", "process_vm_writev",
	"kill", "tkill",
	"chown", "fchown", "lchown", "fchownat",
	"chmod", "fchmod", "fchmodat",
	"creat", "truncate", "rename", "renameat", "renameat2",
	"link", "linkat", "symlink", "symlinkat", "unlink", "unlinkat",
	"mkdir", "mkdirat", "rmdir", "mknod", "mknodat",
	"mount", "umount2", "chroot", "pivot_root",
	"setxattr", "lsetxattr", "fsetxattr", "removexattr", "lremovexattr", "fremovexattr",
	"name_to_handle_at", "open_by_handle_at",
	"io_uring_setup", "bpf", "perf_event_open", "keyctl", "add_key", "request_key",
	"unshare", "setns", "init_module", "finit_module", "delete_module",
};

// Opening a file to write it, or to make it, is refused; reading is not.
const int write_open_flags[][2] = {
	{O_ACCMODE, O_WRONLY}, {O_ACCMODE, O_RDWR}, {O_CREAT, O_CREAT}, {O_TRUNC, O_TRUNC},
};

bool add_filter_rules(scmp_filter_ctx ctx)
{
	for (const char *name : forbidden_calls) {
		int call = seccomp_syscall_resolve_name(name);
		// A call this machine does not have cannot be made either.
		if (call == __NR_SCMP_ERROR || call < 0)
			continue;
		if (seccomp_rule_add(ctx, SCMP_ACT_TRAP, call, 0) != 0)
			return false;
	}
	// Flags of openat2 lie in a structure the filter cannot see; the C
	// library falls back to openat.
	int openat2 = seccomp_syscall_resolve_name("openat2");
	if (openat2 >= 0 && seccomp_rule_add(ctx, SCMP_ACT_ERRNO(ENOSYS), openat2, 0) != 0)
		return false;
	struct {
		const char *name;
		unsigned flags_arg;
	} opens[] = {{"open", 1}, {"openat", 2}};
	for (const auto &o : opens) {
		int call = seccomp_syscall_resolve_name(o.name);
		if (call < 0)
			continue;
		for (const auto &f : write_open_flags) {
			scmp_arg_cmp cmp = {o.flags_arg, SCMP_CMP_MASKED_EQ, (scmp_datum_t)f[0],
			                    (scmp_datum_t)f[1]};
			if (seccomp_rule_add(ctx, SCMP_ACT_TRAP, call, 1, cmp) != 0)
				return false;
		}
	}
	return true;
}

bool load_filter()
{
	scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_ALLOW);
	if (ctx == nullptr)
		return false;
	bool ok = add_filter_rules(ctx) && seccomp_load(ctx) == 0;
	seccomp_release(ctx);
	return ok;
}

bool set_limit(int resource, rlim_t soft, rlim_t hard)
{
	struct rlimit old;
	if (getrlimit(resource, &old) != 0)
		return false;
	struct rlimit l = {std::min(soft, old.rlim_max), std::min(hard, old.rlim_max)};
	return setrlimit(resource, &l) == 0;
}

// "" once the child is confined, else the reason it is not.
std::string confine(const reader_limits &limits)
{
	if (!set_limit(RLIMIT_CORE, 0, 0))
		return std::strerror(errno);
	if (limits.address_space != 0 &&
	    !set_limit(RLIMIT_AS, limits.address_space, limits.address_space))
		return std::strerror(errno);
	// SIGXCPU at the limit, SIGKILL a second later if it is caught.
	if (limits.cpu_seconds != 0 &&
	    !set_limit(RLIMIT_CPU, limits.cpu_seconds, limits.cpu_seconds + 1))
		return std::strerror(errno);
	std::set_new_handler(out_of_memory);
	// The sanitizer's report of a fault inside a library would only hide
	// the signal, which is what the parent names.
	if (address_sanitizer)
		for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
			signal(sig, SIG_DFL);
	struct sigaction sa = {};
	sa.sa_sigaction = forbidden_call;
	sa.sa_flags = SA_SIGINFO;
	if (sigaction(SIGSYS, &sa, nullptr) != 0)
		return std::strerror(errno);
	if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
		return std::strerror(errno);
	if (!load_filter())
		return "cannot load the system call filter";
	return "";
}

[[noreturn]] void run_child(int result_fd, const std::string &in, const reader_limits &limits,
                            const std::function<conversion_result(output_files &)> &read)
{
	// Ends with the parent, whatever ends it.
	prctl(PR_SET_PDEATHSIG, SIGKILL);
	// The pipe is the only descriptor beyond the standard ones it keeps.
	if (dup2(result_fd, child_result_fd) < 0)
		_exit(1);
	close_range(child_result_fd + 1, ~0U, 0);
	// What the child has to say travels in its result. A library's own
	// chatter (an assertion's text before an abort) would put a second line
	// beside tvkconv's one, or a stray line into the list of textures on
	// standard output. Under the address sanitizer standard error stays, for
	// the reports about our own code.
	int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
	if (null < 0 || dup2(null, STDOUT_FILENO) < 0 ||
	    (!address_sanitizer && dup2(null, STDERR_FILENO) < 0))
		_exit(1);
	close(null);
	// Every block of 256 KiB or more mapped on its own and unmapped when
	// freed: the exporters build large temporary buffers one after another,
	// and a heap that kept the freed ones would count them all in the peak
	// (the million-quad grid to OBJ: 20 MB less).
	mallopt(M_MMAP_THRESHOLD, 256 * 1024);
	conversion_result r;
	output_files files;
	files.send_fd = child_result_fd;
	std::string e = confine(limits);
	if (!e.empty()) {
		r.error = in + ": cannot confine the reader: " + e;
	} else {
		try {
			r = read(files);
		} catch (const std::bad_alloc &) {
			out_of_memory();
		} catch (const std::exception &x) {
			r = conversion_result();
			r.error = in + ": the reader failed: " + x.what();
		}
	}
	_exit(send_result(child_result_fd, r, files) ? 0 : 1);
}

// --- The parent's side ------------------------------------------------

// What the child sent: its result, and its files put in place as they
// came, pending until the run is known to have succeeded.
struct received {
	bool result = false;        // the result record came, last
	conversion_result r;
	int64_t forbidden_call = -1;
	std::string write_error;    // the first file that could not be written
	output_files files;
	std::vector<uint64_t> at;   // where each file's stream stands
};

// Why writing path failed, from errno; the main file's failure is worded
// by the caller.
std::string write_failure(const received &got, const std::string &path,
                          const std::string &main_write_failure)
{
	return path + ": " + (path == got.files.main ? main_write_failure : "") +
	       std::strerror(errno);
}

// Writes n bytes of the stream at offset of file f, or passes over them
// once a write has failed.
void receive_bytes(record_reader &in, received &got, uint64_t f, uint64_t offset, uint64_t n,
                   const std::string &main_write_failure)
{
	char buf[65536];
	output_file *file = f < got.files.files.size() ? &got.files.files[f] : nullptr;
	if (file == nullptr)
		in.ok = false;
	bool writing = in.ok && got.write_error.empty();
	// Most writes go on where the last one ended.
	if (writing && offset != got.at[f] &&
	    (offset > (uint64_t)LONG_MAX || std::fseek(file->stream, (long)offset, SEEK_SET) != 0))
		writing = false;
	if (writing)
		got.at[f] = offset + n;
	while (in.ok && n > 0) {
		size_t k = in.some(buf, n, sizeof buf);
		n -= k;
		if (writing && std::fwrite(buf, 1, k, file->stream) != k)
			writing = false;
	}
	if (in.ok && got.write_error.empty() && file && !writing)
		got.write_error = write_failure(got, file->path, main_write_failure);
}

// The first file that could not be written, with what the stream still
// held; "" when every byte reached its file.
std::string finish_writing(received &got, const std::string &main_write_failure)
{
	if (!got.write_error.empty())
		return got.write_error;
	for (const output_file &f : got.files.files)
		if (std::fflush(f.stream) != 0)
			return write_failure(got, f.path, main_write_failure);
	return "";
}

// Reads the child's records to the end of the stream. A broken stream
// leaves in.ok false.
void receive(record_reader &in, received &got, const std::string &main_write_failure)
{
	uint64_t kind;
	while (!got.result && in.next(kind)) {
		switch ((child_record)kind) {
		case child_record::file: {
			std::string path = in.string();
			if (in.number() != 0)
				got.files.main = path;
			std::string e;
			if (in.ok && got.write_error.empty() &&
			    output_create(got.files, path, e) == nullptr)
				got.write_error = path + ": " + e;
			// Numbers stay in step with the child's even when one failed.
			if (in.ok && !got.write_error.empty())
				got.files.files.emplace_back();
			got.at.push_back(0);
			break;
		}
		case child_record::bytes: {
			uint64_t f = in.number(), offset = in.number(), n = in.number();
			receive_bytes(in, got, f, offset, n, main_write_failure);
			break;
		}
		case child_record::result:
			got.r.error = in.string();
			got.r.notes = in.strings();
			got.r.textures = in.strings();
			got.result = in.ok;
			break;
		case child_record::forbidden_call:
			got.forbidden_call = (int64_t)in.number();
			break;
		default:
			in.ok = false;
		}
	}
	// Nothing may follow the result.
	if (got.result && !in.at_end())
		in.ok = false;
}

std::string signal_name(int sig)
{
	const char *abbrev = sigabbrev_np(sig);
	return abbrev ? std::string("SIG") + abbrev : "signal " + std::to_string(sig);
}

// The name of a refused call, by its number, -1 when none was sent.
std::string call_name(int64_t call)
{
	if (call < 0 || call > INT32_MAX)
		return "unknown";
	char *name = seccomp_syscall_resolve_num_arch(SCMP_ARCH_NATIVE, (int)call);
	std::string s = name ? name : "number " + std::to_string(call);
	std::free(name);
	return s;
}

double cpu_seconds(const struct rusage &ru)
{
	return (double)ru.ru_utime.tv_sec + (double)ru.ru_stime.tv_sec +
	       ((double)ru.ru_utime.tv_usec + (double)ru.ru_stime.tv_usec) / 1e6;
}

// The reason a child that sent no result ended, or "" when it did send one.
std::string how_it_ended(int status, const struct rusage &ru, int64_t forbidden_call,
                         const reader_limits &limits)
{
	if (WIFEXITED(status)) {
		switch (WEXITSTATUS(status)) {
		case 0:
			return "";
		case exit_out_of_memory:
			return limits.address_space == 0
			               ? "the reader ran out of memory"
			               : "the reader used more than " +
			                         std::to_string(limits.address_space / mib) + " MB";
		case exit_forbidden_call:
			return "the reader tried a forbidden system call (" + call_name(forbidden_call) + ")";
		default:
			return "the reader ended with status " + std::to_string(WEXITSTATUS(status));
		}
	}
	int sig = WTERMSIG(status);
	bool cpu_limit = limits.cpu_seconds != 0 &&
	                 (sig == SIGXCPU || (sig == SIGKILL && cpu_seconds(ru) >= limits.cpu_seconds));
	if (cpu_limit)
		return "the reader took more than " + std::to_string(limits.cpu_seconds) + " s of CPU";
	// A refused call whose trap the reader had blocked.
	if (sig == SIGSYS)
		return "the reader tried a forbidden system call (unknown)";
	return "the reader crashed (" + signal_name(sig) + ")";
}

// Never above what the run itself was given, so that the limit named
// when the child passes it is the one it met.
uint64_t within_current(int resource, uint64_t limit)
{
	struct rlimit now;
	if (getrlimit(resource, &now) != 0 || now.rlim_cur == RLIM_INFINITY)
		return limit;
	return limit == 0 ? now.rlim_cur : std::min<uint64_t>(limit, now.rlim_cur);
}

} // namespace

conversion_result run_reader_child(const std::string &in, const reader_limits &given,
                                   const std::function<conversion_result(output_files &)> &read,
                                   const std::string &main_write_failure)
{
	reader_limits limits = given;
	limits.address_space = within_current(RLIMIT_AS, limits.address_space);
	limits.cpu_seconds = (unsigned)within_current(RLIMIT_CPU, limits.cpu_seconds);
	conversion_result r;
	int fds[2];
	if (pipe2(fds, O_CLOEXEC) != 0) {
		r.error = in + ": cannot start the reader: " + std::strerror(errno);
		return r;
	}
	// Nothing buffered is to be written twice.
	std::fflush(nullptr);
	// A SIGCHLD ignored by whoever started the run would reap the child
	// before it could be asked how it ended.
	signal(SIGCHLD, SIG_DFL);
	pid_t pid = fork();
	if (pid == 0) {
		close(fds[0]);
		run_child(fds[1], in, limits, read);
	}
	int fork_error = errno;
	close(fds[1]);
	if (pid < 0) {
		close(fds[0]);
		r.error = in + ": cannot start the reader: " + std::strerror(fork_error);
		return r;
	}
	received got;
	record_reader stream(fds[0]);
	receive(stream, got, main_write_failure);
	// A child that goes on after a broken record must not wait on a full
	// pipe for ever.
	stream.drain();
	close(fds[0]);
	int status;
	struct rusage ru;
	while (wait4(pid, &status, 0, &ru) < 0) {
		if (errno != EINTR) {
			r.error = in + ": cannot wait for the reader: " + std::strerror(errno);
			return r;
		}
	}
	std::string e = how_it_ended(status, ru, got.forbidden_call, limits);
	if (!e.empty()) {
		r.error = in + ": " + e;
		return r;
	}
	if (stream.error != 0) {
		r.error = in + ": cannot read the reader's result: " + std::strerror(stream.error);
		return r;
	}
	if (!got.result || !stream.ok) {
		r.error = in + ": the reader's result is incomplete";
		return r;
	}
	r = got.r;
	// The reader's own failure comes first; then a file that could not be
	// written; only a run without either puts its files in place.
	if (r.error.empty())
		r.error = finish_writing(got, main_write_failure);
	if (r.error.empty())
		r.error = output_commit(got.files);
	return r;
}
