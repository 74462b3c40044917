// The bead tree into one display list, walked once.
#include <vector>

#include <GL/gl.h>

#include "gyrel.h"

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

} // namespace

void draw_beads(const tvk_model &model, const texture_set &textures, const tvk_bead *bead)
{
	// Pre-order without native recursion: a chain of a million beads
	// through either link must not exhaust the stack, so the second
	// subtrees still waiting for their turn are kept on the heap.
	std::vector<const tvk_bead *> pending;
	while (bead) {
		if (bead->type == TVK_BEAD_POLYGON && bead->polygon)
			emit_polygon(model, textures, *bead->polygon);
		if (bead->child1) {
			if (bead->child2)
				pending.push_back(bead->child2);
			bead = bead->child1;
		} else if (bead->child2) {
			bead = bead->child2;
		} else if (!pending.empty()) {
			bead = pending.back();
			pending.pop_back();
		} else {
			bead = nullptr;
		}
	}
}

void draw_model(const tvk_model &model, const texture_set &textures)
{
	draw_beads(model, textures, model.root);
}

compiled_model compile_model_list(tvk_model *model, const texture_set &textures)
{
	compiled_model compiled;
	compiled.display_list = glGenLists(1);
	glNewList(compiled.display_list, GL_COMPILE);
	draw_model(*model, textures);
	glEndList();
	compiled.radius = model->radius;
	tvk_free(model);
	return compiled;
}
