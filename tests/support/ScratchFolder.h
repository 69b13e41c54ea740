// A folder of one test's own under the system's temporary folder, named uniquely (mkdtemp), so
// that tests running side by side never share a file, and removed with all it holds when the
// test ends. It is open to every user (0755), as a folder made with the usual umask is, because
// some tests read their files as an ordinary user.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace support {

class ScratchFolder {
  public:
    // `prefix` starts the folder's name, to tell whose it is.
    explicit ScratchFolder(const std::string& prefix = "elastrack-test") {
        std::string name = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(name.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + name);
        path_ = name;
        ::chmod(path_.c_str(), 0755);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // A name inside the folder.
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace support
