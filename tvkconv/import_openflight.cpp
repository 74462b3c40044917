#include "import_openflight.h"

#include <limits.h>
#include <stdlib.h>

#include <osg/Geometry>
#include <osg/LOD>
#include <osg/Notify>
#include <osg/ProxyNode>
#include <osg/Switch>
#include <osg/Texture>
#include <osg/Transform>
#include <osgDB/Callbacks>
#include <osgDB/FileNameUtils>
#include <osgDB/Options>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgSim/LightPointNode>
#include <osgSim/MultiSwitch>

#include <algorithm>
#include <cmath>
#include <istream>
#include <map>
#include <set>
#include <streambuf>

#include "any_case.h"
#include "convert.h"
#include "landlock.h"
#include "mesh_builder.h"
#include "openflight_palette.h"
#include "texture_list.h"
#include "texture_paths.h"

namespace {

// A chain of files each referencing the next is read by nested calls of
// the library; this many deep is far beyond any database's own layout.
constexpr size_t max_reference_depth = 64;

// The library's notices would go to streams the reader child closes
// anyway; what matters to the user comes back as tvkconv's notes.
class silent_notices : public osg::NotifyHandler {
public:
	void notify(osg::NotifySeverity, const char *) override {}
};

// A file without a colour palette is held whole in memory while it is
// read; the largest file of a database is far smaller.
constexpr uint64_t max_file_bytes = (uint64_t)1 << 30;

// A read-only stream over bytes held elsewhere, which the reader moves
// about in as in a file.
class memory_buffer : public std::streambuf {
public:
	memory_buffer(char *bytes, size_t size) { setg(bytes, bytes, bytes + size); }

protected:
	pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override
	{
		const char *from = dir == std::ios_base::beg   ? eback()
		                   : dir == std::ios_base::cur ? gptr()
		                                               : egptr();
		off_type at = (from - eback()) + off;
		if (!(which & std::ios_base::in) || at < 0 || at > egptr() - eback())
			return pos_type(off_type(-1));
		setg(eback(), eback() + at, egptr());
		return pos_type(at);
	}

	pos_type seekpos(pos_type at, std::ios_base::openmode which) override
	{
		return seekoff(off_type(at), std::ios_base::beg, which);
	}
};

// Reads the external references of a scene read from a stream, as the
// reader does after reading a file itself: each with the palettes that its
// reference record hands down.
class reference_reader : public osg::NodeVisitor {
public:
	explicit reference_reader(osgDB::Options *options)
		: osg::NodeVisitor(TRAVERSE_ALL_CHILDREN), options_(options)
	{
	}

	void apply(osg::ProxyNode &node) override
	{
		options_->setUserData(node.getUserData());
		node.setUserData(nullptr);
		for (unsigned i = 0; i < node.getNumFileNames(); i++) {
			osg::ref_ptr<osg::Node> child = osgDB::readRefNodeFile(node.getFileName(i), options_.get());
			if (child.valid())
				node.addChild(child.get());
		}
	}

private:
	osg::ref_ptr<osgDB::Options> options_;
};

// Reads the OpenFlight file at path, found and allowed. A file without a
// colour palette goes to the reader from memory, with one added.
osgDB::ReaderWriter::ReadResult read_openflight(const std::string &path, const osgDB::Options *options)
{
	using ReadResult = osgDB::ReaderWriter::ReadResult;
	openflight_bytes file = with_default_palette(path, max_file_bytes);
	if (!file.error.empty())
		return ReadResult(file.error);
	if (!file.palette_added)
		return osgDB::Registry::instance()->readNodeImplementation(path, options);
	osgDB::ReaderWriter *reader = osgDB::Registry::instance()->getReaderWriterForExtension("flt");
	if (reader == nullptr)
		return ReadResult(ReadResult::FILE_NOT_HANDLED);
	// As for a file the reader opens itself, references are looked up from
	// the file's folder first.
	osg::ref_ptr<osgDB::Options> local =
	        options != nullptr ? osg::clone(options, osg::CopyOp::SHALLOW_COPY) : new osgDB::Options;
	local->getDatabasePathList().push_front(osgDB::getFilePath(path));
	ReadResult r;
	{
		memory_buffer buffer(&file.bytes[0], file.bytes.size());
		std::istream in(&buffer);
		r = reader->readNode(in, local.get());
	}
	// Each reference down the chain holds a file of its own.
	std::string().swap(file.bytes);
	if (r.validNode()) {
		reference_reader references(local.get());
		r.getNode()->accept(references);
	}
	return r;
}

// Every file the reader asks for passes through here. External references
// are looked up as the library does, then in any case, and read only when
// the reader may open them; a reference that leads back to a file being
// read is left out. Images are not read at all: only their names matter,
// and the files are found by tvkconv itself.
class openflight_files : public osgDB::FindFileCallback, public osgDB::ReadFileCallback {
public:
	using ReadResult = osgDB::ReaderWriter::ReadResult;

