#include "import_model.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <assimp/DefaultIOSystem.h>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

#include "import_openflight.h"
#include "landlock.h"
#include "mesh_builder.h"
#include "reader_paths.h"
#include "texture_list.h"
#include "texture_paths.h"

namespace {

constexpr uint32_t UNSET = UINT32_MAX;
constexpr int32_t NOT_LOOKED_UP = -2;   // a material's texture before first use

// Everything a conversion builds besides the mesh itself.
struct converter {
	const aiScene *scene;
	std::string in, out;
	const reader_paths *paths;
	output_files *files;
	imported_model *result;
	mesh_builder build;
	std::vector<int32_t> material_texture;    // per material: its texture number
	std::map<std::pair<dev_t, ino_t>, int32_t> file_texture;
	std::map<int, int32_t> embedded_texture;  // by index in scene->mTextures
	std::map<std::string, int32_t> named_texture;  // by texture_key, by name only
	size_t points_and_lines = 0;
	std::string error;
};

// Embedded images go beside the output, named after it: OUT-STEM-N.EXT.
std::string embedded_name(const converter &c, int index, const aiTexture *t)
{
	std::string stem = c.out;
	size_t dot = stem.rfind('.');
	if (dot != std::string::npos && dot > stem.rfind('/') + 1)
		stem.resize(dot);
	std::string ext;
	for (const char *h = t->achFormatHint; *h && ext.size() < 8; h++)
		if (std::isalnum((unsigned char)*h))
			ext += (char)std::tolower((unsigned char)*h);
	if (t->mHeight != 0 || ext.empty())
		ext = "tga";   // raw texels are written as an uncompressed TGA image
	return stem + "-" + std::to_string(index) + "." + ext;
}

// An uncompressed 32-bit TGA holds assimp's BGRA texels as they are.
bool write_tga(FILE *f, const aiTexture *t)
{
	unsigned char head[18] = {0};
	head[2] = 2;
	head[12] = (unsigned char)t->mWidth;
	head[13] = (unsigned char)(t->mWidth >> 8);
	head[14] = (unsigned char)t->mHeight;
	head[15] = (unsigned char)(t->mHeight >> 8);
	head[16] = 32;
	head[17] = 0x28;   // top row first, 8 alpha bits
	size_t n = (size_t)t->mWidth * t->mHeight;
	return std::fwrite(head, 1, sizeof head, f) == sizeof head &&
	       std::fwrite(t->pcData, sizeof(aiTexel), n, f) == n;
}

int32_t new_texture(converter &c, const std::string &path)
{
	return add_texture(*c.result, path, texture_key(path));
}

// Texture number of an embedded image, written out on first use.
int32_t embedded_texture(converter &c, int index, const aiTexture *t)
{
	auto known = c.embedded_texture.find(index);
	if (known != c.embedded_texture.end())
		return known->second;
	if (t->mHeight != 0 && (t->mWidth > 0xffff || t->mHeight > 0xffff)) {
		c.error = "an embedded texture is too large";
		return TVK_NO_TEXTURE;
	}
	std::string path = embedded_name(c, index, t);
	if (!listable_path(path)) {
		c.result->notes.push_back(unlistable_texture_note(path));
		return c.embedded_texture[index] = TVK_NO_TEXTURE;
	}
	if (output_made(*c.files, path)) {
		c.error = path + ": named twice";
		return TVK_NO_TEXTURE;
	}
	std::string e;
	FILE *f = output_create(*c.files, path, e);
	if (f == nullptr) {
		c.error = path + ": " + e;
		return TVK_NO_TEXTURE;
	}
	bool ok = t->mHeight == 0 ? std::fwrite(t->pcData, 1, t->mWidth, f) == t->mWidth
	                          : write_tga(f, t);
	if (!ok) {
		c.error = path + ": " + std::strerror(errno);
		return TVK_NO_TEXTURE;
	}
	return c.embedded_texture[index] = new_texture(c, path);
}

// Texture number of an image file; one number per file, however named.
int32_t file_texture(converter &c, const std::string &name)
{
	std::string path = find_model_texture(*c.paths, name, c.result->notes);
	struct stat st;
	if (path.empty() || stat(path.c_str(), &st) != 0)
		return TVK_NO_TEXTURE;
	auto key = std::make_pair(st.st_dev, st.st_ino);
	auto known = c.file_texture.find(key);
	if (known != c.file_texture.end())
		return known->second;
	return c.file_texture[key] = new_texture(c, path);
}

// Texture number of a texture known by its name alone.
int32_t named_texture(converter &c, const std::string &name)
{
	std::string key = texture_key(name);
	auto known = c.named_texture.find(key);
	if (known != c.named_texture.end())
		return known->second;
	return c.named_texture[key] = add_texture(*c.result, name, key);
}

int32_t material_texture(converter &c, unsigned material)
{
	if (material >= c.scene->mNumMaterials)
		return TVK_NO_TEXTURE;
	int32_t &known = c.material_texture[material];
	if (known != NOT_LOOKED_UP)
		return known;
	known = TVK_NO_TEXTURE;
	const aiMaterial *m = c.scene->mMaterials[material];
	aiString name;
	if (m->GetTexture(aiTextureType_DIFFUSE, 0, &name) != AI_SUCCESS &&
	    m->GetTexture(aiTextureType_BASE_COLOR, 0, &name) != AI_SUCCESS)
		return known;
	std::pair<const aiTexture *, int> embedded = c.scene->GetEmbeddedTextureAndIndex(name.C_Str());
	if (c.result->textures_by_name) {
		// An embedded image goes by the file name it came from, if known.
		bool named = embedded.first && embedded.first->mFilename.length > 0;
		return known = named_texture(c, named ? embedded.first->mFilename.C_Str() : name.C_Str());
	}
	if (embedded.first)
		return known = embedded_texture(c, embedded.second, embedded.first);
	return known = file_texture(c, name.C_Str());
}

// The mesh's vertex as a tvk vertex, placed by the node's transform.
tvk_vertex place_vertex(converter &c, const aiMesh *mesh, unsigned i, const aiMatrix4x4 &m,
                        const aiMatrix3x3 &normal_m)
{
	tvk_vertex v = {};
	aiVector3D p = m * mesh->mVertices[i];
	v.coord = add_coord(c.build, p.x, p.y, p.z);
	if (mesh->mNormals) {
		aiVector3D n = normal_m * mesh->mNormals[i];
		float f[3] = {n.x, n.y, n.z};
		unit(f);
		std::memcpy(v.normal, f, sizeof f);
	}
	if (mesh->mTextureCoords[0]) {
		// Images are drawn top row first, at t = 0; assimp's v runs upwards.
		v.texcoord[0] = mesh->mTextureCoords[0][i].x;
		v.texcoord[1] = 1 - mesh->mTextureCoords[0][i].y;
	}
	return v;
}

// Appends the mesh's faces as polygon beads chained through their second
// links, starting from *link; leaves *link at the last one's second link.
void add_mesh(converter &c, const aiMesh *mesh, const aiMatrix4x4 &m, uint32_t *&link)
{
	aiMatrix3x3 normal_m(m);
	if (normal_m.Determinant() != 0)
		normal_m.Inverse().Transpose();
	int32_t texture = material_texture(c, mesh->mMaterialIndex);
	std::vector<uint32_t> placed(mesh->mNumVertices, UNSET);
	std::vector<uint32_t> corners;
	for (unsigned f = 0; f < mesh->mNumFaces && c.error.empty(); f++) {
		const aiFace &face = mesh->mFaces[f];
		if (face.mNumIndices < 3) {
			c.points_and_lines++;
			continue;
		}
		corners.clear();
		for (unsigned k = 0; k < face.mNumIndices; k++) {
			unsigned i = face.mIndices[k];
			if (i >= mesh->mNumVertices) {
				c.error = "a face refers to a missing vertex";
				return;
			}
			if (placed[i] == UNSET)
				placed[i] = add_vertex(c.build, place_vertex(c, mesh, i, m, normal_m));
			corners.push_back(placed[i]);
		}
		add_polygon_bead(c.build, texture, corners, link);
	}
}

// Beads refer to each other by index, and the vector they live in grows:
// a link is kept as a bead index and which of its two children it is.
struct link_to {
	uint32_t bead;
	int child;   // 1 or 2; 0 for the root, which nothing links to
};

uint32_t *link_slot(tvk_mesh &mesh, link_to l)
{
	static uint32_t none;
	if (l.child == 0)
		return &none;
	tvk_mesh_bead &b = mesh.beads[l.bead];
	return l.child == 1 ? &b.child1 : &b.child2;
}

// A group bead for the node, linked in at l, and its meshes' polygons below
// it. Returns where the node's first child goes.
link_to add_node(converter &c, const aiNode *node, const aiMatrix4x4 &m, link_to l)
{
	tvk_mesh &out = c.result->mesh;
	uint32_t group = (uint32_t)out.beads.size();
	*link_slot(out, l) = group;
	out.beads.push_back({TVK_GROUP_BEAD, TVK_MESH_NO_POLYGON, 0, 0});
	link_to tail = {group, 1};
	for (unsigned k = 0; k < node->mNumMeshes && c.error.empty(); k++) {
		unsigned index = node->mMeshes[k];
		if (index >= c.scene->mNumMeshes) {
			c.error = "a node refers to a missing mesh";
			break;
		}
		uint32_t before = (uint32_t)out.beads.size();
		uint32_t *slot = link_slot(out, tail);
		add_mesh(c, c.scene->mMeshes[index], m, slot);
		if (out.beads.size() > before)
			tail = {(uint32_t)out.beads.size() - 1, 2};
	}
	return tail;
}

// The node tree in pre-order, without recursion: a node's group bead, its
// polygons, then its children, each child's group the second child of the
// group before it.
void add_nodes(converter &c)
{
	struct frame {
		const aiNode *node;
		unsigned next;      // the child to visit next
		aiMatrix4x4 m;      // the node's global transform
		link_to link;       // where the next child's group goes
	};
	const aiNode *root = c.scene->mRootNode;
	std::vector<frame> stack;
	stack.push_back({root, 0, root->mTransformation, add_node(c, root, root->mTransformation, {0, 0})});
	while (!stack.empty() && c.error.empty()) {
		frame &f = stack.back();
		if (f.next >= f.node->mNumChildren || f.node->mChildren == nullptr) {
			stack.pop_back();
			continue;
		}
		const aiNode *child = f.node->mChildren[f.next++];
		if (child == nullptr)
			continue;
		aiMatrix4x4 m = f.m * child->mTransformation;
		uint32_t group = (uint32_t)c.result->mesh.beads.size();
		link_to below = add_node(c, child, m, f.link);
		f.link = {group, 2};
		stack.push_back({child, 0, m, below});
	}
}

// Assimp's own message for a file it cannot open names no reason, and it
// would wait forever on a named pipe.
std::string check_readable(const std::string &path)
{
	int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
	int e = fd < 0 ? errno : 0;
	struct stat st;
	if (fd >= 0 && fstat(fd, &st) == 0 && !S_ISREG(st.st_mode))
		e = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
	if (fd >= 0)
		close(fd);
	if (e == EINVAL)
		return "cannot open the file: not a regular file";
	return e ? std::string("cannot open the file: ") + std::strerror(e) : "";
}

// Assimp opens every file through this: the model, its buffers, its
// material library. A file outside the reader's folders is refused, and
// the first one refused fails the import, also where the reader would go
// on without it.
class confined_io : public Assimp::DefaultIOSystem {
public:
	explicit confined_io(const reader_paths &paths) : paths_(paths) {}

