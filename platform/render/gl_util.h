#pragma once
// Small GL helpers shared by the world and UI renderers. Everything here stays inside what
// OpenGL ES 3.0 offers, so a phone build only swaps the shader header line.
#include <string>

#include "platform/render/gl.h"

namespace ll::gl {

// First line of every shader for the context in use ("#version 330 core" on the desktop).
const char* shaderHeader();

// Compiles and links a program from vertex and fragment bodies (the header and `defines` are
// put in front). 0 on failure, with the compiler's log in `error`.
GLuint buildProgram(const std::string& name, const std::string& defines, const char* vertexBody,
                    const char* fragmentBody, std::string& error);

// A vertex buffer for data written anew every frame. Each write goes to space not used since
// the buffer was last renewed, without waiting for the driver; the buffer is renewed only when
// it fills, so a frame costs no fresh allocation.
class StreamBuffer {
public:
    // `target`: what the buffer is bound to, vertex data (GL_ARRAY_BUFFER) or indices
    // (GL_ELEMENT_ARRAY_BUFFER, which binds it to the vertex array object bound at the time).
    void create(size_t bytes, GLenum target = GL_ARRAY_BUFFER);
    void destroy();
    GLuint id() const { return id_; }
    // Binds the buffer to its target, copies `bytes` into it and returns their offset.
    size_t write(const void* data, size_t bytes);

private:
    GLuint id_ = 0;
    GLenum target_ = GL_ARRAY_BUFFER;
    size_t size_ = 0;
    size_t offset_ = 0;
};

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