	openflight_files(const reader_paths &paths, std::vector<std::string> &notes)
		: paths_(paths), notes_(notes)
	{
	}

	std::string findDataFile(const std::string &name, const osgDB::Options *options,
	                         osgDB::CaseSensitivity sensitivity) override
	{
		// The reader looks for a companion of each image, of texture
		// settings that a tvk model cannot hold.
		if (file_extension(name) == "attr")
			return "";
		if (!is_openflight(name))
			return name;
		std::string path = osgDB::FindFileCallback::findDataFile(name, options, sensitivity);
		if (path.empty())
			path = find_in_any_case(name, options);
		if (path.empty())
			return "";
		if (!reader_may_open(paths_, path)) {
			if (refused.empty())
				refused = reader_refusal(paths_, path);
			return "";
		}
		return path;
	}

	ReadResult readNode(const std::string &name, const osgDB::Options *options) override
	{
		bool reference = !reading_.empty();
		if (reference && !is_openflight(name))
			return left_out(name, "is not an OpenFlight file; left out");
		if (reading_.size() >= max_reference_depth)
			return left_out(name, "nests deeper than " + std::to_string(max_reference_depth) +
			                              " references; left out");
		std::string path = findDataFile(name, options, osgDB::CASE_SENSITIVE);
		if (path.empty())
			return reference && refused.empty() ? left_out(name, "not found")
			                                    : ReadResult(ReadResult::FILE_NOT_FOUND);
		std::string real = real_path(path);
		if (std::find(reading_.begin(), reading_.end(), real) != reading_.end())
			return left_out(name, "leads back to a file that references it; left out");
		reading_.push_back(real);
		ReadResult r = read_openflight(path, options);
		reading_.pop_back();
		if (reference && !r.validNode() && refused.empty())
			left_out(name, "cannot be read; left out");
		return r;
	}

	ReadResult readImage(const std::string &name, const osgDB::Options *) override
	{
		osg::ref_ptr<osg::Image> image = new osg::Image;
		image->allocateImage(1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE);
		std::fill(image->data(), image->data() + 4, 0xff);
		image->setFileName(name);
		return ReadResult(image.get());
	}

	// The reason for the first file refused, which fails the import.
	std::string refused;

private:
	std::string find_in_any_case(const std::string &name, const osgDB::Options *options)
	{
		std::vector<std::string> folders;
		if (!name.empty() && name[0] != '/' && options != nullptr)
			folders.assign(options->getDatabasePathList().begin(),
			               options->getDatabasePathList().end());
		folders.push_back("");
		for (const std::string &folder : folders) {
			any_case_match m = find_any_case(join_path(folder, name));
			if (m.result == ANY_CASE_EXACT || m.result == ANY_CASE_ONE)
				return m.path;
			if (m.result == ANY_CASE_SEVERAL) {
				std::string names;
				for (const std::string &n : m.names)
					names += (names.empty() ? "" : ", ") + n;
				note(name, "matches " + names + " in any case; none is taken");
				return "";
			}
		}
		return "";
	}

