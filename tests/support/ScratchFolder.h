// A folder of one test's own under the system's temporary folder, named uniquely (mkdtemp), so
// that tests running side by side never share a file, and removed with all it holds when the
// test ends. It is open to every user (0755), as a folder made with the usual umask is, because
// some tests read their files as an ordinary user.
#pragma once

#ifdef _WIN32
#include <process.h>
#else
#include <stdlib.h>
#include <sys/stat.h>
#endif

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace support {

class ScratchFolder {
  public:
    // `prefix` starts the folder's name, to tell whose it is.
#ifdef _WIN32
    // Windows has no mkdtemp: the process's number and a count make the name, and a folder
    // made by another process meanwhile only moves the count on.
    explicit ScratchFolder(const std::string& prefix = "elastrack-test") {
        static int made = 0;
        for (int attempt = 0;; ++attempt) {
            path_ = std::filesystem::temp_directory_path() /
                    (prefix + "-" + std::to_string(::_getpid()) + "-" + std::to_string(made++));
            std::error_code error;
            if (std::filesystem::create_directory(path_, error))
                return;
            if (error || attempt == 1000)
                throw std::system_error(error, "create_directory " + path_.string());
        }
    }
#else
    explicit ScratchFolder(const std::string& prefix = "elastrack-test") {
        std::string name = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(name.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + name);
        path_ = name;
        ::chmod(path_.c_str(), 0755);
    }
#endif
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const {
        return path_;
    }
    // A name inside the folder.
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace support
