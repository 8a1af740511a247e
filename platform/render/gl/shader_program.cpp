/*
 * Turns a vertex and a fragment source into one linked GL program and owns its handle. Build
 * compiles both stages through CompileStage, links them and stores the result in program_ only
 * once the link has succeeded, so a nonzero handle is what Valid and Uniform rely on.
 */
#include "platform/render/gl/shader_program.h"

#include <vector>

#include "platform/render/gl/gl.h"

namespace ss {

namespace {

GLuint CompileStage(const char* name, GLenum stage, const char* source) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating zero and is 0 when there is no log; at least one
    // zeroed char keeps text.data() a valid empty string.
    std::vector<char> text(static_cast<size_t>(length > 1 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), nullptr, text.data());
    Log::Warn("shader ", name, (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)"),
              " does not compile: ", text.data());
    glDeleteShader(shader);
    return 0;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
    if (program_ != 0) glDeleteProgram(program_);
}

bool ShaderProgram::Build(const char* name, const char* vertexSource, const char* fragmentSource) {
    name_ = name;
    // A rebuild drops the old program before compiling, so a failure leaves the object empty and
    // not with the earlier shader.
    if (program_ != 0) {
        glDeleteProgram(program_);
        program_ = 0;
    }
    GLuint vs = CompileStage(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = CompileStage(name, GL_FRAGMENT_SHADER, fragmentSource);
    // Both stages are compiled before either is checked, so one Build logs the errors of both.
    if (vs == 0 || fs == 0) {
        if (vs != 0) glDeleteShader(vs);
        if (fs != 0) glDeleteShader(fs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only flagged here; GL frees it when the program holding it is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> text(static_cast<size_t>(length > 1 ? length : 1), '\0');
        glGetProgramInfoLog(program, static_cast<GLsizei>(text.size()), nullptr, text.data());
        Log::Warn("shader ", name, " does not link: ", text.data());
        glDeleteProgram(program);
        return false;
    }
    program_ = program;
    return true;
}

void ShaderProgram::Use() const { glUseProgram(program_); }

int ShaderProgram::Uniform(const char* uniformName) const {
    return program_ != 0 ? glGetUniformLocation(program_, uniformName) : -1;
}

}  // namespace ss
