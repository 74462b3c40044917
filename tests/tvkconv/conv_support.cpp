/*
 * Implements the tvkconv test helpers: running the program in a folder, either for its output or,
 * in a forked child, for its exit status and peak memory, and reading a tvk file back as polygons.
 * tvk_polygons walks the model's beads and resolves each polygon corner through the vertex table
 * to its coordinate, normal and texture coordinates. fans splits those polygons into triangles,
 * and lines_of splits text into lines.
 */
#include "conv_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "tvk_read.h"
#include "tvk_walk.h"

void PrintTo(const polygon &p, std::ostream *os)
{
	*os << "texture " << p.texture << ":";
	for (const corner &c : p.corners)
		*os << " (" << c[0] << " " << c[1] << " " << c[2] << " | " << c[3] << " " << c[4] << " "
		    << c[5] << " | " << c[6] << " " << c[7] << ")";
}

run_result run_tvkconv(const std::vector<std::string> &args, const std::string &dir)
{
	run_options o;
	o.dir = dir;
	return run_program(TVKCONV_PATH, args, o);
}

child_end run_tvkconv_measured(const std::string &dir, const std::vector<std::string> &args)
{
	pid_t pid = fork();
	// In the child, a failed chdir or execv ends it with status 127 without returning into test
	// code; its standard output and error go to /dev/null.
	if (pid == 0) {
		if (chdir(dir.c_str()) != 0)
			_exit(127);
		std::vector<char *> argv{const_cast<char *>(TVKCONV_PATH)};
		for (const std::string &a : args)
			argv.push_back(const_cast<char *>(a.c_str()));
		argv.push_back(nullptr);
		int null = open("/dev/null", O_WRONLY);
		dup2(null, 1);
		dup2(null, 2);
		execv(TVKCONV_PATH, argv.data());
		_exit(127);
	}
	return wait_child(pid);
}

std::vector<polygon> tvk_polygons(const std::string &path)
{
	std::vector<polygon> out;
	tvk_model *m = tvk_read(path.c_str());
	EXPECT_NE(m, nullptr) << path << ": " << tvk_read_failure();
	if (m == nullptr)
		return out;
	tvk_walk(m->root, [&](const tvk_bead *b) {
		if (b->polygon == nullptr)
			return;
		polygon p = {b->polygon->texture, {}};
		for (uint32_t k = 0; k < b->polygon->count; k++) {
			const tvk_vertex &v = m->vertices[b->polygon->indices[k]];
			const tvk_coord &c = m->coords[v.coord];
			p.corners.push_back({c.x, c.y, c.z, v.normal[0], v.normal[1], v.normal[2],
			                     v.texcoord[0], v.texcoord[1]});
		}
		out.push_back(p);
	});
	tvk_free(m);
	return out;
}

std::vector<polygon> fans(const std::vector<polygon> &polygons)
{
	std::vector<polygon> out;
	// k runs from 1 to size minus 2. A polygon of 5 corners gives (0,1,2), (0,2,3) and (0,3,4),
	// and one of fewer than 3 corners gives nothing.
	for (const polygon &p : polygons)
		for (size_t k = 1; k + 1 < p.corners.size(); k++)
			out.push_back({p.texture, {p.corners[0], p.corners[k], p.corners[k + 1]}});
	return out;
}

std::vector<std::string> lines_of(const std::string &text)
{
	std::vector<std::string> lines;
	size_t start = 0;
	while (start < text.size()) {
		size_t end = text.find('\n', start);
		if (end == std::string::npos)
			end = text.size();
		lines.push_back(text.substr(start, end - start));
		// Starting after the newline means a final newline adds no empty line, while two newlines
		// in a row give an empty one between them.
		start = end + 1;
	}
	return lines;
}
