#pragma once
// One linked GLSL ES 3.00 program. Attribute slots are fixed in the shader sources with
// layout(location = N), so the only lookups are uniforms, cached by the owner at build time.
//
// Lifetime: create and destroy with the GL context current; the program must not outlive the
// context. Main thread only.
#include <string>

namespace ss {

class ShaderProgram {
 public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles and links; on failure logs the compiler's message with `name` and stays empty.
    bool Build(const char* name, const char* vertexSource, const char* fragmentSource);
    bool Valid() const { return program_ != 0; }
    void Use() const;
    // -1 when the uniform does not exist or was optimised away; GL ignores writes to -1.
    int Uniform(const char* uniformName) const;

 private:
    unsigned program_ = 0;
    std::string name_;
};

}  // namespace ss
