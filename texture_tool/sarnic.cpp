// Sarnic: collects the texture names that OpenFlight files use into a
// texture list, from one file or from every level-of-detail file of the
// models that a model list names.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

#include "any_case_input.h"
#include "binary_file.h"
#include "byte_order.h"
#include "flt_record.h"
#include "help_version.h"
#include "ignore_sigpipe.h"
#include "list_output.h"
#include "model_list.h"
#include "printable_name.h"
#include "stdout_delivered.h"
#include "text_stream.h"
#include "texture_registry.h"

namespace {

struct settings {
	std::string input;
	std::string output = "texture.lst";
	bool insert = false;
	bool single = false;
};

// Everything a failed run has to undo on its way out.
struct run_state {
	texture_registry registry;
	lod_list lods;
	list_output output;
};

// The usage, after a run without arguments, is also the answer to --help.
const char usage[] =
	"Usage: Sarnic fltlistfile [options]\n"
	"options:\n"
	"-s            --> Input is an flt file not file list\n"
	"-otexlistfile --> texlistfile is output file (Default is texture.lst)\n"
	"-i            --> Insert texture into the existing list\n";

void read_options(int argc, char **argv, settings &s)
{
	s.input = argv[1];
	for (int i = 2; i < argc; i++) {
		const char *arg = argv[i];
		if (arg[0] != '-')
			continue;
		switch (arg[1]) {
		case 'i':
		case 'I':
			s.insert = true;
			break;
		case 'o':
		case 'O':
			s.output = arg + 2;
			break;
		case 's':
		case 'S':
			s.single = true;
			break;
		}
	}
}

int cannot_open_input(const char *name)
{
	std::printf("Can not open input file %s\n", name);
	return 1;
}

int no_texture_memory()
{
	std::puts("Fatal Error!! Can not allocate memory!\n");
	return 1;
}

// Notes go to standard error, so that standard output stays what it
// always was. Names are escaped: they come from inside the files.
void tell_cut(const name_cut &cut)
{
	if (cut.fate == NAME_KEPT)
		return;
	std::string whole = printable_name(cut.whole);
	std::string kept = printable_name(cut.kept);
	std::string other = printable_name(cut.other);
	switch (cut.fate) {
	case NAME_KEPT:
		break;
	case NAME_CUT:
		std::fprintf(stderr, "Sarnic: texture name %s cut to %s\n", whole.c_str(),
		             kept.c_str());
		break;
	case NAME_CUT_LISTED:
		std::fprintf(stderr,
		             "Sarnic: texture name %s cut to %s, which the inserted list holds: "
		             "they share its identifier\n",
		             whole.c_str(), kept.c_str());
		break;
	case NAME_SHARED:
		if (cut.whole.size() > cut.kept.size())
			std::fprintf(stderr,
			             "Sarnic: texture name %s cut to %s, which texture %s has: "
			             "they share one identifier\n",
			             whole.c_str(), kept.c_str(), other.c_str());
		else
			std::fprintf(stderr,
			             "Sarnic: texture name %s is what %s was cut to: "
			             "they share one identifier\n",
			             whole.c_str(), other.c_str());
		break;
	}
}

// Offers every record of the file open on the input side to the registry.
int scan_file(binary_file &file, texture_registry &registry)
{
	while (file.eof() == 0) {
		flt_record *record = read_record(file);
		if (!record)
			return 1;
		// The name is taken from the file's bytes, before the conversion.
		name_cut cut;
		int registered = register_texture(registry, record, &cut);
		tell_cut(cut);
		convert_record(record);
		free_record(record);
		if (registered < 0)
			return no_texture_memory();
	}
	return 0;
}

// A name that does not fit its field is refused rather than cut, since a
// cut name could open or overwrite some other file.
int scan_one(binary_file &file, texture_registry &registry, const std::string &name)
{
	if (name.size() >= FILE_NAME_SIZE || !file.open_in(name.c_str()))
		return cannot_open_input(name.c_str());
	int status = scan_file(file, registry);
	file.close_in();
	return status;
}

// A file that a database names and that several files match in any case
// is taken as missing, after this note.
void tell_several(const char *name, const std::vector<std::string> &several)
{
	if (several.empty())
		return;
	std::string names;
	for (const std::string &n : several)
		names += (names.empty() ? "" : ", ") + printable_name(n);
	std::fprintf(stderr, "Sarnic: several files match %s in any case, none is taken: %s\n",
	             printable_name(name).c_str(), names.c_str());
}

// Reports a failed find_lods; the status says what went wrong.
int report_lods_failure(int status, const model_entry &model, const lod_list &lods)
{
	switch (status) {
	case LODS_MASTER_NAME_TOO_LONG:
		return cannot_open_input(model.name);
	case LODS_CANNOT_OPEN_MASTER:
		tell_several(lods.master, lods.several);
		return cannot_open_input(lods.master);
	case LODS_NO_MEMORY:
		std::printf("Can not allocate lod memory!\n");
		return 1;
	default:
		return 1;
	}
}

int scan_model(binary_file &file, run_state &run, const model_entry &model)
{
	int found = find_lods(model.name, run.lods);
	if (found != LODS_FOUND)
		return report_lods_failure(found, model, run.lods);
	std::printf("Processing file %s\n", run.lods.master);
	int count = run.lods.count;
	std::vector<std::string> several;
	for (int number = 0; lod_entry *lod = take_lod(run.lods); number++) {
		if (!open_in_any_case(file, lod->name, LOD_NAME_SIZE, several)) {
			tell_several(lod->name, several);
			cannot_open_input(lod->name);
			free_lod(lod);
			return 1;
		}
		if (count >= 2)
			std::printf("\tProcessing LOD #%d (%s)\n", number, lod->name);
		int status = scan_file(file, run.registry);
		file.close_in();
		free_lod(lod);
		if (status != 0)
			return status;
	}
	return 0;
}

int scan_model_list(binary_file &file, text_stream &list, run_state &run,
                    const std::string &name)
{
	if (name.size() >= FILE_NAME_SIZE || !list.open_in(name.c_str()))
		return cannot_open_input(name.c_str());
	int status = 0;
	while (status == 0 && !list.eof()) {
		model_entry model;
		int read = read_model_entry(list, model);
		if (read == MODEL_ENTRY_END)
			break;
		if (read == MODEL_NAME_TOO_LONG)
			status = cannot_open_input(model.name);
		else
			status = scan_model(file, run, model);
	}
	list.close();
	return status;
}

int write_list(binary_file &file, run_state &run, const std::string &name)
{
	if (write_texture_list(run.registry, file) != 0 || !commit_list_output(run.output)) {
		std::printf("Can not write output file %s\n", name.c_str());
		return 1;
	}
	return 0;
}

int run(int argc, char **argv, run_state &run)
{
	std::printf("\nSarnic v%s by Tavimor\n\n", project_version());
	if (argc < 2) {
		std::fputs(usage, stdout);
		return 1;
	}
	settings s;
	read_options(argc, argv, s);
	clear_registry(run.registry);
	binary_file file;
	text_stream list;
	// The list is locked before it is read, so that no other run
	// replaces it between this run's reading and writing it.
	if (s.output.size() >= FILE_NAME_SIZE ||
	    !open_list_output(run.output, file, s.output.c_str())) {
		std::printf("Can not open output file %s\n", s.output.c_str());
		return 1;
	}
	if (s.insert && load_texture_list(run.registry, file, s.output.c_str()) != 0)
		return no_texture_memory();
	int status = s.single ? scan_one(file, run.registry, s.input)
	                      : scan_model_list(file, list, run, s.input);
	if (status != 0)
		return status;
	if (write_list(file, run, s.output) != 0)
		return 1;
	std::puts("Done");
	return 0;
}

// A standard descriptor closed at the start would be taken by the first
// file opened, and the messages would be written into it, the list
// included. /dev/null opened the other way round holds its place, and
// every use of it fails as it would on the closed descriptor.
bool hold_standard_descriptors()
{
	for (int fd = 0; fd <= 2; fd++) {
		if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
			continue;
		if (open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY) != fd)
			return false;
	}
	return true;
}

} // namespace

int main(int argc, char **argv)
{
	if (!hold_standard_descriptors())
		return 1;
	ignore_sigpipe();
	int answered = answer_help_or_version(argc, argv, "Sarnic", usage);
	if (answered >= 0)
		return answered;
	run_state state;
	int status = run(argc, argv, state);
	discard_list_output(state.output);
	free_lods(state.lods);
	clear_registry(state.registry);
	// Every message goes to standard output; when they could not be
	// written, say so where it still can be, and fail the run. A list
	// already in place stays: it is complete.
	if (!stdout_delivered()) {
		std::fprintf(stderr, "Sarnic: cannot write standard output: %s\n",
		             std::strerror(errno));
		return 1;
	}
	return status;
}
