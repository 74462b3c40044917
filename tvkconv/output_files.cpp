#include "output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The temporary file is hidden and named after the final one, so a stray
// one (a run killed by a signal) says where it came from.
std::string temp_template(const std::string &path)
{
	size_t slash = path.rfind('/');
	std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
	std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
	return dir + "." + base + ".XXXXXX";
}

// mkstemp makes the file private; the result gets the mode that a plain
// create would have given it.
void set_default_mode(int fd)
{
	mode_t mask = umask(0);
	umask(mask);
	(void)fchmod(fd, 0666 & ~mask);
}

} // namespace

output_files::~output_files()
{
	output_abandon(*this);
}

FILE *output_create(output_files &o, const std::string &path, std::string &error)
{
	std::string temp = temp_template(path);
	int fd = mkstemp(&temp[0]);   // O_CREAT | O_EXCL: never an existing file
	if (fd < 0) {
		error = std::strerror(errno);
		return nullptr;
	}
	set_default_mode(fd);
	FILE *f = fdopen(fd, "wb");
	if (f == nullptr) {
		error = std::strerror(errno);
		close(fd);
		unlink(temp.c_str());
		return nullptr;
	}
	o.files.push_back({path, temp, f});
	return f;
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
	f.stream = nullptr;
	bool ok = std::fflush(s) == 0 && !std::ferror(s) && fsync(fileno(s)) == 0;
	int e = errno;
	if (std::fclose(s) != 0 && ok) {
		ok = false;
		e = errno;
	}
	return ok ? "" : f.path + ": " + std::strerror(e);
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
	// Auxiliary files first, the main output last.
	for (size_t k = 1; k <= o.files.size(); k++) {
		output_file &f = o.files[k % o.files.size()];
		if (std::rename(f.temp_path.c_str(), f.path.c_str()) != 0) {
			std::string e = f.path + ": " + std::strerror(errno);
			output_abandon(o);
			return e;
		}
		f.temp_path.clear();
	}
	o.files.clear();
	return "";
}

void output_abandon(output_files &o)
{
	for (output_file &f : o.files) {
		if (f.stream)
			std::fclose(f.stream);
		f.stream = nullptr;
		if (!f.temp_path.empty())
			unlink(f.temp_path.c_str());
	}
	o.files.clear();
}
