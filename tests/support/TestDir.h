#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

// Whether an entry of that path is there (a link counts, whatever it points to).
bool PathExists(const std::string &path);
// The whole file's bytes; empty when it cannot be read.
std::string FileContents(const std::string &path);
// The names in a folder, sorted, "." and ".." left out: shows stray files too.
std::vector<std::string> NamesIn(const std::string &folder);

// A temporary folder tree for one test, removed with its contents at the end.
// Paths are byte strings, so names that are not valid UTF-8 can be made too.
class TestDir
{
  public:
    TestDir();
    ~TestDir();
    TestDir(const TestDir &) = delete;
    TestDir &operator=(const TestDir &) = delete;

    // The root, ending in "/".
    const std::string &path() const { return m_root; }
    // root + relative
    std::string operator/(const std::string &relative) const { return m_root + relative; }

    // Creates the file (and its missing parent folders) with the given contents.
    std::string file(const std::string &relative, const std::string &contents = {});
    // Creates a file of the given size; large sizes are made sparse.
    std::string sizedFile(const std::string &relative, std::int64_t size);
    // Creates the folder and its missing parents; returns its path ending in "/".
    std::string folder(const std::string &relative);
    // Sets the modification time of an existing entry (local time fields).
    void setTime(const std::string &relative, int year, int month, int day, int hour, int minute,
                 int second);
    void setTime(const std::string &relative, std::time_t when);

  private:
    std::string m_root;
};

// A second temporary folder on another file system than `here` when there is one (/dev/shm is
// usually a tmpfs); otherwise nothing, and a test falls back to a simulated one.
std::unique_ptr<TestDir> TestDirOnOtherFileSystem(const TestDir &here);
