/*
 * Parses OBJ text line by line into a tvk_mesh, stopping at the first bad line and naming its
 * number. obj_read reads each line with read_line, splits it into tokens and hands them to
 * read_statement. Positions go straight into the mesh, while normals, texture coordinates and
 * material numbers stay in obj_state. A face resolves its corners with parse_corner and fills in a
 * computed flat normal for corners that lack one. It then maps every distinct position, normal and
 * texture triple to one mesh vertex through vertex_ids before adding the polygon. Indices are
 * checked against the counts read so far, so a face can only use data from earlier lines.
 */
#include "obj_read.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// A tvk vertex is a position, a normal and a texture coordinate together;
// equal triples share one vertex record.
struct vertex_key {
	uint32_t coord;
	// Holds the normal's three floats, then the texture coordinate's two, copied bit for bit. Keys
	// therefore compare exact bit patterns, so a normal of 0.0 and one of -0.0 make different
	// vertices.
	uint32_t bits[5];
	bool operator==(const vertex_key &o) const
	{
		return coord == o.coord && std::memcmp(bits, o.bits, sizeof bits) == 0;
	}
};

struct vertex_key_hash {
	size_t operator()(const vertex_key &k) const
	{
		// Mixes in coord, then each of the five bit words by xor and multiply. It then folds the
		// high half into the low half, so a 32-bit size_t still depends on all 64 bits.
		uint64_t h = 1469598103934665603ull ^ k.coord;
		for (uint32_t b : k.bits)
			h = (h ^ b) * 1099511628211ull;
		return (size_t)(h ^ (h >> 32));
	}
};

// One face corner as zero-based indices: v into mesh.coords, vt into the pairs of texcoords, and
// vn into the triples of normals.
struct corner {
	uint32_t v;
	int64_t vt, vn;	// -1 when the corner names none
};

struct obj_state {
	tvk_mesh &mesh;
	std::vector<float> normals;	// x y z per vn
	std::vector<float> texcoords;	// u v per vt
	std::unordered_map<vertex_key, uint32_t, vertex_key_hash> vertex_ids;
	// Gives each material name a number in order of first use; naming a material again keeps its
	// first number.
	std::unordered_map<std::string, int32_t> materials;
	// The material number given to the faces that follow; it is 0 until the first usemtl.
	int32_t texture = 0;
	std::vector<corner> corners;
	std::vector<uint32_t> ids;
};

enum class line_status { ok, end, too_long, nul, error };

line_status read_line(FILE *in, std::string &line)
{
	line.clear();
	int c;
	while ((c = std::getc(in)) != EOF && c != '\n') {
		if (c == '\0')
			return line_status::nul;
		// A line of exactly OBJ_MAX_LINE bytes is accepted; only one more byte before the newline
		// makes it too long. The rest of that line is left unread, since the caller stops at this
		// status.
		if (line.size() == OBJ_MAX_LINE)
			return line_status::too_long;
		line.push_back((char)c);
	}
	// A last line with no final newline still counts as ok; end comes only when EOF arrives with
	// nothing read.
	if (c == EOF) {
		if (std::ferror(in))
			return line_status::error;
		if (line.empty())
			return line_status::end;
	}
	return line_status::ok;
}

// Splits at blanks; a '#' ends the line.
void split(const std::string &line, std::vector<std::string> &tokens)
{
	tokens.clear();
	// Everything from the first '#' on is dropped, even in the middle of a token. '\r' counts as a
	// blank, so CRLF line ends leave no stray character.
	size_t i = 0, n = line.find('#');
	if (n == std::string::npos)
		n = line.size();
	while (i < n) {
		while (i < n && std::strchr(" \t\r\f\v", line[i]) != nullptr)
			i++;
		size_t start = i;
		while (i < n && std::strchr(" \t\r\f\v", line[i]) == nullptr)
			i++;
		if (i > start)
			tokens.push_back(line.substr(start, i - start));
	}
}

bool parse_float(const std::string &s, float &out)
{
	char *end;
	errno = 0;
	out = std::strtof(s.c_str(), &end);
	// Refuses empty text, trailing characters and results that are not finite, so 'nan', 'inf' and
	// an out-of-range '1e99' all fail.
	return end != s.c_str() && *end == '\0' && std::isfinite(out);
}

