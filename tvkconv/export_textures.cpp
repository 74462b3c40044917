/*
 * Works out how an exported model names its images. make_texture_refs runs first: it takes the
 * texture numbers the polygons use, checks each given image file, and fills texture_refs with
 * either a path relative to the output's folder or, when the format embeds images, a "*K" name
 * plus the file to embed. After the scene is built, embed_textures reads those files into the
 * scene's textures in the same order, so "*K" matches mTextures[K]. export_input_bytes sums the
 * files such an export may read.
 */
#include "export_textures.h"

#include <dirent.h>
#include <sys/stat.h>

#include <assimp/scene.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>

#include "reader_paths.h"
#include "texture_paths.h"
#include "tvk_walk.h"

// Of the formats here, only binary glTF 2 carries images inside the model file.
bool format_embeds_textures(const std::string &format)
{
	return format == "glb2";
}

namespace {

// The names of an absolute path, root first.
std::vector<std::string> names_of(const std::string &path)
{
	std::vector<std::string> names;
	// Empty names are skipped, so "/a//b/" gives {"a", "b"}.
	size_t at = 0;
	while (at < path.size()) {
		size_t slash = path.find('/', at);
		if (slash == std::string::npos)
			slash = path.size();
		if (slash > at)
			names.push_back(path.substr(at, slash - at));
		at = slash + 1;
	}
	return names;
}

uint64_t file_size(const std::string &path)
{
	struct stat st;
	// Missing paths and anything that is not a regular file count 0 bytes, so directories add
	// nothing to a sum.
	return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (uint64_t)st.st_size : 0;
}

// The format hint of an image file: its extension, as GLB names its type.
std::string format_hint(const std::string &path)
{
	// Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is the base
	// name.
	std::string base = path.substr(path.rfind('/') + 1);
	size_t dot = base.rfind('.');
	std::string hint;
	// With no dot the loop starts at the end and the hint stays empty; the hint is cut to leave
	// room for the terminating null.
	for (size_t i = dot == std::string::npos ? base.size() : dot + 1;
	     i < base.size() && hint.size() < HINTMAXTEXTURELEN - 1; i++)
		hint += (char)std::tolower((unsigned char)base[i]);
	return hint == "jpg" ? "jpeg" : hint;
}

// The whole of an image file; "" or the reason.
std::string read_image(const std::string &path, std::string &bytes)
{
	FILE *f = std::fopen(path.c_str(), "rb");
	if (f == nullptr)
		return std::strerror(errno);
	char buffer[65536];
	size_t n;
	while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
		// The byte count must fit aiTexture's unsigned mWidth.
		if (bytes.size() + n > UINT_MAX) {
			std::fclose(f);
			return "too large to embed";
		}
		bytes.append(buffer, n);
	}
	// ferror tells a read error apart from the end of the file.
	int e = std::ferror(f) ? errno : 0;
	std::fclose(f);
	return e ? std::strerror(e) : "";
}

} // namespace

std::vector<int32_t> used_textures(const tvk_model &model)
{
	std::set<int32_t> used;
	tvk_walk(model.root, [&](const tvk_bead *b) {
		if (b->polygon && b->polygon->texture >= 0)
			used.insert(b->polygon->texture);
	});
	return std::vector<int32_t>(used.begin(), used.end());
}

std::string path_from_folder(const std::string &folder, const std::string &file)
{
	std::string file_folder = folder_of(file);
	std::string from = real_path(folder.empty() ? "." : folder);
	std::string to = real_path(file_folder.empty() ? "." : file_folder);
	if (from.empty() || to.empty())
		return "";
	// Example: folder /h/out and file /h/img/a.png share one name, "h", so the result is
	// "../img/a.png".
	std::vector<std::string> a = names_of(from), b = names_of(to);
	size_t common = 0;
	while (common < a.size() && common < b.size() && a[common] == b[common])
		common++;
	std::string rel;
	for (size_t i = common; i < a.size(); i++)
		rel += "../";
	for (size_t i = common; i < b.size(); i++)
		rel += b[i] + "/";
	return rel + file.substr(file.rfind('/') + 1);
}

void make_texture_refs(const tvk_model &model, const std::vector<std::string> &files,
                       const std::string &out, bool embed, texture_refs &refs,
                       std::vector<std::string> &notes)
{
	refs = texture_refs();
	// The set makes the numbers unique and ascending.
	for (int32_t n : used_textures(model)) {
		if ((size_t)n >= files.size() || files[(size_t)n].empty())
			continue;
		const std::string &file = files[(size_t)n];
		// When embedding, the relative name is still computed, and an empty one means the file
		// cannot be referenced.
		std::string name = is_regular_file(file) ? path_from_folder(folder_of(out), file) : "";
		if (name.empty()) {
			notes.push_back("texture " + file + " not found; its polygons are untextured");
			continue;
		}
		// names reaches only the largest number found; shorter entries and "" count as untextured.
		if (refs.names.size() <= (size_t)n)
			refs.names.resize((size_t)n + 1);
		if (embed) {
			refs.names[(size_t)n] = "*" + std::to_string(refs.embedded.size());
			refs.embedded.push_back(file);
		} else {
			refs.names[(size_t)n] = name;
		}
	}
}

std::string embed_textures(const texture_refs &refs, aiScene &scene)
{
	if (refs.embedded.empty())
		return "";
	size_t n = refs.embedded.size();
	// The pointers start as null, so a read failure part way leaves the remaining slots null.
	scene.mTextures = new aiTexture *[n]();
	scene.mNumTextures = (unsigned)n;
	for (size_t k = 0; k < n; k++) {
		const std::string &file = refs.embedded[k];
		std::string bytes;
		std::string e = read_image(file, bytes);
		if (!e.empty())
			return file + ": " + e;
		aiTexture *t = new aiTexture;
		scene.mTextures[k] = t;
		t->mWidth = (unsigned)bytes.size();
		// A height of 0 makes mWidth the byte count.
		t->mHeight = 0;   // the file's bytes as they are, not texels
		std::string hint = format_hint(file);
		std::memcpy(t->achFormatHint, hint.c_str(), hint.size() + 1);
		t->mFilename = aiString(file.substr(file.rfind('/') + 1));
		// The scene frees its texels as an array of texels.
		t->pcData = new aiTexel[(bytes.size() + sizeof(aiTexel) - 1) / sizeof(aiTexel)];
		std::memcpy(t->pcData, bytes.data(), bytes.size());
	}
	return "";
}

uint64_t export_input_bytes(const std::string &in, const std::string &format,
                            const std::vector<std::string> &files, const std::string &folder)
{
	uint64_t bytes = file_size(in);
	if (!format_embeds_textures(format))
		return bytes;
	for (const std::string &f : files)
		bytes += file_size(f);
	// Every entry of the folder is counted, because the list may name any of them.
	DIR *dir = folder.empty() ? nullptr : opendir(folder.c_str());
	while (dir != nullptr) {
		const dirent *e = readdir(dir);
		if (e == nullptr)
			break;
		bytes += file_size(join_path(folder, e->d_name));
	}
	if (dir != nullptr)
		closedir(dir);
	return bytes;
}