	ReadResult left_out(const std::string &name, const std::string &why)
	{
		note(name, why);
		return ReadResult(ReadResult::FILE_NOT_FOUND);
	}

	void note(const std::string &name, const std::string &why)
	{
		std::string line = "external reference " + name + " " + why;
		if (noted_.insert(line).second)
			notes_.push_back(line);
	}

	const reader_paths &paths_;
	std::vector<std::string> &notes_;
	std::vector<std::string> reading_;   // real paths of the files being read, outermost first
	std::set<std::string> noted_;
};

// The library's OpenFlight reader is loaded before the fence goes up, so
// that inside it the reader needs no library beyond those it has.
std::string load_reader()
{
	osg::setNotifyHandler(new silent_notices);
	osg::setNotifyLevel(osg::ALWAYS);
	osgDB::Registry *registry = osgDB::Registry::instance();
	std::string library = registry->createLibraryNameForExtension("flt");
	if (registry->loadLibrary(library) == osgDB::Registry::NOT_LOADED)
		return "cannot load OpenSceneGraph's OpenFlight reader: " + library;
	return "";
}

// --- The walk -----------------------------------------------------------

struct converter {
	const reader_paths *paths;
	imported_model *result;
	mesh_builder build;
	std::map<std::string, int32_t> texture_numbers;   // by texture list name
	size_t points_and_lines = 0;
	size_t light_points = 0;
	size_t other_parts = 0;     // drawables of other kinds than geometry
	uint32_t *link = nullptr;    // where the next polygon bead goes
	std::string error;
};

// What the walk carries from a node down to its children.
struct place {
	const osg::Node *node;
	osg::Matrixd m;            // local to world, rows as the library keeps them
	const osg::Image *image;   // the texture in force, or none
	double finest;             // of a level of detail: the finest level among its siblings
};

// The texture number of the image a palette record names. Textures are
// one by the name a texture list gives them, as Sarnic registers them.
int32_t texture_number(converter &c, const osg::Image *image)
{
	if (image == nullptr)
		return TVK_NO_TEXTURE;
	const std::string &file = image->getFileName();
	std::string name = texture_key(file);
	auto known = c.texture_numbers.find(name);
	if (known != c.texture_numbers.end())
		return known->second;
	// Numbered by a list, a texture is its name alone.
	std::string path = c.result->textures_by_name ? file
	                                              : find_model_texture(*c.paths, file, c.result->notes);
	int32_t n = path.empty() ? TVK_NO_TEXTURE : add_texture(*c.result, path, name);
	return c.texture_numbers[name] = n;
}

const osg::Image *texture_image(const osg::StateSet *state, const osg::Image *inherited)
{
	if (state == nullptr)
		return inherited;
	auto *texture = dynamic_cast<const osg::Texture *>(
	        state->getTextureAttribute(0, osg::StateAttribute::TEXTURE));
	return texture != nullptr && texture->getImage(0) != nullptr ? texture->getImage(0) : inherited;
}

// The arrays of one geometry as read, each checked against its length.
struct geometry_arrays {
	const osg::Vec3Array *coords = nullptr;
	const osg::Vec3Array *normals = nullptr;   // one per vertex, or one for all
	const osg::Vec2Array *texcoords = nullptr;
	bool normal_per_vertex = false;
};

tvk_vertex place_vertex(converter &c, const geometry_arrays &a, unsigned i, const osg::Matrixd &m,
                        const osg::Matrixd &inverse, const float flat[3])
{
	tvk_vertex v = {};
	osg::Vec3d p = osg::Vec3d((*a.coords)[i]) * m;
	v.coord = add_coord(c.build, (float)p.x(), (float)p.y(), (float)p.z());
	const osg::Vec3 *n = a.normals == nullptr ? nullptr
	                     : a.normal_per_vertex ? &(*a.normals)[i]
	                                           : &(*a.normals)[0];
	if (n != nullptr) {
		// Normals go by the inverse transpose.
		osg::Vec3d t = osg::Matrixd::transform3x3(inverse, osg::Vec3d(*n));
		v.normal[0] = (float)t.x();
		v.normal[1] = (float)t.y();
		v.normal[2] = (float)t.z();
		unit(v.normal);
	} else {
		std::copy(flat, flat + 3, v.normal);
	}
	if (a.texcoords != nullptr) {
		// Images are drawn top row first, at t = 0; the library's t runs upwards.
		v.texcoord[0] = (*a.texcoords)[i].x();
		v.texcoord[1] = 1 - (*a.texcoords)[i].y();
	}
	return v;
}

// The polygon's own normal, by Newell's sum, for faces that carry none.
void flat_normal(const geometry_arrays &a, const std::vector<unsigned> &corners,
                 const osg::Matrixd &m, float out[3])
{
	osg::Vec3d sum;
	for (size_t k = 0; k < corners.size(); k++) {
		osg::Vec3d p = osg::Vec3d((*a.coords)[corners[k]]) * m;
		osg::Vec3d q = osg::Vec3d((*a.coords)[corners[(k + 1) % corners.size()]]) * m;
		sum += osg::Vec3d((p.y() - q.y()) * (p.z() + q.z()), (p.z() - q.z()) * (p.x() + q.x()),
		                  (p.x() - q.x()) * (p.y() + q.y()));
	}
	out[0] = (float)sum.x();
	out[1] = (float)sum.y();
	out[2] = (float)sum.z();
	unit(out);
}

void add_polygon(converter &c, const geometry_arrays &a, const std::vector<unsigned> &corners,
                 int32_t texture, const osg::Matrixd &m, const osg::Matrixd &inverse)
{
	for (unsigned i : corners) {
		if (i >= a.coords->size() || (a.normal_per_vertex && i >= a.normals->size()) ||
		    (a.texcoords != nullptr && i >= a.texcoords->size())) {
			c.error = "a face refers to a missing vertex";
			return;
		}
	}
	float flat[3] = {0, 0, 0};
	if (a.normals == nullptr)
		flat_normal(a, corners, m, flat);
	std::vector<uint32_t> vertices;
	for (unsigned i : corners)
		vertices.push_back(add_vertex(c.build, place_vertex(c, a, i, m, inverse, flat)));
	add_polygon_bead(c.build, texture, vertices, c.link);
}

// One run of indices drawn in mode, as polygons: a face stays whole (the
// library gives triangles and quadrilaterals as runs of them, and each face
// of more than four corners as a fan of its own); strips become the
// triangles and quadrilaterals they draw.
void add_run(converter &c, const geometry_arrays &a, GLenum mode, const std::vector<unsigned> &run,
             int32_t texture, const osg::Matrixd &m, const osg::Matrixd &inverse)
{
	size_t n = run.size();
	auto polygon = [&](std::initializer_list<size_t> at) {
		std::vector<unsigned> corners;
		for (size_t k : at)
			corners.push_back(run[k]);
		add_polygon(c, a, corners, texture, m, inverse);
	};
	switch (mode) {
	case GL_TRIANGLES:
		for (size_t k = 0; k + 3 <= n && c.error.empty(); k += 3)
			polygon({k, k + 1, k + 2});
		break;
	case GL_QUADS:
		for (size_t k = 0; k + 4 <= n && c.error.empty(); k += 4)
			polygon({k, k + 1, k + 2, k + 3});
		break;
	case GL_POLYGON:
	case GL_TRIANGLE_FAN:
		// A fan covers the polygon of its corners in order, and is how
		// the reader gives a face of more than four corners.
		if (n >= 3)
			add_polygon(c, a, run, texture, m, inverse);
		break;
	case GL_TRIANGLE_STRIP:
		// Every other triangle of a strip turns the other way round.
		for (size_t k = 0; k + 3 <= n && c.error.empty(); k++)
			k % 2 == 0 ? polygon({k, k + 1, k + 2}) : polygon({k + 1, k, k + 2});
		break;
	case GL_QUAD_STRIP:
		for (size_t k = 0; k + 4 <= n && c.error.empty(); k += 2)
			polygon({k, k + 1, k + 3, k + 2});
		break;
	default:   // points and lines
		c.points_and_lines += std::max<size_t>(n, 1);
		break;
	}
}

void add_geometry(converter &c, const osg::Geometry &g, const place &at)
{
	geometry_arrays a;
	a.coords = dynamic_cast<const osg::Vec3Array *>(g.getVertexArray());
	// The reader gives single-precision positions; anything else is not
	// a face of its making.
	if (a.coords == nullptr) {
		c.other_parts++;
		return;
	}
	a.normals = dynamic_cast<const osg::Vec3Array *>(g.getNormalArray());
	if (a.normals != nullptr && !a.normals->empty() &&
	    (g.getNormalArray()->getBinding() == osg::Array::BIND_PER_VERTEX ||
	     g.getNormalArray()->getBinding() == osg::Array::BIND_OVERALL))
		a.normal_per_vertex = g.getNormalArray()->getBinding() == osg::Array::BIND_PER_VERTEX;
	else
		a.normals = nullptr;
	a.texcoords = dynamic_cast<const osg::Vec2Array *>(g.getTexCoordArray(0));
	const osg::Image *image = texture_image(g.getStateSet(), at.image);
	// A face without texture coordinates keeps the texture it names, as
	// the texture list holds it.
	int32_t texture = texture_number(c, image);
	osg::Matrixd inverse = osg::Matrixd::inverse(at.m);
	std::vector<unsigned> run;
	for (unsigned p = 0; p < g.getNumPrimitiveSets() && c.error.empty(); p++) {
		const osg::PrimitiveSet *set = g.getPrimitiveSet(p);
		if (set == nullptr)
			continue;
		// A set of lengths holds one run per length; any other, one run.
		std::vector<unsigned> lengths;
		if (auto *l = dynamic_cast<const osg::DrawArrayLengths *>(set))
			lengths.assign(l->begin(), l->end());
		else
			lengths.push_back(set->getNumIndices());
		unsigned at_index = 0;
		for (unsigned length : lengths) {
			run.clear();
			for (unsigned k = 0; k < length && at_index < set->getNumIndices(); k++)
				run.push_back(set->index(at_index++));
			add_run(c, a, set->getMode(), run, texture, at.m, inverse);
		}
	}
}

// How near the viewer must come for child k of the level of detail to show;
// less is nearer. In pixel size on screen the finest child is the one
// that wants the most pixels.
double nearness(const osg::LOD &lod, unsigned k)
{
	return lod.getRangeMode() == osg::LOD::PIXEL_SIZE_ON_SCREEN ? -lod.getMaxRange(k)
	                                                           : lod.getMinRange(k);
}

// The least of finest and the nearness of node's levels, when node is a
// level of detail; NaN stands for none yet.
double finer(const osg::Node *node, double finest)
{
	if (auto *lod = dynamic_cast<const osg::LOD *>(node))
		for (unsigned k = 0; k < lod->getNumChildren() && k < lod->getNumRanges(); k++)
			if (std::isnan(finest) || nearness(*lod, k) < finest)
				finest = nearness(*lod, k);
	return finest;
}

// The finest level among the group's level-of-detail children.
double finest_child_level(const osg::Group &group)
{
	double finest = std::nan("");
	for (unsigned i = 0; i < group.getNumChildren(); i++)
		finest = finer(group.getChild(i), finest);
	return finest;
}

// Whether the walk goes on with child i of group. OpenFlight keeps the
// levels of one object as sibling level-of-detail nodes: of them all only
// the levels shown nearest (finest) are taken. A switch gives the children
// its mask shows.
bool shown(const osg::Group &group, unsigned i, double finest)
{
	if (auto *multi = dynamic_cast<const osgSim::MultiSwitch *>(&group))
		return multi->getValue(multi->getActiveSwitchSet(), i);
	if (auto *single = dynamic_cast<const osg::Switch *>(&group))
		return single->getValue(i);
	if (auto *lod = dynamic_cast<const osg::LOD *>(&group))
		return i < lod->getNumRanges() && nearness(*lod, i) == finest;
	return true;
}

// The scene in pre-order, without recursion: however deep a file nests
// its records, the walk needs no more stack.
void add_scene(converter &c, const osg::Node *root)
{
	std::vector<place> stack{{root, osg::Matrixd::identity(), nullptr, finer(root, std::nan(""))}};
	while (!stack.empty() && c.error.empty()) {
		place at = stack.back();
		stack.pop_back();
		at.image = texture_image(at.node->getStateSet(), at.image);
		if (auto *t = dynamic_cast<const osg::Transform *>(at.node))
			t->computeLocalToWorldMatrix(at.m, nullptr);
		if (auto *g = dynamic_cast<const osg::Geometry *>(at.node)) {
			add_geometry(c, *g, at);
		} else if (dynamic_cast<const osg::Drawable *>(at.node) != nullptr) {
			c.other_parts++;
		} else if (auto *lights = dynamic_cast<const osgSim::LightPointNode *>(at.node)) {
			c.light_points += lights->getNumLightPoints();
		} else if (auto *group = at.node->asGroup()) {
			// A level of detail was weighed with its siblings.
			double finest = finest_child_level(*group);
			for (unsigned i = group->getNumChildren(); i-- > 0;) {
				const osg::Node *child = group->getChild(i);
				if (child != nullptr && shown(*group, i, at.finest))
					stack.push_back({child, at.m, at.image, finest});
			}
		}
	}
}

} // namespace

