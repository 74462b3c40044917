// Fuzzes the OBJ reader and the tvk writer behind it: any text is either
// refused or becomes a file whose size matches its header.
#include <cstdio>
#include <cstdlib>

#include "obj_read.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
	if (size == 0)
		return 0;
	FILE *in = fmemopen(const_cast<unsigned char *>(data), size, "rb");
	if (in == nullptr)
		return 0;
	tvk_mesh mesh;
	std::string e = obj_read(in, mesh);
	std::fclose(in);
	if (!e.empty())
		return 0;
	char *bytes = nullptr;
	size_t len = 0;
	FILE *out = open_memstream(&bytes, &len);
	if (out == nullptr)
		return 0;
	e = tvk_mesh_write(mesh, 1, out);
	std::fclose(out);
	if (e.empty() && (len < TVK_HEADER_SIZE || tvk_u32((unsigned char *)bytes) != len))
		std::abort();
	std::free(bytes);
	return 0;
}
