#include "platform/core/file_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ss {
namespace {

// A file opened for reading, closed when it goes. Plain descriptors rather than stdio: a stream's
// buffer was an allocation per read, and a large one at that.
class Fd {
 public:
    explicit Fd(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    // Its size as it stands now; -1 when it is no readable regular file.
    long Size() const {
        struct stat st {};
        if (fd_ < 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
        return static_cast<long>(st.st_size);
    }

    // Reads to the end, growing past the size given when the file grew since it was measured.
    bool ReadAll(long size, std::string& out) const {
        out.resize(static_cast<size_t>(size) + 1);  // the byte past: a file that grew shows at once
        size_t got = 0;
        for (;;) {
            if (got == out.size()) out.resize(out.size() * 2);
            const ssize_t n = ::read(fd_, out.data() + got, out.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        out.resize(got);
        return true;
    }

 private:
    int fd_;
};

}  // namespace

bool FileText::Read(const std::string& path, std::string& out) {
    const Fd f(path);
    const long size = f.Size();
    if (size < 0 || !f.ReadAll(size, out)) {
        out.clear();
        return false;
    }
    return true;
}

bool FileText::Holds(const std::string& path, const std::string& text) {
    const Fd f(path);
    const long size = f.Size();
    if (size < 0 || static_cast<size_t>(size) != text.size()) return false;
    thread_local std::string now;
    return f.ReadAll(size, now) && now == text;
}

}  // namespace ss