	bool Exists(const char *file) const override
	{
		return allowed(file) && DefaultIOSystem::Exists(file);
	}

	Assimp::IOStream *Open(const char *file, const char *mode) override
	{
		// Readers only read.
		if (std::strpbrk(mode, "wa+") != nullptr || !allowed(file))
			return nullptr;
		return DefaultIOSystem::Open(file, mode);
	}

	mutable std::string refused;   // the reason for the first file refused

private:
	bool allowed(const char *file) const
	{
		if (reader_may_open(paths_, file))
			return true;
		if (refused.empty())
			refused = reader_refusal(paths_, file);
		return false;
	}

	const reader_paths &paths_;
};

// Assimp's scene, read through confined_io inside the kernel's fence.
std::string read_scene(Assimp::Importer &importer, const reader_paths &paths,
                       const std::string &out, const aiScene *&scene)
{
	confined_io *io = new confined_io(paths);
	importer.SetIOHandler(io);   // the importer owns and deletes it
	std::string e;
	if (restrict_reader_files(paths, out, e) == restriction::failed)
		return "cannot fence the reader's files: " + e;
	// Normals only for meshes that have none; nothing is triangulated.
	scene = importer.ReadFile(paths.in, aiProcess_GenSmoothNormals);
	if (!io->refused.empty())
		return io->refused;
	return scene == nullptr ? importer.GetErrorString() : "";
}

} // namespace

