// OpenFlight records as the tool reads them: a big-endian 4-byte header
// (opcode, length of the whole record), then the body.
#ifndef FLT_RECORD_H
#define FLT_RECORD_H

#include <cstddef>
#include <cstdint>
#include <string>

class binary_file;

enum {
	OPCODE_HEADER = 1,
	OPCODE_GROUP = 2,
	OPCODE_OBJECT = 4,
	OPCODE_POLYGON = 5,
	OPCODE_DEGREE_OF_FREEDOM = 14,
	OPCODE_COLOR_TABLE = 32,
	OPCODE_LONG_ID = 33,
	OPCODE_MATRIX = 49,
	OPCODE_BINARY_SEPARATING_PLANE = 55,
	OPCODE_EXTERNAL_REFERENCE = 63,
	OPCODE_TEXTURE_REFERENCE_RECORD = 64,
	OPCODE_MATERIAL_TABLE = 66,
	OPCODE_SHARED_VERTEX_TABLE = 67,
	OPCODE_VERTEX_COORDINATE = 68,
	OPCODE_VERTEX_WITH_NORMAL = 69,
	OPCODE_VERTEX_WITH_NORMAL_AND_UV = 70,
	OPCODE_VERTEX_WITH_UV = 71,
	OPCODE_VERTEX_LIST = 72,
	OPCODE_LOD = 73,
	OPCODE_BOUNDING_BOX = 74,
	OPCODE_TRANSLATE_TRANSFORM = 78,
	OPCODE_ROTATE_ABOUT_POINT_TRANSFORM = 80,
	OPCODE_PUT_TRANSFORM = 82,
	OPCODE_SWITCH = 96,
	OPCODE_BOUNDING_SPHERE = 105,
	OPCODE_MATERIAL_PALETTE = 113,
};

// The header in host byte order, followed in the same heap block by the
// body as stored in the file and then zero bytes up to the buffer's size
// (record_buffer_size). Allocated by read_record, freed with free_record.
struct flt_record {
	int16_t opcode;
	int16_t length;	// as the file gives it; 32768 and more read as negative
};

// Structure sizes (format revision 1500) indexed by opcode, 0 where the
// tool knows none; read for every record, so the lookup is one load.
struct structure_size_table {
	uint16_t size[256];
};
extern const structure_size_table structure_sizes;

inline size_t structure_size(int opcode)
{
	return opcode >= 0 && opcode < 256 ? structure_sizes.size[opcode] : 0;
}

// Buffer size for a record, before the extra byte of OPCODE_LONG_ID: the
// larger of the structure size and the length, and never below the 4
// header bytes.
inline size_t record_size(int opcode, uint16_t length)
{
	size_t size = length;
	size_t known = structure_size(opcode);
	if (known > size)
		size = known;
	return size < 4 ? 4 : size;
}

inline uint16_t record_length(const flt_record *record)
{
	return (uint16_t)record->length;
}

// The size of the heap block behind a record that read_record returned.
inline size_t record_buffer_size(const flt_record *record)
{
	return record_size(record->opcode, record_length(record)) +
	       (record->opcode == OPCODE_LONG_ID);
}

inline unsigned char *record_bytes(flt_record *record)
{
	return (unsigned char *)record;
}
inline const unsigned char *record_bytes(const flt_record *record)
{
	return (const unsigned char *)record;
}
// Reads the next record from the input side. The length is taken as
// unsigned; a body cut short by the end of the file reads as zero bytes,
// and a header cut short gives an empty record of opcode 0 and length 0.
// Returns nullptr, after writing the message, when no memory is left.
flt_record *read_record(binary_file &file);

// Frees a record from read_record (a no-op for nullptr).
void free_record(flt_record *record);

// Copies the base name of the file that a texture palette or external
// reference record names (the string 4 bytes in) into field, at most keep
// characters, and zero-fills the rest of the field (size keep + 1 or more).
// The name runs to its first zero or to the end of the record's buffer, so
// a name that fills its field runs on over the numeric words after it:
// take it from the record as read_record returned it, before
// convert_record puts those words in the host's order, or the name would
// depend on the host.
void copy_record_base_name(const flt_record *record, char *field, size_t field_size,
                           size_t keep);

// The whole base name that copy_record_base_name copies the start of, for
// telling what a cut name was; under the same rule about convert_record.
std::string record_base_name(const flt_record *record);

#endif
