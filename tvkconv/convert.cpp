#include "convert.h"

#include <cctype>

#include "export_model.h"
#include "import_model.h"
#include "output_files.h"
#include "reader_child.h"

std::string file_extension(const std::string &path)
{
	size_t slash = path.rfind('/');
	size_t dot = path.rfind('.');
	if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
		return "";
	std::string ext = path.substr(dot + 1);
	for (char &ch : ext)
		ch = (char)std::tolower((unsigned char)ch);
	return ext;
}

direction conversion_direction(const conversion &c)
{
	bool from_tvk = file_extension(c.in) == "tvk";
	bool to_tvk = file_extension(c.out) == "tvk";
	if (to_tvk && !from_tvk && c.textures.empty())
		return direction::into_tvk;
	if (from_tvk && !to_tvk && c.radius == 0)
		return direction::out_of_tvk;
	return direction::none;
}

namespace {

// Reads IN into OUT, with OUT and the embedded textures in files.
conversion_result import_into_tvk(const conversion &c, output_files &files)
{
	conversion_result r;
	files.main = c.out;
	imported_model model;
	std::string e = import_model(c.in, c.folders, c.out, files, model);
	r.notes = model.notes;
	if (!e.empty()) {
		// Paths of companion files come with their own name.
		r.error = e.find(": ") != std::string::npos && output_made(files, e.substr(0, e.find(": ")))
		                  ? e
		                  : c.in + ": " + e;
		return r;
	}
	float radius = c.radius > 0 ? c.radius : tvk_mesh_view_radius(model.mesh);
	FILE *out = output_create(files, c.out, e);
	if (out == nullptr) {
		r.error = c.out + ": " + e;
		return r;
	}
	e = tvk_mesh_write(model.mesh, radius, out);
	if (!e.empty()) {
		r.error = c.out + ": " + e;
		return r;
	}
	r.textures = model.textures;
	return r;
}

conversion_result export_from_tvk(const conversion &c, const std::string &format,
                                  output_files &files)
{
	conversion_result r;
	files.main = c.out;
	tvk_model *model = tvk_read(c.in.c_str());
	if (model == nullptr) {
		r.error = c.in + ": " + tvk_read_failure();
		return r;
	}
	r.error = export_model(model, c.textures, format, c.out, files, r.notes);
	return r;
}

} // namespace

conversion_result convert_into_tvk(const conversion &c)
{
	return run_reader_child(c.in, limits_for_file(c.in),
	                        [&c](output_files &files) { return import_into_tvk(c, files); },
	                        "write failed: ");
}

conversion_result convert_out_of_tvk(const conversion &c)
{
	std::string format = export_format(file_extension(c.out));
	if (format.empty()) {
		conversion_result r;
		r.error = c.out + ": no format is written for this file name's extension";
		return r;
	}
	return run_reader_child(c.in, limits_for_file(c.in), [&](output_files &files) {
		return export_from_tvk(c, format, files);
	});
}
