/*
 * Reads and writes whole files in binary and holds a scratch directory for the length of a scope.
 * A file that cannot be opened or written, or a directory that cannot be made, ends the current
 * row through CORE_VERIFY2.
 */
#include "CoreFiles.h"

#include "CoreTest.h"

#include <fstream>
#include <iterator>
#include <random>

namespace CoreFiles {

std::vector<char> contentsOf(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    CORE_VERIFY2(file, "missing test data " + path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void write(const std::filesystem::path &path, const std::vector<char> &contents)
{
    std::ofstream file(path, std::ios::binary);
    file.write(contents.data(), std::streamsize(contents.size()));
    CORE_VERIFY2(file.good(), "cannot write " + path.string());
}

TemporaryDirectory::TemporaryDirectory()
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_path = std::filesystem::temp_directory_path()
            / ("tst_core-" + std::to_string(random()) + std::to_string(attempt));
        // False means the name already exists: draw another, since the destructor would delete a
        // directory that something else is using.
        if (std::filesystem::create_directory(m_path))
            return;
    }
    CORE_VERIFY2(false, "cannot create a temporary directory");
}

TemporaryDirectory::~TemporaryDirectory()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace CoreFiles
