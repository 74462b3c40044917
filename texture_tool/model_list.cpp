#include "model_list.h"

#include <cstdlib>
#include <cstring>

#include "any_case_input.h"
#include "binary_file.h"
#include "byte_order.h"
#include "flt_record.h"
#include "text_stream.h"

// Whatever follows the model name on its line, up to and including the
// line end, is the description; what does not fit is passed over.
static void read_description(text_stream &list, char (&description)[DESCRIPTION_SIZE])
{
	description[0] = '\0';
	char c;
	int r;
	do
		r = list.scan_value("%c", &c, 1);
	while (r == 1 && (c == ' ' || c == '\t'));
	if (r != 1 || c == '\n')
		return;
	description[0] = c;
	description[1] = '\0';
	char *rest = description + 1;
	if (!list.get_line(rest, DESCRIPTION_SIZE - 1))
		return;
	size_t n = std::strlen(rest);
	char skip[256];
	bool line_ended = n > 0 && rest[n - 1] == '\n';
	while (!line_ended && list.get_line(skip, sizeof skip)) {
		size_t k = std::strlen(skip);
		line_ended = k > 0 && skip[k - 1] == '\n';
	}
}

int read_model_entry(text_stream &list, model_entry &entry)
{
	entry.number = 0;
	entry.name[0] = '\0';
	entry.description[0] = '\0';
	int number;
	int r = list.scan_value("%d", &number, sizeof number);
	if (r < 0)
		return MODEL_ENTRY_END;
	if (r == 1)
		entry.number = number;
	// One character more than the field, to tell a name that fits from one
	// that does not.
	char name[FILE_NAME_SIZE + 1];
	if (list.scan_value("%s", name, sizeof name) != 1)
		return MODEL_ENTRY_END;
	bool too_long = std::strlen(name) >= FILE_NAME_SIZE;
	std::memcpy(entry.name, name, FILE_NAME_SIZE - 1);
	entry.name[FILE_NAME_SIZE - 1] = '\0';
	if (too_long)
		return MODEL_NAME_TOO_LONG;
	read_description(list, entry.description);
	return MODEL_ENTRY_READ;
}

static bool is_prefix_char(char c)
{
	return c == '.' || c == '\\';
}

bool make_master_name(const char *model, char (&master)[MASTER_NAME_SIZE])
{
	static const char extension[] = ".FLT";
	const size_t max_stem = MASTER_NAME_SIZE - sizeof extension;
	size_t n = 0;
	char previous = '.';
	for (const char *p = model; *p; p++) {
		if (*p == '.' && !(is_prefix_char(previous) && is_prefix_char(p[1])))
			break;
		if (n == max_stem) {
			master[0] = '\0';
			return false;
		}
		master[n++] = *p;
		previous = *p;
	}
	std::memcpy(master + n, extension, sizeof extension);
	return true;
}

lod_entry *take_lod(lod_list &lods)
{
	lod_entry *e = lods.first;
	if (e)
		lods.first = e->next;
	return e;
}

void free_lod(lod_entry *entry)
{
	std::free(entry);
}

void free_lods(lod_list &lods)
{
	while (lod_entry *e = take_lod(lods))
		free_lod(e);
	lods.count = 0;
}

static lod_entry *append_lod(lod_list &lods, lod_entry *&last)
{
	lod_entry *e = (lod_entry *)std::calloc(1, sizeof *e);
	if (!e)
		return nullptr;
	if (last)
		last->next = e;
	else
		lods.first = e;
	last = e;
	lods.count++;
	return e;
}

// Gathers the entries of the open master file; a LODS_ status.
static int read_master(binary_file &file, lod_list &lods)
{
	lod_entry *last = nullptr;
	lod_entry *current = nullptr;
	while (file.eof() == 0) {
		flt_record *record = read_record(file);
		if (!record)
			return LODS_RECORD_FAILED;
		// The reference's name is taken from the file's bytes, before the
		// record's values are put in the host's order.
		if (record->opcode == OPCODE_LOD) {
			current = append_lod(lods, last);
			if (!current) {
				free_record(record);
				return LODS_NO_MEMORY;
			}
		} else if (record->opcode == OPCODE_EXTERNAL_REFERENCE && current) {
			copy_record_base_name(record, current->name, LOD_NAME_SIZE, LOD_NAME_SIZE - 1);
		}
		convert_record(record);
		free_record(record);
	}
	return LODS_FOUND;
}

int find_lods(const char *model, lod_list &lods)
{
	free_lods(lods);
	if (!make_master_name(model, lods.master))
		return LODS_MASTER_NAME_TOO_LONG;
	binary_file file;
	if (!open_in_any_case(file, lods.master, MASTER_NAME_SIZE, lods.several))
		return LODS_CANNOT_OPEN_MASTER;
	int status = read_master(file, lods);
	file.close_in();
	if (status == LODS_FOUND && lods.count == 0) {
		// A model without levels of detail is scanned as its own file, named
		// by the first characters of the model name that fit an entry.
		lod_entry *last = nullptr;
		if (lod_entry *e = append_lod(lods, last))
			std::memcpy(e->name, model, strnlen(model, LOD_NAME_SIZE - 1));
		else
			status = LODS_NO_MEMORY;
	}
	if (status != LODS_FOUND)
		free_lods(lods);
	return status;
}