std::string unlistable_texture_note(const std::string &path)
{
	return "texture " + path + " has a line feed in its path; its polygons are untextured";
}

std::string find_model_texture(const reader_paths &paths, const std::string &name,
                               std::vector<std::string> &notes)
{
	std::string folder = folder_of(paths.in);
	std::vector<std::string> several;
	std::string path = find_texture(folder, name, &several);
	// An image the model names elsewhere, say by the author's absolute
	// path, is looked for beside the model as if missing.
	if (!path.empty() && !reader_may_open(paths, path)) {
		size_t slash = name.find_last_of("/\\");
		path = find_texture(folder, name.substr(slash == std::string::npos ? 0 : slash + 1),
		                    &several);
		if (!reader_may_open(paths, path))
			path.clear();
	}
	// Names that match in any case are not guessed between.
	if (path.empty()) {
		notes.push_back("texture " + name + " " +
		                (several.empty() ? "not found" : several_matches(several)) +
		                "; its polygons are untextured");
		return "";
	}
	if (!listable_path(path)) {
		notes.push_back(unlistable_texture_note(path));
		return "";
	}
	return path;
}

int32_t add_texture(imported_model &model, const std::string &path, const std::string &name)
{
	model.textures.push_back(path);
	model.names.push_back(name);
	return (int32_t)model.textures.size() - 1;
}

std::string import_model(const std::string &in, const std::vector<std::string> &folders,
                         const std::string &out, output_files &files, imported_model &result)
{
	std::string e = check_readable(in);
	if (!e.empty())
		return e;
	reader_paths paths;
	e = make_reader_paths(in, folders, paths);
	if (!e.empty())
		return e;
	if (is_openflight(in))
		return import_openflight(paths, out, result);
	Assimp::Importer importer;
	const aiScene *scene = nullptr;
	e = read_scene(importer, paths, out, scene);
	if (!e.empty())
		return e;
	if (scene->mRootNode == nullptr)
		return "the model has no nodes";
	converter c;
	c.scene = scene;
	c.in = in;
	c.paths = &paths;
	c.out = out;
	c.files = &files;
	c.result = &result;
	c.build.mesh = &result.mesh;
	c.material_texture.assign(scene->mNumMaterials, NOT_LOOKED_UP);
	add_nodes(c);
	if (!c.error.empty())
		return c.error;
	if (c.points_and_lines)
		result.notes.push_back(std::to_string(c.points_and_lines) + " points and lines left out");
	if (tvk_mesh_polygon_count(result.mesh) == 0)
		return "the model has no polygons";
	return "";
}
