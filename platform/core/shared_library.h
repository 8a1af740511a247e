#pragma once
// A library opened at run time rather than linked, kept open for the life of the process as a
// linked one would be. Bind fills one entry point by name.

namespace ss {

class SharedLibrary {
 public:
    explicit SharedLibrary(const char* fileName);
    bool IsOpen() const { return handle_ != nullptr; }
    template <class F>
    bool Bind(F& slot, const char* name) const {
        slot = reinterpret_cast<F>(Symbol(name));
        return slot != nullptr;
    }

 private:
    void* Symbol(const char* name) const;
    void* handle_ = nullptr;
};

}  // namespace ss
