// What the reader child tells its parent, over a pipe, as it goes: the
// files it makes and their bytes as they are written, so that neither
// process holds a whole output file, and at the end its result. A record
// is a kind and its fields; numbers are 64-bit words in the host's order
// (both ends are one program), strings a length and their bytes.
//
//   file           path, 1 for the run's main file else 0: a new output
//                  file, numbered from 0 in this order
//   bytes          file number, offset, length, the bytes
//   result         error, notes, textures; the last record
//   forbidden_call the number of a refused system call; the child ends
#ifndef CHILD_MESSAGES_H
#define CHILD_MESSAGES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class child_record : uint64_t { file = 1, bytes = 2, result = 3, forbidden_call = 4 };

// Each is false when the pipe fails; the parent has gone or stopped reading.
bool send_all(int fd, const void *data, size_t n);
bool send_number(int fd, uint64_t n);
bool send_string(int fd, const std::string &s);
bool send_strings(int fd, const std::vector<std::string> &list);

// The parent's reader of the records, through a buffer of its own. Every
// length is taken as a promise only: bytes are stored as they arrive, so a
// length that lies costs nothing but the end of the stream. After the
// stream ends inside a record, ok is false.
class record_reader {
public:
	explicit record_reader(int fd) : fd_(fd) {}
	// The next record's kind; false where the stream ends between records.
	bool next(uint64_t &kind);
	uint64_t number();
	std::string string();
	std::vector<std::string> strings();
	// Up to max of the next n bytes of a record into buf; how many.
	size_t some(char *buf, uint64_t n, size_t max);
	// Whether the stream has ended here.
	bool at_end() { return !fill(); }
	// Reads and drops what is left, to the end of the stream.
	void drain();
	bool ok = true;
	int error = 0;   // errno of a failed read, 0 for an early end

private:
	bool fill();
	int fd_;
	char buf_[65536];
	size_t at_ = 0, end_ = 0;
};

#endif
