#pragma once
// Small GL helpers shared by the world and UI renderers. Everything here stays inside what
// OpenGL ES 3.0 offers, so a phone build only swaps the shader header line.
#include <epoxy/gl.h>

#include <string>

namespace ll::gl {

// First line of every shader for the context in use ("#version 330 core" on the desktop).
const char* shaderHeader();

// Compiles and links a program from vertex and fragment bodies (the header and `defines` are
// put in front). 0 on failure, with the compiler's log in `error`.
GLuint buildProgram(const std::string& name, const std::string& defines, const char* vertexBody,
                    const char* fragmentBody, std::string& error);

// The shader sources.
extern const char* const kWorldVertex;
extern const char* const kWorldFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;
extern const char* const kBlitVertex;
extern const char* const kBlitFragment;

} // namespace ll::gl
