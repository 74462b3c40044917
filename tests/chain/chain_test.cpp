// From an OpenFlight database to pictures, as a user converting a whole
// database goes: the texture tool lists the database's textures, tvkconv
// numbers each model's textures by that list, lstdump gives the image files
// in identifier order, and tvkshot's picture of each model then shows every
// face in the colour of its own texture.
#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "flt_database.h"
#include "run_program.h"
#include "scratch_dir.h"

namespace {

struct picture {
	unsigned width = 0, height = 0;
	std::vector<unsigned char> rgb;
};

bool read_png(const std::string &path, picture &p)
{
	png_image image;
	std::memset(&image, 0, sizeof image);
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&image, path.c_str()))
		return false;
	image.format = PNG_FORMAT_RGB;
	p.width = image.width;
	p.height = image.height;
	p.rgb.resize(PNG_IMAGE_SIZE(image));
	return png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr) != 0;
}

// Pixels of the columns [from, to) whose colour is clearly red, green or
// blue: that channel above 64 and more than twice each other one. Lighting
// darkens a face but keeps its hue; the black background and untextured
// white faces count as none.
struct hue_counts {
	long of[3] = {0, 0, 0};
};

hue_counts count_hues(const picture &p, unsigned from, unsigned to)
{
	hue_counts counts;
	for (unsigned y = 0; y < p.height; y++)
		for (unsigned x = from; x < to; x++) {
			const unsigned char *c = &p.rgb[((size_t)y * p.width + x) * 3];
			for (int h = 0; h < 3; h++)
				if (c[h] > 64 && c[h] > 2 * c[(h + 1) % 3] && c[h] > 2 * c[(h + 2) % 3])
					counts.of[h]++;
		}
	return counts;
}

int hue_of(const flt_database_texture &t)
{
	int h = 0;
	for (int c = 1; c < 3; c++)
		if (t.rgb[c] > t.rgb[h])
			h = c;
	return h;
}

std::vector<std::string> lines(const std::string &text)
{
	std::vector<std::string> out;
	size_t start = 0;
	for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
		out.push_back(text.substr(start, end - start));
	return out;
}

TEST(chain, every_face_shows_its_texture_numbered_by_the_list)
{
	const flt_database &db = chain_database();
	scratch_dir dir;
	std::string failed;
	ASSERT_TRUE(write_flt_database(db, dir.path, failed)) << failed;

	// Level-of-detail files are found in the working folder.
	run_options in_database;
	in_database.dir = dir.path;
	run_result sarnic = run_program(SARNIC_PATH, {"models.lst"}, in_database);
	ASSERT_EQ(sarnic.status, 0) << sarnic.out << sarnic.err;
	const std::string list = dir / "texture.lst";
	run_result check = run_program(LSTDUMP_PATH, {"-c", list});
	EXPECT_EQ(check.status, 0) << check.err;
	run_result paths = run_program(LSTDUMP_PATH, {"-p", dir.path, list});
	ASSERT_EQ(paths.status, 0) << paths.err;
	const std::vector<std::string> textures = lines(paths.out);
	ASSERT_EQ(textures.size(), db.textures.size()) << paths.out;

	for (const flt_database_model &model : db.models) {
		SCOPED_TRACE(model.name);
		const std::string tvk = dir / (model.name + ".tvk"), png = dir / (model.name + ".png");
		run_result conv =
		    run_program(TVKCONV_PATH, {"-l", list, dir / flt_database_master_file(model), tvk});
		ASSERT_EQ(conv.status, 0) << conv.err;
		EXPECT_EQ(conv.out + conv.err, "");
		std::vector<std::string> shot_args = {tvk, png};
		shot_args.insert(shot_args.end(), textures.begin(), textures.end());
		run_result shot = run_program(TVKSHOT_PATH, shot_args);
		ASSERT_EQ(shot.status, 0) << shot.err;
		picture p;
		ASSERT_TRUE(read_png(png, p));

		// Two faces side by side, face 0 at negative x. The first frame
		// shows the model turned half round its z axis, so face 0 is in the
		// picture's right half and face 1 in its left.
		const std::vector<size_t> &faces = model.levels[0];
		ASSERT_EQ(faces.size(), 2u);
		const unsigned half = p.width / 2;
		const hue_counts sides[2] = {count_hues(p, half, p.width), count_hues(p, 0, half)};
		const long area = (long)half * (long)p.height;
		for (size_t k = 0; k < faces.size(); k++) {
			SCOPED_TRACE("face " + std::to_string(k));
			const int want = hue_of(db.textures[faces[k]]);
			const long *of = sides[k].of;
			EXPECT_GT(of[want], area / 100);
			EXPECT_GT(of[want], 20 * (of[(want + 1) % 3] + of[(want + 2) % 3]))
			    << "red " << of[0] << ", green " << of[1] << ", blue " << of[2];
		}
	}
}

} // namespace
