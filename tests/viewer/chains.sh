#!/usr/bin/env bash
# A million beads in a chain, through first links and through second
# links: the walk keeps its place on the heap, so both draw the polygon at
# the chain's end.
source "$(dirname "$0")/harness.sh"

"$helpers/gyrel_fixtures" "$work" chain1 chain2
start_xvfb 24
cat >"$work/want" <<'END'
glNewList(list = 1, mode = GL_COMPILE)
glBindTexture(target = GL_TEXTURE_2D, texture = 0)
glBegin(mode = GL_POLYGON)
glTexCoord2f(s = 0, t = 0)
glNormal3f(nx = 0, ny = 0, nz = 1)
glVertex3f(x = 0, y = 0, z = 0)
glTexCoord2f(s = 1, t = 0)
glNormal3f(nx = 0, ny = 0, nz = 1)
glVertex3f(x = 1, y = 0, z = 0)
glTexCoord2f(s = 0, t = 1)
glNormal3f(nx = 0, ny = 0, nz = 1)
glVertex3f(x = 0, y = 1, z = 0)
glEnd()
glEndList()
END
for chain in chain1 chain2; do
	start_gyrel "$chain" "$work/$chain.tvk"
	await_window
	quit_gyrel "$chain"
	display_list "$chain" >"$work/got"
	expect_same "$chain" "$work/want" "$work/got"
done
echo "chains: ok"