bool is_openflight(const std::string &path)
{
	return file_extension(path) == "flt";
}

std::string import_openflight(const reader_paths &paths, const std::string &out,
                              imported_model &result)
{
	std::string e = load_reader();
	if (!e.empty())
		return e;
	if (restrict_reader_files(paths, out, e) == restriction::failed)
		return "cannot fence the reader's files: " + e;
	osg::ref_ptr<openflight_files> files = new openflight_files(paths, result.notes);
	// Coordinates stay in the file's own units.
	osg::ref_ptr<osgDB::Options> options = new osgDB::Options("noUnitsConversion");
	options->setFindFileCallback(files.get());
	options->setReadFileCallback(files.get());
	options->setBuildKdTreesHint(osgDB::Options::DO_NOT_BUILD_KDTREES);
	osgDB::ReaderWriter::ReadResult read =
	        osgDB::Registry::instance()->readNode(paths.in, options.get());
	if (!files->refused.empty())
		return files->refused;
	osg::ref_ptr<osg::Node> scene = read.getNode();
	if (!scene.valid())
		return read.message().empty() ? "not a readable OpenFlight file"
		                              : "not a readable OpenFlight file: " + read.message();
	converter c;
	c.paths = &paths;
	c.result = &result;
	c.build.mesh = &result.mesh;
	result.mesh.beads.push_back({TVK_GROUP_BEAD, TVK_MESH_NO_POLYGON, 0, 0});
	c.link = &result.mesh.beads.back().child1;
	add_scene(c, scene.get());
	if (!c.error.empty())
		return c.error;
	if (c.light_points)
		result.notes.push_back(std::to_string(c.light_points) + " light points left out");
	if (c.points_and_lines)
		result.notes.push_back(std::to_string(c.points_and_lines) + " points and lines left out");
	if (c.other_parts)
		result.notes.push_back(std::to_string(c.other_parts) + " parts without faces left out");
	if (tvk_mesh_polygon_count(result.mesh) == 0)
		return "the model has no polygons";
	return "";
}
