// obj2tvk: turns a Wavefront OBJ mesh into a tvk model file.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "obj_read.h"

static int usage(const char *argv0)
{
	std::fprintf(stderr, "usage: %s [-r radius] input.obj output.tvk\n", argv0);
	return 1;
}

static int fail(const char *path, const std::string &what)
{
	std::fprintf(stderr, "obj2tvk: %s: %s\n", path, what.c_str());
	return 1;
}

// Empty on success; otherwise the reason, from strerror when the file cannot be opened.
static std::string read_mesh(const char *path, tvk_mesh &mesh)
{
	FILE *in = std::fopen(path, "rb");
	if (in == nullptr)
		return std::strerror(errno);
	std::string e = obj_read(in, mesh);
	std::fclose(in);
	return e;
}

// The output is written beside its final name and renamed into place, so a
// failed run never leaves a half-written model under that name.
static std::string write_model(const char *path, const tvk_mesh &mesh, float radius)
{
	std::string tmp = std::string(path) + ".tmp";
	FILE *out = std::fopen(tmp.c_str(), "wb");
	if (out == nullptr)
		return std::strerror(errno);
	std::string e = tvk_mesh_write(mesh, radius, out);
	// A failed close counts only when no earlier error was recorded.
	if (std::fclose(out) != 0 && e.empty())
		e = std::string("write failed: ") + std::strerror(errno);
	if (e.empty() && std::rename(tmp.c_str(), path) != 0)
		e = std::strerror(errno);
	// The temporary file goes on any failure, including a failed rename.
	if (!e.empty())
		std::remove(tmp.c_str());
	return e;
}

int main(int argc, char **argv)
{
	const char *argv0 = argc > 0 && argv[0] ? argv[0] : "obj2tvk";
	float radius = 0;
	int i = 1;
	// -r is taken only as the first argument.
	if (argc > 2 && std::strcmp(argv[1], "-r") == 0) {
		char *end;
		radius = std::strtof(argv[2], &end);
		// Refuses trailing text, infinity, NaN, zero and negative values.
		if (end == argv[2] || *end != '\0' || !std::isfinite(radius) || radius <= 0) {
			std::fprintf(stderr, "obj2tvk: radius must be a positive number\n");
			return 1;
		}
		i = 3;
	}
	// Exactly two names must follow the options.
	if (argc - i != 2)
		return usage(argv0);
	tvk_mesh mesh;
	std::string e = read_mesh(argv[i], mesh);
	if (!e.empty())
		return fail(argv[i], e);
	// 0 means no -r was given, so the radius comes from the mesh.
	if (radius == 0)
		radius = tvk_mesh_view_radius(mesh);
	e = write_model(argv[i + 1], mesh, radius);
	if (!e.empty())
		return fail(argv[i + 1], e);
	return 0;
}