// OBJ indices count from 1, or back from the last element when negative.
bool parse_index(const char *s, size_t len, size_t count, int64_t &out)
{
	// Longer text is refused so that it fits in buf together with its terminator.
	if (len == 0 || len > 20)
		return false;
	char buf[24];
	std::memcpy(buf, s, len);
	buf[len] = '\0';
	char *end;
	errno = 0;
	long long n = std::strtoll(buf, &end, 10);
	if (end != buf + len || errno != 0 || n == 0)
		return false;
	// With count 3: '1' gives 0, '3' gives 2, '-1' gives 2 and '-3' gives 0, while '4', '-4' and
	// '0' are refused. The code negates n+1 rather than n, so even the most negative value cannot
	// overflow.
	if (n > 0 && (unsigned long long)n <= count)
		out = n - 1;
	else if (n < 0 && (unsigned long long)-(n + 1) < count)
		out = (int64_t)count + n;
	else
		return false;
	return true;
}

// Fields of "v", "v/vt", "v//vn" or "v/vt/vn".
std::string parse_corner(const obj_state &st, const std::string &tok, corner &c)
{
	const char *s = tok.c_str();
	const char *slash1 = std::strchr(s, '/');
	const char *slash2 = slash1 ? std::strchr(slash1 + 1, '/') : nullptr;
	// A third slash would mean four fields, which no corner form has.
	if (slash2 && std::strchr(slash2 + 1, '/'))
		return "bad face corner '" + tok + "'";
	const char *end = s + tok.size();
	const char *v_end = slash1 ? slash1 : end;
	int64_t v;
	if (!parse_index(s, (size_t)(v_end - s), st.mesh.coords.size(), v))
		return "bad or missing position index in '" + tok + "'";
	c.v = (uint32_t)v;
	c.vt = c.vn = -1;
	if (slash1) {
		const char *t = slash1 + 1, *t_end = slash2 ? slash2 : end;
		// An empty vt field, as in '1//2', leaves vt at -1. An empty field after a second slash is
		// refused below, because parse_index rejects length 0.
		if (t != t_end && !parse_index(t, (size_t)(t_end - t), st.texcoords.size() / 2, c.vt))
			return "bad or missing texture coordinate index in '" + tok + "'";
	}
	if (slash2 && !parse_index(slash2 + 1, (size_t)(end - slash2 - 1), st.normals.size() / 3, c.vn))
		return "bad or missing normal index in '" + tok + "'";
	return "";
}

// Newell's method: robust for any simple polygon, convex or not.
void face_normal(const obj_state &st, float n[3])
{
	// Sums in double over every edge, wrapping from the last corner to the first. The result
	// points toward the side from which the corners run counter-clockwise.
	double x = 0, y = 0, z = 0;
	const std::vector<corner> &cs = st.corners;
	for (size_t i = 0; i < cs.size(); i++) {
		const tvk_coord &a = st.mesh.coords[cs[i].v];
		const tvk_coord &b = st.mesh.coords[cs[(i + 1) % cs.size()].v];
		x += ((double)a.y - b.y) * ((double)a.z + b.z);
		y += ((double)a.z - b.z) * ((double)a.x + b.x);
		z += ((double)a.x - b.x) * ((double)a.y + b.y);
	}
	double len = std::sqrt(x * x + y * y + z * z);
	// A degenerate face, such as one with collinear or repeated corners, gets a zero normal
	// instead of a division by zero.
	if (len == 0 || !std::isfinite(len))
		len = 1, x = y = z = 0;
	n[0] = (float)(x / len), n[1] = (float)(y / len), n[2] = (float)(z / len);
}

std::string vertex_id(obj_state &st, const corner &c, const float flat[3], uint32_t &id)
{
	// Starts from the face's flat normal and zero texture coordinates; a given vn or vt replaces
	// them.
	tvk_vertex v = {c.v, {flat[0], flat[1], flat[2]}, {0, 0}};
	if (c.vn >= 0)
		std::memcpy(v.normal, &st.normals[3 * (size_t)c.vn], sizeof v.normal);
	if (c.vt >= 0) {
		// OBJ puts t = 0 at the image's bottom row; the viewer uploads
		// images top row first.
		v.texcoord[0] = st.texcoords[2 * (size_t)c.vt];
		v.texcoord[1] = 1 - st.texcoords[2 * (size_t)c.vt + 1];
	}
	vertex_key k = {v.coord, {}};
	std::memcpy(k.bits, v.normal, sizeof v.normal);
	std::memcpy(k.bits + 3, v.texcoord, sizeof v.texcoord);
	auto found = st.vertex_ids.find(k);
	if (found != st.vertex_ids.end()) {
		id = found->second;
		return "";
	}
	// Keeps every new id small enough that id times TVK_REF_UNIT fits in 32 bits. The check runs
	// only when a vertex is new, so reused vertices never fail it.
	if (st.mesh.vertices.size() > UINT32_MAX / TVK_REF_UNIT)
		return "too many distinct vertices";
	id = (uint32_t)st.mesh.vertices.size();
	st.mesh.vertices.push_back(v);
	st.vertex_ids.emplace(k, id);
	return "";
}

