/*
 * Collects a run's output files and either writes each to a temporary file beside its final name
 * or, when send_fd is set, streams every write to a parent as records over a pipe. output_create
 * opens each file and appends it to the list; output_commit closes them all, then renames the
 * companions and finally the main file. Any failure along the way calls output_abandon, which
 * closes the streams, removes the temporaries and closes their folders. The destructor does the
 * same for anything left uncommitted.
 */
#include "output_files.h"

#include "child_messages.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

void close_folder(output_file &f)
{
	if (f.dir >= 0)
		close(f.dir);
	f.dir = -1;
}

// Each write goes to the parent at once, where the file stands: a seek
// back (the glTF binary writer's header) is a write at an earlier offset.
ssize_t sent_write(void *cookie, const char *buf, size_t n)
{
	sent_file &f = *static_cast<sent_file *>(cookie);
	// Each bytes record is its kind, the file's number, the offset, the length and then the bytes;
	// a failed send reports a zero-byte write with EPIPE.
	if (!send_number(f.fd, (uint64_t)child_record::bytes) || !send_number(f.fd, f.number) ||
	    !send_number(f.fd, f.at) || !send_number(f.fd, n) || !send_all(f.fd, buf, n)) {
		errno = EPIPE;
		return 0;
	}
	f.at += n;
	// Size keeps the furthest byte reached: after writing 100 bytes, seeking to 0 and writing 12,
	// at is 12 and size stays 100.
	f.size = std::max(f.size, f.at);
	return (ssize_t)n;
}

int sent_seek(void *cookie, off64_t *offset, int whence)
{
	sent_file &f = *static_cast<sent_file *>(cookie);
	off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? (off64_t)f.at : (off64_t)f.size;
	// This rejects a seek before the start, such as -20 from SEEK_CUR at 10.
	if (*offset < -base) {
		errno = EINVAL;
		return -1;
	}
	f.at = (uint64_t)(base + *offset);
	*offset = (off64_t)f.at;
	return 0;
}

// Opens the stream, then tells the parent of the file.
FILE *open_sent_file(sent_file &f, const std::string &path, bool main)
{
	cookie_io_functions_t io = {};
	io.write = sent_write;
	io.seek = sent_seek;
	FILE *stream = fopencookie(&f, "wb", io);
	if (stream && (!send_number(f.fd, (uint64_t)child_record::file) || !send_string(f.fd, path) ||
	               !send_number(f.fd, main))) {
		std::fclose(stream);
		errno = EPIPE;
		return nullptr;
	}
	return stream;
}

} // namespace

output_files::~output_files()
{
	output_abandon(*this);
}

FILE *output_create(output_files &o, const std::string &path, std::string &error)
{
	output_file f;
	f.path = path;
	if (o.send_fd >= 0) {
		// The number is the file's index, which matches the parent's order because the parent
		// appends a slot even for a file it failed to make. The shared_ptr keeps the cookie's
		// address stable when the vector grows.
		f.sent = std::make_shared<sent_file>(sent_file{o.send_fd, o.files.size()});
		f.stream = open_sent_file(*f.sent, path, path == o.main);
		if (f.stream == nullptr) {
			error = std::strerror(errno);
			return nullptr;
		}
		o.files.push_back(f);
		return f.stream;
	}
	catch_ending_signals(size_limit_signal::ends_the_run);
	f.stream = open_pending_stream(path, f.dir, f.name, f.temp);
	if (f.stream == nullptr) {
		error = std::strerror(errno);
		close_folder(f);
		return nullptr;
	}
	o.files.push_back(f);
	return f.stream;
}

bool output_made(const output_files &o, const std::string &path)
{
	for (const output_file &f : o.files)
		if (f.path == path)
			return true;
	return false;
}

namespace {

std::string close_file(output_file &f)
{
	FILE *s = f.stream;
	// The stream is cleared before closing, so output_abandon never closes it a second time.
	f.stream = nullptr;
	std::string e = close_synced(s);
	return e.empty() ? "" : f.path + ": " + e;
}

// Puts in place the main file or the others; "" or the first failure.
std::string rename_files(output_files &o, bool main)
{
	for (output_file &f : o.files) {
		// Sent files have no temporary file and are skipped.
		if (f.temp.name.empty() || (f.path == o.main) != main)
			continue;
		if (!rename_pending(f.temp, f.name))
			return f.path + ": " + std::strerror(errno);
		close_folder(f);
	}
	return "";
}

} // namespace

std::string output_commit(output_files &o)
{
	for (output_file &f : o.files) {
		std::string e = close_file(f);
		if (!e.empty()) {
			output_abandon(o);
			return e;
		}
	}
	// The companion files first, the main one last.
	std::string e = rename_files(o, false);
	if (e.empty())
		e = rename_files(o, true);
	if (!e.empty()) {
		output_abandon(o);
		return e;
	}
	// The list is emptied so that the destructor's abandon removes nothing.
	o.files.clear();
	return "";
}

void output_abandon(output_files &o)
{
	for (output_file &f : o.files) {
		if (f.stream)
			std::fclose(f.stream);
		f.stream = nullptr;
		remove_pending(f.temp);
		close_folder(f);
	}
	o.files.clear();
}
