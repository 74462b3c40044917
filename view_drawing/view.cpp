// The projection, the fixed state and one frame of the spin.
#include "view_drawing.h"

// Everything within one radius of the model's origin lies between the eye
// and twice the radius (the origin sits one radius away), so a far plane at
// four radii never clips the model.
void set_projection(float radius)
{
	GLint viewport[4];
	glGetIntegerv(GL_VIEWPORT, viewport);
	const double aspect = (double)viewport[2] / (double)viewport[3];
	glMatrixMode(GL_PROJECTION);
	glLoadIdentity();
	glFrustum(-aspect, aspect, -1.0, 1.0, 1.0, radius * 4.0);
	glMatrixMode(GL_MODELVIEW);
	glLoadIdentity();
}

void enable_fixed_state()
{
	glEnable(GL_TEXTURE_2D);
	glEnable(GL_LIGHT0);
	glEnable(GL_LIGHTING);
	glEnable(GL_CULL_FACE);
	glEnable(GL_DEPTH_TEST);
}

float next_spin_angle(float angle)
{
	return (float)(((int)angle + 1) % 360);
}

float spin_angle_of_frame(unsigned long frame)
{
	return (float)(frame % 360);
}

void draw_spin_frame(GLuint list, float distance, float spin_angle)
{
	glLoadIdentity();
	glTranslatef(0.0f, 0.0f, distance);
	glRotatef(spin_angle, 1.0f, 0.0f, 0.0f);
	glRotatef(next_spin_angle(spin_angle), 0.0f, 1.0f, 0.0f);
	glRotatef(180.0f, 0.0f, 0.0f, 1.0f);
	glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
	glCallList(list);
}
