/*
 * Makes a fresh folder with mkdtemp under a chosen base, falling back to $TMPDIR or /tmp, and
 * removes the whole tree when the object is destroyed. Every write overload ends in the string
 * form, which goes through write_file, so a failed write throws. read_file and read_bytes share
 * read_whole but differ on failure: the first returns a marker string, the second an empty vector.
 */
#include "scratch_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

bool make_under(const std::string &base, std::string &path)
{
	// mkdtemp replaces the six X's in place and creates the folder, so it needs the writable
	// buffer that &pattern[0] gives; "/x/scratch_XXXXXX" becomes "/x/scratch_" plus six unique
	// characters.
	std::string pattern = base + "/scratch_XXXXXX";
	if (!mkdtemp(&pattern[0]))
		return false;
	path = pattern;
	return true;
}

// False when the file cannot be opened.
bool read_whole(const std::string &path, std::string &bytes)
{
	std::ifstream in(path, std::ios::binary);
	if (!in)
		return false;
	bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	return true;
}

} // namespace

scratch_dir::scratch_dir(const std::string &base)
{
	// An empty base, or one where mkdtemp fails, falls through to the fallback rather than
	// throwing.
	if (!base.empty() && make_under(base, path))
		return;
	const char *tmp = std::getenv("TMPDIR");
	// An empty TMPDIR counts as unset.
	std::string fallback = tmp && *tmp ? tmp : "/tmp";
	if (!make_under(fallback, path))
		throw std::runtime_error("cannot make a scratch folder under " + fallback);
}

scratch_dir::~scratch_dir()
{
	std::error_code ignored;
	// The error_code overload keeps the destructor from throwing; a tree that cannot be removed is
	// left in place.
	fs::remove_all(path, ignored);
}

std::string scratch_dir::write(const std::string &name, const std::string &bytes) const
{
	std::string p = file(name);
	write_file(p, bytes);
	return p;
}

std::string scratch_dir::write(const std::string &name, const std::vector<unsigned char> &bytes) const
{
	return write(name, std::string(bytes.begin(), bytes.end()));
}

std::string scratch_dir::write(const std::string &name, const uint8_t *data, size_t size) const
{
	return write(name, std::string((const char *)data, size));
}

std::vector<std::string> scratch_dir::names() const
{
	return list_dir(path);
}

void write_file(const std::string &path, const std::string &bytes)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(bytes.data(), (std::streamsize)bytes.size());
	out.close();
	// Checking after close also catches failures of the open and of the final flush.
	if (!out)
		throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string &path)
{
	std::string bytes;
	return read_whole(path, bytes) ? bytes : "<missing>";
}

std::vector<unsigned char> read_bytes(const std::string &path)
{
	std::string bytes;
	// The result is ignored, so an unreadable file and an empty one both give an empty vector.
	read_whole(path, bytes);
	return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

bool file_exists(const std::string &path)
{
	std::error_code ec;
	// symlink_status does not follow the link, so a dangling link still exists; on error the
	// status is "not found" and the result false.
	return fs::exists(fs::symlink_status(path, ec));
}

std::vector<std::string> list_dir(const std::string &path)
{
	std::vector<std::string> names;
	// Iteration order is unspecified, hence the sort.
	for (const auto &e : fs::directory_iterator(path))
		names.push_back(e.path().filename().string());
	std::sort(names.begin(), names.end());
	return names;
}
