// Preloaded into gyrel or osgviewer by the first-frame benchmark: notes the
// moments at which the start-up passes its steps and ends the process when
// the first frame has been swapped to the screen, writing one line of
// CLOCK_MONOTONIC seconds to the file named by FRAME_CLOCK_OUT:
//   sdl_init W set_video_mode_done W new_list W end_list_done W
//   call_list W first_swap_done W drawn N
// (0 for a step the program does not take). drawn counts the pixels of the
// frame that differ from its corner, the background, read back just before
// the swap: a check that the first frame shows the model, for which the
// rendering has to be complete anyway. The program's own code runs
// unchanged; only these few calls pass through here on their way to SDL
// and OpenGL.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <GL/gl.h>
#include <GL/glx.h>
#include <SDL.h>

namespace {

enum { SDL_INIT, VIDEO_MODE_DONE, NEW_LIST, END_LIST_DONE, CALL_LIST, FIRST_SWAP_DONE, MOMENTS };
const char *const names[MOMENTS] = {"sdl_init",      "set_video_mode_done", "new_list",
                                    "end_list_done", "call_list",           "first_swap_done"};
double moments[MOMENTS];
long drawn = -1;

double now()
{
	timespec t;
	clock_gettime(CLOCK_MONOTONIC, &t);
	return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

void note(int which)
{
	if (moments[which] == 0)
		moments[which] = now();
}

template <typename F>
F next(const char *name)
{
	void *f = dlsym(RTLD_NEXT, name);
	if (!f) {
		std::fprintf(stderr, "frame_clock: no %s\n", name);
		_exit(126);
	}
	return (F)f;
}

// Counts the back buffer's pixels that differ from its corner pixel.
void count_drawn()
{
	GLint vp[4] = {0, 0, 0, 0};
	next<void (*)(GLenum, GLint *)>("glGetIntegerv")(GL_VIEWPORT, vp);
	if (vp[2] <= 0 || vp[3] <= 0)
		return;
	std::vector<unsigned char> px((size_t)vp[2] * (size_t)vp[3] * 4);
	next<void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void *)>("glReadPixels")(
		vp[0], vp[1], vp[2], vp[3], GL_RGBA, GL_UNSIGNED_BYTE, px.data());
	drawn = 0;
	for (size_t i = 4; i < px.size(); i += 4)
		drawn += std::memcmp(&px[i], &px[0], 3) != 0;
}

// The first frame is on the screen: write the moments and end at once, as
// the benchmark wants no more frames.
[[noreturn]] void finish()
{
	note(FIRST_SWAP_DONE);
	char line[512];
	int n = 0;
	for (int i = 0; i < MOMENTS; i++)
		n += std::snprintf(line + n, sizeof line - (size_t)n, "%s%s %.6f", i ? " " : "",
		                   names[i], moments[i]);
	n += std::snprintf(line + n, sizeof line - (size_t)n, " drawn %ld\n", drawn);
	const char *out = std::getenv("FRAME_CLOCK_OUT");
	int fd = out ? open(out, O_WRONLY | O_CREAT | O_APPEND, 0644) : 2;
	if (fd < 0 || write(fd, line, (size_t)n) != n)
		_exit(125);
	_exit(0);
}

} // namespace

extern "C" {

int SDL_Init(Uint32 flags)
{
	note(SDL_INIT);
	return next<int (*)(Uint32)>("SDL_Init")(flags);
}

SDL_Surface *SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags)
{
	SDL_Surface *s = next<SDL_Surface *(*)(int, int, int, Uint32)>("SDL_SetVideoMode")(
		width, height, bpp, flags);
	note(VIDEO_MODE_DONE);
	return s;
}

void glNewList(GLuint list, GLenum mode)
{
	note(NEW_LIST);
	next<void (*)(GLuint, GLenum)>("glNewList")(list, mode);
}

void glEndList(void)
{
	next<void (*)(void)>("glEndList")();
	note(END_LIST_DONE);
}

void glCallList(GLuint list)
{
	note(CALL_LIST);
	next<void (*)(GLuint)>("glCallList")(list);
}

void SDL_GL_SwapBuffers(void)
{
	count_drawn();
	next<void (*)(void)>("SDL_GL_SwapBuffers")();
	finish();
}

void glXSwapBuffers(Display *dpy, GLXDrawable drawable)
{
	if (drawn < 0)
		count_drawn();
	next<void (*)(Display *, GLXDrawable)>("glXSwapBuffers")(dpy, drawable);
	finish();
}

} // extern "C"
