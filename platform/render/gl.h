#pragma once
// OpenGL for the renderer and the window: the desktop's 3.3 core profile through libepoxy, the
// web's WebGL2 (OpenGL ES 3.0) through emscripten's headers. The renderer keeps to what both have
// (its shaders are written for both: `#version 330 core` or `#version 300 es`).
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#ifndef LL_GLES
#define LL_GLES 1
#endif
#else
#include <epoxy/gl.h>
#endif
