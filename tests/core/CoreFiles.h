#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Files for the core's cases, through the standard library alone.
namespace CoreFiles {

// The whole file; fails the current row when it cannot be read.
std::vector<char> contentsOf(const std::string &path);
void write(const std::filesystem::path &path, const std::vector<char> &contents);

// A fresh directory under the system's temporary one, removed with what it holds.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory &) = delete;
    TemporaryDirectory &operator=(const TemporaryDirectory &) = delete;

    const std::filesystem::path &Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace CoreFiles
