// assimp's own conversion of a model, for scale: imports IN and exports it
// to OUT in the format of OUT's extension, as a program built on assimp
// alone would, with no post-processing of its own.
// usage: assimp_export IN OUT
#include <cstdio>
#include <cstring>
#include <string>

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

namespace {

// The export format whose extension OUT has; glTF 2 for .glb and .gltf.
std::string format_of(const std::string &out)
{
	std::string ext = out.substr(out.rfind('.') + 1);
	if (ext == "glb" || ext == "gltf")
		return ext + "2";
	return ext;
}

} // namespace

int main(int argc, char **argv)
{
	if (argc != 3) {
		std::fprintf(stderr, "usage: assimp_export IN OUT\n");
		return 1;
	}
	Assimp::Importer importer;
	const aiScene *scene = importer.ReadFile(argv[1], 0);
	if (scene == nullptr) {
		std::fprintf(stderr, "assimp_export: %s: %s\n", argv[1], importer.GetErrorString());
		return 1;
	}
	Assimp::Exporter exporter;
	if (exporter.Export(scene, format_of(argv[2]), argv[2]) != aiReturn_SUCCESS) {
		std::fprintf(stderr, "assimp_export: %s: %s\n", argv[2], exporter.GetErrorString());
		return 1;
	}
	return 0;
}