std::string read_face(obj_state &st, const std::vector<std::string> &tokens)
{
	if (tokens.size() < 4)
		return "a face needs at least 3 corners";
	st.corners.resize(tokens.size() - 1);
	bool all_normals = true;
	for (size_t i = 1; i < tokens.size(); i++) {
		std::string e = parse_corner(st, tokens[i], st.corners[i - 1]);
		if (!e.empty())
			return e;
		// One corner without a normal is enough to make the face compute a flat normal; corners
		// that name a normal still keep their own.
		all_normals = all_normals && st.corners[i - 1].vn >= 0;
	}
	float flat[3] = {0, 0, 0};
	if (!all_normals)
		face_normal(st, flat);
	// Checked before any vertex is added, so the mesh's index count never passes what uint32_t
	// holds.
	if (st.mesh.indices.size() + st.corners.size() > UINT32_MAX)
		return "too many face corners";
	st.ids.resize(st.corners.size());
	for (size_t i = 0; i < st.corners.size(); i++) {
		std::string e = vertex_id(st, st.corners[i], flat, st.ids[i]);
		if (!e.empty())
			return e;
	}
	tvk_mesh_add_polygon(st.mesh, st.texture, st.ids.data(), (uint32_t)st.ids.size());
	return "";
}

// Reads the floats after the keyword into out: at least min, at most max.
std::string read_floats(const std::vector<std::string> &tokens, size_t min, size_t max,
                        float *out)
{
	size_t n = tokens.size() - 1;
	if (n < min || n > max)
		return "'" + tokens[0] + "' takes " + std::to_string(min) + " to " +
		       std::to_string(max) + " numbers";
	for (size_t i = 0; i < n; i++)
		if (!parse_float(tokens[i + 1], out[i]))
			return "bad number '" + tokens[i + 1] + "'";
	return "";
}

std::string read_statement(obj_state &st, const std::vector<std::string> &tokens)
{
	const std::string &key = tokens[0];
	float f[7] = {0, 0, 0, 0, 0, 0, 0};
	std::string e;
	if (key == "v") {
		// x y z, then an optional w or r g b that tvk has no place for.
		if ((e = read_floats(tokens, 3, 7, f)).empty()) {
			// Positions are referred to by uint32_t in vertices, so the count stops at UINT32_MAX.
			if (st.mesh.coords.size() == UINT32_MAX)
				return "too many positions";
			st.mesh.coords.push_back({f[0], f[1], f[2]});
		}
	} else if (key == "vn") {
		if ((e = read_floats(tokens, 3, 3, f)).empty())
			st.normals.insert(st.normals.end(), f, f + 3);
	} else if (key == "vt") {
		// 'vt u' stores 0 for the second number from the zeroed f, and a third number is dropped:
		// each vt keeps exactly two floats.
		if ((e = read_floats(tokens, 1, 3, f)).empty())
			st.texcoords.insert(st.texcoords.end(), f, f + 2);
	} else if (key == "f") {
		e = read_face(st, tokens);
	} else if (key == "usemtl") {
		if (tokens.size() != 2)
			return "usemtl takes one material name";
		// emplace leaves an existing entry in place, so a repeated name returns to its first
		// number. The first name gets 0, the same number faces carry before any usemtl.
		auto ins = st.materials.emplace(tokens[1], (int32_t)st.materials.size());
		st.texture = ins.first->second;
	}
	// Groups, objects, smoothing, material libraries, lines and points
	// have no counterpart in a tvk file and are passed over.
	return e;
}

} // namespace

std::string obj_read(FILE *in, tvk_mesh &mesh)
{
	obj_state st = {mesh, {}, {}, {}, {}, 0, {}, {}};
	std::string line;
	std::vector<std::string> tokens;
	// Line numbers count from 1 and rise for every line read, including blank and comment lines.
	for (unsigned long number = 1;; number++) {
		std::string e;
		switch (read_line(in, line)) {
		case line_status::end:
			return "";
		case line_status::too_long:
			e = "line longer than " + std::to_string(OBJ_MAX_LINE) + " bytes";
			break;
		case line_status::nul:
			e = "NUL byte in a text file";
			break;
		case line_status::error:
			return std::string("read failed: ") + std::strerror(errno);
		case line_status::ok:
			split(line, tokens);
			if (!tokens.empty())
				e = read_statement(st, tokens);
			break;
		}
		if (!e.empty())
			return "line " + std::to_string(number) + ": " + e;
	}
}
