#include "export_model.h"

#include <assimp/Exporter.hpp>
#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <sys/stat.h>

#include "export_textures.h"
#include "tvk_walk.h"

// assimp writes these, but nothing here reads the model back out of them:
// its 3MF files have an empty build, its FBX files do not load.
const char *const unreadable_extensions[] = {"3mf", "fbx"};

std::string export_format(const std::string &extension)
{
	if (extension.empty())
		return "";
	for (const char *e : unreadable_extensions) {
		if (extension == e)
			return "";
	}
	Assimp::Exporter exporter;
	std::string found;
	for (size_t i = 0; i < exporter.GetExportFormatCount(); i++) {
		const aiExportFormatDesc *d = exporter.GetExportFormatDescription(i);
		if (extension != d->fileExtension)
			continue;
		std::string id = d->id;
		// glTF 2 rather than the first version, which shares its extensions.
		if (id == extension + "2")
			return id;
		if (found.empty() || id == extension)
			found = id;
	}
	return found;
}

bool format_keeps_polygons(const std::string &format)
{
	return format == "obj" || format == "objnomtl" || format == "ply" || format == "plyb" ||
	       format == "collada";
}

namespace {

// Streams of the exporter's files, written to temporary files that are put
// in place only when the whole export succeeded.
class output_stream : public Assimp::IOStream {
public:
	explicit output_stream(FILE *f) : f_(f) {}
	size_t Read(void *, size_t, size_t) override { return 0; }
	size_t Write(const void *p, size_t size, size_t count) override
	{
		return std::fwrite(p, size, count, f_);
	}
	aiReturn Seek(size_t offset, aiOrigin origin) override
	{
		int whence = origin == aiOrigin_SET ? SEEK_SET : origin == aiOrigin_CUR ? SEEK_CUR : SEEK_END;
		return std::fseek(f_, (long)offset, whence) == 0 ? aiReturn_SUCCESS : aiReturn_FAILURE;
	}
	size_t Tell() const override { return (size_t)std::ftell(f_); }
	size_t FileSize() const override
	{
		long at = std::ftell(f_);
		std::fseek(f_, 0, SEEK_END);
		long size = std::ftell(f_);
		std::fseek(f_, at, SEEK_SET);
		return (size_t)size;
	}
	void Flush() override { std::fflush(f_); }

private:
	FILE *f_;   // owned by the output_files
};

class output_io : public Assimp::IOSystem {
public:
	explicit output_io(output_files &files) : files_(files) {}
	bool Exists(const char *path) const override
	{
		struct stat st;
		return stat(path, &st) == 0;
	}
	char getOsSeparator() const override { return '/'; }
	Assimp::IOStream *Open(const char *path, const char *mode) override
	{
		if (std::strchr(mode, 'w') == nullptr || output_made(files_, path))
			return nullptr;
		std::string e;
		FILE *f = output_create(files_, path, e);
		if (f == nullptr && error.empty())
			error = std::string(path) + ": " + e;
		return f ? new output_stream(f) : nullptr;
	}
	void Close(Assimp::IOStream *s) override { delete s; }
	std::string error;

private:
	output_files &files_;
};

// The polygons of one mesh, gathered in one walk of the tree, and what its
// aiMesh will hold, counted before anything of it is built.
struct mesh_plan {
	std::vector<const tvk_polygon *> polygons;
	uint64_t faces = 0, corners = 0;
};

uint64_t faces_of(const tvk_polygon &p, bool fan)
{
	return fan ? p.count - 2 : 1;
}

// Puts the polygon into the plan with the faces and corners it will take.
void plan_add(mesh_plan &m, const tvk_polygon &p, bool fan)
{
	m.polygons.push_back(&p);
	m.faces += faces_of(p, fan);
	m.corners += fan ? 3 * faces_of(p, fan) : p.count;
}

// What exporting the meshes takes at most, by the faces and corners the
// format gets: the scene built here, assimp's copy of it (which gives every
// corner a vertex of its own for most formats) and the text the exporter
// builds in memory before writing it, for ASCII STL, the heaviest format
// here (measured: about 530 bytes a triangle over 2,000,000 triangles).
uint64_t export_bytes(const std::map<int32_t, mesh_plan> &plans)
{
	constexpr uint64_t per_corner = 200, per_face = 128;
	uint64_t bytes = 0;
	for (const auto &g : plans)
		bytes += g.second.corners * per_corner + g.second.faces * per_face;
	return bytes;
}

// The bytes of the model as a tvk file would hold it. The file is at least
// this size but for polygon records named by several beads, whose sum the
// loader keeps within the file's size, so this is at most about twice it.
uint64_t model_bytes(const tvk_model &model)
{
	uint64_t bytes = TVK_HEADER_SIZE + (uint64_t)model.num_coords * TVK_COORD_RECORD_SIZE +
	                 (uint64_t)model.num_vertices * TVK_VERTEX_RECORD_SIZE;
	tvk_walk(model.root, [&](const tvk_bead *b) {
		bytes += TVK_BEAD_RECORD_SIZE;
		if (b->polygon)
			bytes += tvk_polygon_record_size(b->polygon->count);
	});
	return bytes;
}

// The export may take this many times the model's tvk bytes, and this
// much besides so that small models with a few large polygons still export.
// A dense honest model, a grid of quads over shared vertices, needs about
// 9 times; a polygon of many corners needs 180 times.
constexpr uint64_t export_multiple = 12;
constexpr uint64_t export_allowance = 64u << 20;

// A face of n corners, corner j on mesh vertex vertex(j), its indices
// taken from the pool.
template <typename Vertex>
void set_face(aiFace &f, uint32_t n, Vertex vertex, unsigned *&pool)
{
	f.mNumIndices = n;
	f.mIndices = pool;
	pool += n;
	for (uint32_t j = 0; j < n; j++)
		f.mIndices[j] = vertex(j);
}

// Corners that name the same tvk vertex carry the same values, so each
// mesh gets one vertex per tvk vertex it uses, not one per corner: a fan
// of many corners over a few vertices costs its faces and no more.
// remap is num_vertices long, all ~0u, and is left so.
// The faces' indices lie in pool, plan.corners long, which the scene
// owns (see pooled_scene).
aiMesh *make_mesh(const mesh_plan &plan, const tvk_model &model, unsigned material, bool fan,
                  std::vector<unsigned> &remap, unsigned *pool)
{
	std::vector<uint32_t> used;   // tvk vertex of each mesh vertex
	for (const tvk_polygon *p : plan.polygons) {
		for (uint32_t k = 0; k < p->count; k++) {
			uint32_t v = p->indices[k];
			if (remap[v] == ~0u) {
				remap[v] = (unsigned)used.size();
				used.push_back(v);
			}
		}
	}
	aiMesh *m = new aiMesh;
	m->mMaterialIndex = material;
	m->mNumVertices = (unsigned)used.size();
	m->mVertices = new aiVector3D[used.size()];
	m->mNormals = new aiVector3D[used.size()];
	m->mTextureCoords[0] = new aiVector3D[used.size()];
	m->mNumUVComponents[0] = 2;
	for (size_t i = 0; i < used.size(); i++) {
		const tvk_vertex &v = model.vertices[used[i]];
		const tvk_coord &c = model.coords[v.coord];
		m->mVertices[i] = aiVector3D(c.x, c.y, c.z);
		m->mNormals[i] = aiVector3D(v.normal[0], v.normal[1], v.normal[2]);
		// gyrel draws an image's top row at t = 0; formats count v upwards.
		m->mTextureCoords[0][i] = aiVector3D(v.texcoord[0], 1 - v.texcoord[1], 0);
	}
	m->mNumFaces = (unsigned)plan.faces;
	m->mFaces = new aiFace[plan.faces];
	m->mPrimitiveTypes = 0;
	aiFace *face = m->mFaces;
	for (const tvk_polygon *p : plan.polygons) {
		auto vertex = [&](uint32_t corner) { return remap[p->indices[corner]]; };
		if (!fan) {
			set_face(*face++, p->count, vertex, pool);
			m->mPrimitiveTypes |=
			        p->count == 3 ? aiPrimitiveType_TRIANGLE : aiPrimitiveType_POLYGON;
			continue;
		}
		for (uint32_t k = 1; k + 1 < p->count; k++) {
			const uint32_t corners[3] = {0, k, k + 1};
			set_face(*face++, 3, [&](uint32_t j) { return vertex(corners[j]); }, pool);
		}
		m->mPrimitiveTypes |= aiPrimitiveType_TRIANGLE;
	}
	for (uint32_t v : used)
		remap[v] = ~0u;
	return m;
}

aiMaterial *make_material(int32_t texture, const std::vector<std::string> &textures)
{
	aiMaterial *m = new aiMaterial;
	aiString name(texture < 0 ? std::string("untextured") : "texture " + std::to_string(texture));
	m->AddProperty(&name, AI_MATKEY_NAME);
	aiColor3D white(1, 1, 1);
	m->AddProperty(&white, 1, AI_MATKEY_COLOR_DIFFUSE);
	if (texture >= 0) {
		aiString file(textures[(size_t)texture]);
		m->AddProperty(&file, AI_MATKEY_TEXTURE_DIFFUSE(0));
	}
	return m;
}

// A scene whose faces take their indices from one block per mesh rather
// than an allocation each: a million faces cost 12 or 16 bytes each
// instead of 32 or more. assimp frees every face's indices with the face,
// so they are let go before the scene is deleted. The exporter works on a
// copy of its own and never frees them.
class pooled_scene {
public:
	pooled_scene() : scene(new aiScene) {}
	pooled_scene(const pooled_scene &) = delete;
	pooled_scene &operator=(const pooled_scene &) = delete;
	~pooled_scene()
	{
		for (unsigned i = 0; scene->mMeshes && i < scene->mNumMeshes; i++) {
			aiMesh *m = scene->mMeshes[i];
			for (unsigned f = 0; m && m->mFaces && f < m->mNumFaces; f++)
				m->mFaces[f].mIndices = nullptr;
		}
	}
	unsigned *new_pool(uint64_t corners)
	{
		pools.emplace_back(new unsigned[corners]);
		return pools.back().get();
	}
	std::vector<std::unique_ptr<unsigned[]>> pools;
	std::unique_ptr<aiScene> scene;   // deleted before the pools
};

// assimp's glTF exporters join a mesh's identical vertices before writing
// it, at about 300 bytes a vertex for the mesh's whole length: a mesh of a
// million vertices took more than its scene and the copy of it together.
// Their meshes are cut into parts of at most this many vertices, which
// also lets each part index its vertices in 16 bits.
constexpr uint32_t joined_mesh_vertices = 65536;

bool format_joins_vertices(const std::string &format)
{
	return format == "gltf2" || format == "glb2" || format == "gltf" || format == "glb";
}

// The plan's polygons, in order, in parts of at most max_vertices distinct
// vertices (a polygon of more stands in a part of its own). seen is
// num_vertices long and holds no number above next_part; next_part counts
// on.
std::vector<mesh_plan> split_plan(mesh_plan &plan, bool fan, uint32_t max_vertices,
                                  std::vector<uint32_t> &seen, uint32_t &next_part)
{
	std::vector<mesh_plan> parts;
	uint32_t vertices = 0;
	for (const tvk_polygon *p : plan.polygons) {
		uint32_t fresh = 0;
		for (uint32_t k = 0; k < p->count; k++)
			fresh += seen[p->indices[k]] != next_part;
		if (parts.empty() || (vertices + fresh > max_vertices && vertices > 0)) {
			parts.emplace_back();
			next_part++;
			vertices = 0;
		}
		for (uint32_t k = 0; k < p->count; k++) {
			uint32_t &v = seen[p->indices[k]];
			vertices += v != next_part;
			v = next_part;
		}
		plan_add(parts.back(), *p, fan);
	}
	plan.polygons = std::vector<const tvk_polygon *>();
	return parts;
}

// One mesh per texture number used, in number order, then one for the
// untextured polygons; within each the polygons keep the tree's order.
// Returns "" or why the scene is not built; scene is then left empty.
std::string make_scene(const tvk_model &model, const std::vector<std::string> &textures,
                       bool fan, uint32_t max_vertices, pooled_scene &ps,
                       std::vector<std::string> &notes)
{
	aiScene &s = *ps.scene;
	std::map<int32_t, mesh_plan> plans;
	size_t short_polygons = 0;
	tvk_walk(model.root, [&](const tvk_bead *b) {
		if (b->polygon == nullptr)
			return;
		const tvk_polygon &p = *b->polygon;
		if (p.count < 3) {
			short_polygons++;
			return;
		}
		int32_t t = p.texture >= 0 && (size_t)p.texture < textures.size() &&
		                            !textures[(size_t)p.texture].empty()
		                    ? p.texture
		                    : -1;
		// Untextured last: its key sorts after every texture number.
		plan_add(plans[t < 0 ? INT32_MAX : t], p, fan);
	});
	uint64_t need = export_bytes(plans);
	uint64_t have = model_bytes(model);
	if (need > export_multiple * have + export_allowance)
		return "the export would take " + std::to_string(need >> 20) + " MB, more than " +
		       std::to_string(export_multiple) + " times the model's " +
		       std::to_string(have >> 20) + " MB (a polygon of very many corners?)";
	if (short_polygons)
		notes.push_back(std::to_string(short_polygons) +
		                " polygons of fewer than 3 corners left out");
	s.mRootNode = new aiNode("tvk");
	if (plans.empty())
		return "";
	// Each texture's polygons as one mesh, or in parts.
	std::vector<std::pair<unsigned, mesh_plan>> meshes;
	std::vector<uint32_t> seen(max_vertices ? model.num_vertices : 0, 0);
	uint32_t part = 0;
	unsigned material = 0;
	for (auto &g : plans) {
		if (max_vertices == 0) {
			meshes.emplace_back(material++, std::move(g.second));
			continue;
		}
		for (mesh_plan &m : split_plan(g.second, fan, max_vertices, seen, part))
			meshes.emplace_back(material, std::move(m));
		material++;
	}
	s.mNumMaterials = (unsigned)plans.size();
	s.mNumMeshes = (unsigned)meshes.size();
	// Null until built, so that a failed allocation part way frees the rest.
	s.mMeshes = new aiMesh *[meshes.size()]();
	s.mMaterials = new aiMaterial *[plans.size()]();
	s.mRootNode->mNumMeshes = (unsigned)meshes.size();
	s.mRootNode->mMeshes = new unsigned[meshes.size()];
	unsigned i = 0;
	for (auto &g : plans) {
		int32_t t = g.first == INT32_MAX ? -1 : g.first;
		s.mMaterials[i++] = make_material(t, textures);
	}
	std::vector<unsigned> remap(model.num_vertices, ~0u);
	for (i = 0; i < meshes.size(); i++) {
		const mesh_plan &m = meshes[i].second;
		unsigned mat = meshes[i].first;
		s.mMeshes[i] = make_mesh(m, model, mat, fan, remap, ps.new_pool(m.corners));
		s.mMeshes[i]->mName = s.mMaterials[mat]->GetName();
		s.mRootNode->mMeshes[i] = i;
	}
	return "";
}

// Builds the scene and frees the model before the exporter copies the
// scene, so that the model, the scene, assimp's copy and the exporter's
// own buffers are never all held at once.
std::string export_scene(tvk_model *model, const std::vector<std::string> &textures,
                         const std::string &format, const std::string &out,
                         output_files &files, std::vector<std::string> &notes)
{
	std::unique_ptr<tvk_model, void (*)(tvk_model *)> owned(model, tvk_free);
	texture_refs refs;
	make_texture_refs(*model, textures, out, format_embeds_textures(format), refs, notes);
	pooled_scene ps;
	uint32_t max_vertices = format_joins_vertices(format) ? joined_mesh_vertices : 0;
	std::string e = make_scene(*model, refs.names, !format_keeps_polygons(format), max_vertices,
	                           ps, notes);
	owned.reset();
	if (!e.empty())
		return out + ": " + e;
	e = embed_textures(refs, *ps.scene);
	if (!e.empty())
		return e;
	if (ps.scene->mNumMeshes == 0)
		return out + ": the model has no polygons";
	Assimp::Exporter exporter;
	output_io *io = new output_io(files);
	exporter.SetIOHandler(io);   // the exporter owns it from here
	aiReturn r = exporter.Export(ps.scene.get(), format, out);
	if (!io->error.empty())
		return io->error;
	if (r == aiReturn_SUCCESS)
		return "";
	// assimp swallows a failed allocation and leaves no reason.
	std::string why = exporter.GetErrorString();
	return out + ": " + (why.empty() ? "the exporter ran out of memory" : why);
}

} // namespace

std::string export_model(tvk_model *model, const std::vector<std::string> &textures,
                         const std::string &format, const std::string &out,
                         output_files &files, std::vector<std::string> &notes)
{
	try {
		return export_scene(model, textures, format, out, files, notes);
	} catch (const std::bad_alloc &) {
		return out + ": out of memory";
	}
}
