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
#include <sys/stat.h>

#include "tvk_walk.h"

std::string export_format(const std::string &extension)
{
	if (extension.empty())
		return "";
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

struct corner_data {
	std::vector<aiVector3D> positions, normals, texcoords;
	std::vector<std::vector<unsigned>> faces;
};

void add_corner(corner_data &d, const tvk_model &model, uint32_t index)
{
	const tvk_vertex &v = model.vertices[index];
	const tvk_coord &c = model.coords[v.coord];
	d.positions.push_back(aiVector3D(c.x, c.y, c.z));
	d.normals.push_back(aiVector3D(v.normal[0], v.normal[1], v.normal[2]));
	// gyrel draws an image's top row at t = 0; formats count v upwards.
	d.texcoords.push_back(aiVector3D(v.texcoord[0], 1 - v.texcoord[1], 0));
}

// Each corner gets a vertex of its own, with the values gyrel draws there.
void add_polygon(corner_data &d, const tvk_model &model, const tvk_polygon &p, bool fan)
{
	if (!fan) {
		std::vector<unsigned> face;
		for (uint32_t k = 0; k < p.count; k++) {
			face.push_back((unsigned)d.positions.size());
			add_corner(d, model, p.indices[k]);
		}
		d.faces.push_back(std::move(face));
		return;
	}
	for (uint32_t k = 1; k + 1 < p.count; k++) {
		std::vector<unsigned> face;
		for (uint32_t corner : {0u, k, k + 1}) {
			face.push_back((unsigned)d.positions.size());
			add_corner(d, model, p.indices[corner]);
		}
		d.faces.push_back(std::move(face));
	}
}

template <typename T>
T *copy_array(const std::vector<T> &v)
{
	T *a = new T[v.size()];
	std::copy(v.begin(), v.end(), a);
	return a;
}

aiMesh *make_mesh(const corner_data &d, unsigned material, bool fan)
{
	aiMesh *m = new aiMesh;
	m->mMaterialIndex = material;
	m->mPrimitiveTypes = fan ? aiPrimitiveType_TRIANGLE : 0;
	m->mNumVertices = (unsigned)d.positions.size();
	m->mVertices = copy_array(d.positions);
	m->mNormals = copy_array(d.normals);
	m->mTextureCoords[0] = copy_array(d.texcoords);
	m->mNumUVComponents[0] = 2;
	m->mNumFaces = (unsigned)d.faces.size();
	m->mFaces = new aiFace[d.faces.size()];
	for (size_t f = 0; f < d.faces.size(); f++) {
		aiFace &face = m->mFaces[f];
		face.mNumIndices = (unsigned)d.faces[f].size();
		face.mIndices = copy_array(d.faces[f]);
		if (!fan)
			m->mPrimitiveTypes |= face.mNumIndices == 3 ? aiPrimitiveType_TRIANGLE
			                                            : aiPrimitiveType_POLYGON;
	}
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

// One mesh per texture number used, in number order, then one for the
// untextured polygons; within each the polygons keep the tree's order.
aiScene *make_scene(const tvk_model &model, const std::vector<std::string> &textures, bool fan,
                    std::vector<std::string> &notes)
{
	std::map<int32_t, corner_data> groups;
	size_t short_polygons = 0;
	tvk_walk(model.root, [&](const tvk_bead *b) {
		if (b->polygon == nullptr)
			return;
		const tvk_polygon &p = *b->polygon;
		if (p.count < 3) {
			short_polygons++;
			return;
		}
		int32_t t = p.texture >= 0 && (size_t)p.texture < textures.size() ? p.texture : -1;
		// Untextured last: its key sorts after every texture number.
		add_polygon(groups[t < 0 ? INT32_MAX : t], model, p, fan);
	});
	if (short_polygons)
		notes.push_back(std::to_string(short_polygons) +
		                " polygons of fewer than 3 corners left out");
	aiScene *s = new aiScene;
	s->mRootNode = new aiNode("tvk");
	if (groups.empty())
		return s;
	s->mNumMeshes = s->mNumMaterials = (unsigned)groups.size();
	s->mMeshes = new aiMesh *[groups.size()];
	s->mMaterials = new aiMaterial *[groups.size()];
	s->mRootNode->mNumMeshes = (unsigned)groups.size();
	s->mRootNode->mMeshes = new unsigned[groups.size()];
	unsigned i = 0;
	for (auto &g : groups) {
		int32_t t = g.first == INT32_MAX ? -1 : g.first;
		s->mMaterials[i] = make_material(t, textures);
		s->mMeshes[i] = make_mesh(g.second, i, fan);
		s->mMeshes[i]->mName = s->mMaterials[i]->GetName();
		s->mRootNode->mMeshes[i] = i;
		i++;
		g.second = corner_data();   // give the memory back as soon as it is copied
	}
	return s;
}

} // namespace

std::string export_model(const tvk_model &model, const std::vector<std::string> &textures,
                         const std::string &format, const std::string &out,
                         output_files &files, std::vector<std::string> &notes)
{
	std::unique_ptr<aiScene> scene(
	        make_scene(model, textures, !format_keeps_polygons(format), notes));
	if (scene->mNumMeshes == 0)
		return out + ": the model has no polygons";
	Assimp::Exporter exporter;
	output_io *io = new output_io(files);
	exporter.SetIOHandler(io);   // the exporter owns it from here
	aiReturn r = exporter.Export(scene.get(), format, out);
	if (!io->error.empty())
		return io->error;
	if (r != aiReturn_SUCCESS)
		return out + ": " + exporter.GetErrorString();
	return "";
}
