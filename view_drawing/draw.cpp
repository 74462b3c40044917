// The bead tree into one display list, walked once.
#include <GL/gl.h>

#include "view_drawing.h"
#include "tvk_walk.h"

namespace {

void emit_corner(const tvk_model &model, uint32_t index)
{
	// The loader refuses such files; the check keeps a bad index from ever
	// being followed should one get through.
	if (index >= model.num_vertices)
		return;
	const tvk_vertex &v = model.vertices[index];
	if (v.coord >= model.num_coords)
		return;
	const tvk_coord &c = model.coords[v.coord];
	glTexCoord2f(v.texcoord[0], v.texcoord[1]);
	glNormal3f(v.normal[0], v.normal[1], v.normal[2]);
	glVertex3f(c.x, c.y, c.z);
}

void emit_polygon(const tvk_model &model, const texture_set &textures, const tvk_polygon &p)
{
	// Bound for every polygon, even when unchanged: the list must not
	// depend on what was bound before it is replayed.
	glBindTexture(GL_TEXTURE_2D, texture_name_for(p.texture, textures));
	glBegin(GL_POLYGON);
	for (uint32_t k = 0; k < p.count; k++)
		emit_corner(model, p.indices[k]);
	glEnd();
}

// Pre-order without native recursion: a chain of a million beads through
// either link must not exhaust the stack.
void draw_beads(const tvk_model &model, const texture_set &textures, const tvk_bead *bead)
{
	tvk_walk(bead, [&](const tvk_bead *b) {
		if (b->type == TVK_BEAD_POLYGON && b->polygon)
			emit_polygon(model, textures, *b->polygon);
	});
}

void draw_model(const tvk_model &model, const texture_set &textures)
{
	draw_beads(model, textures, model.root);
}

} // namespace

compiled_model compile_model_list(tvk_model *model, const texture_set &textures)
{
	compiled_model compiled;
	compiled.display_list = glGenLists(1);
	glNewList(compiled.display_list, GL_COMPILE);
	draw_model(*model, textures);
	glEndList();
	tvk_free(model);
	return compiled;
}
