#include "convert.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "export_model.h"
#include "export_textures.h"
#include "import_model.h"
#include "output_files.h"
#include "reader_child.h"
#include "texture_numbers.h"
#include "tvk_radius.h"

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

// Into tvk a list names the numbers alone; out of tvk it names the files
// too, with the folder they are in, and stands for the TEXTURE arguments.
static bool list_options_fit(const conversion &c, direction d)
{
	if (d == direction::into_tvk)
		return c.list_folder.empty();
	return c.list.empty() ? c.list_folder.empty() : !c.list_folder.empty() && c.textures.empty();
}

direction conversion_direction(const conversion &c)
{
	bool from_tvk = file_extension(c.in) == "tvk";
	bool to_tvk = file_extension(c.out) == "tvk";
	direction d = direction::none;
	if (to_tvk && !from_tvk && c.textures.empty())
		d = direction::into_tvk;
	if (from_tvk && !to_tvk && c.radius == 0 && !c.centre)
		d = direction::out_of_tvk;
	return list_options_fit(c, d) ? d : direction::none;
}

namespace {

// gyrel turns a model about the origin with its near plane at 1, so depth
// is resolved only so far: a model reaching farther than this from the
// origin may not show at all (measured: see docs/design.md).
constexpr double farthest_shown = 1e7;

// A double as the shortest text that reads back as the same value.
std::string exact(double v)
{
	char buf[32];
	auto r = std::to_chars(buf, buf + sizeof buf, v + 0.0);   // no "-0"
	return std::string(buf, r.ptr);
}

// Moves the mesh so that the centre of the box around its finite
// coordinates lies at the origin, and says by how much. The offset is
// worked out and added in double, so subtracting it from a moved
// coordinate and rounding to float gives back the coordinate that was.
std::string centre_mesh(tvk_mesh &mesh)
{
	double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
	for (const tvk_coord &c : mesh.coords) {
		const double p[3] = {c.x, c.y, c.z};
		if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
			continue;
		for (int k = 0; k < 3; k++) {
			low[k] = std::fmin(low[k], p[k]);
			high[k] = std::fmax(high[k], p[k]);
		}
	}
	double offset[3] = {0, 0, 0};
	for (int k = 0; k < 3; k++)
		if (low[k] <= high[k])
			offset[k] = -(low[k] + high[k]) / 2;
	for (tvk_coord &c : mesh.coords) {
		c.x = (float)(c.x + offset[0]);
		c.y = (float)(c.y + offset[1]);
		c.z = (float)(c.z + offset[2]);
	}
	return "centred on the origin: every position moved by (" + exact(offset[0]) + ", " +
	       exact(offset[1]) + ", " + exact(offset[2]) + ")";
}

// The note for a model that reaches beyond what gyrel shows, or "".
std::string far_note(const tvk_mesh &mesh)
{
	double farthest = tvk_bounding_radius(mesh.coords.data(), mesh.coords.size());
	if (farthest <= farthest_shown)
		return "";
	char buf[128];
	std::snprintf(buf, sizeof buf,
	              "a position lies %.4g from the origin, beyond the %.4g that gyrel shows; "
	              "-c centres the model",
	              farthest, farthest_shown);
	return buf;
}

// Reads IN into OUT, with OUT and the embedded textures in files; with a
// list, numbers the textures by it.
conversion_result import_into_tvk(const conversion &c, const list_numbers *numbers,
                                  output_files &files)
{
	conversion_result r;
	files.main = c.out;
	imported_model model;
	model.textures_by_name = numbers != nullptr;
	std::string e = import_model(c.in, c.folders, c.out, files, model);
	r.notes = model.notes;
	if (!e.empty()) {
		// Paths of companion files come with their own name.
		r.error = e.find(": ") != std::string::npos && output_made(files, e.substr(0, e.find(": ")))
		                  ? e
		                  : c.in + ": " + e;
		return r;
	}
	if (numbers != nullptr) {
		number_by_list(*numbers, model.textures, model.mesh, r.notes);
		model.textures.clear();
	}
	// Centred first, so that the radius frames the model where it now is.
	std::string note = c.centre ? centre_mesh(model.mesh) : far_note(model.mesh);
	if (!note.empty())
		r.notes.push_back(note);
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

conversion_result export_from_tvk(const conversion &c, const list_numbers *numbers,
                                  const std::string &format, output_files &files)
{
	conversion_result r;
	files.main = c.out;
	tvk_model *model = tvk_read(c.in.c_str());
	if (model == nullptr) {
		r.error = c.in + ": " + tvk_read_failure();
		return r;
	}
	std::vector<std::string> textures = c.textures;
	if (numbers != nullptr)
		files_by_list(*numbers, c.list_folder, *model, textures, r.notes);
	r.error = export_model(model, textures, format, c.out, files, r.notes);
	return r;
}

} // namespace

// The list of -l, read before the reader starts: the reader may not read
// outside the model's folders. Null without -l, or when the list is
// refused, with the reason in r.
static const list_numbers *read_list(const conversion &c, list_numbers &numbers,
                                     conversion_result &r)
{
	if (c.list.empty())
		return nullptr;
	r.error = read_list_numbers(c.list, numbers);
	return r.error.empty() ? &numbers : nullptr;
}

conversion_result convert_into_tvk(const conversion &c)
{
	conversion_result r;
	list_numbers numbers;
	const list_numbers *list = read_list(c, numbers, r);
	if (!r.error.empty())
		return r;
	return run_reader_child(c.in, limits_for_file(c.in),
	                        [&](output_files &files) { return import_into_tvk(c, list, files); },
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
	conversion_result r;
	list_numbers numbers;
	const list_numbers *list = read_list(c, numbers, r);
	if (!r.error.empty())
		return r;
	// Images put into the model come through the child's memory too.
	uint64_t size = export_input_bytes(c.in, format, c.textures, c.list_folder);
	return run_reader_child(c.in, limits_for_size(size), [&](output_files &files) {
		return export_from_tvk(c, list, format, files);
	});
}
