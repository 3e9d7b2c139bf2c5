#pragma once

// Small archives written by libarchive for the tree's tests, and what became of them on disk.

#include <archive.h>
#include <archive_entry.h>
#include <cstdint>
#include <ctime>
#include <dirent.h>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace TestArchives {

// 2021-03-04 05:06:08 UTC: an even second, so every format stores it exactly.
const std::time_t MemberTime = 1614834368;

struct Member
{
    Member(std::string name, std::string contents = {}, unsigned type = AE_IFREG,
           std::string link = {})
        : name(std::move(name)), contents(std::move(contents)), type(type), link(std::move(link))
    {
    }

    std::string name;
    std::string contents;
    unsigned type;    // AE_IFREG, AE_IFDIR, AE_IFLNK, AE_IFCHR, AE_IFIFO
    std::string link; // a symbolic link's target, or for a regular file a hard link's
    // When above the contents' size, a sparse file of this size ("pax" only): the contents
    // at its start, a hole after them.
    std::int64_t sparseSize = 0;
};

inline Member SparseMember(std::string name, std::string contents, std::int64_t size)
{
    Member member(std::move(name), std::move(contents));
    member.sparseSize = size;
    return member;
}

// Writes the members with a libarchive format ("zip", "7zip", "pax") and optional filter
// ("gzip"); options such as "zip:encryption=zipcrypt" need a passphrase. Throws when
// libarchive refuses, so a test can skip what this machine's libarchive cannot write.
inline void Write(const std::string &path, const std::vector<Member> &members,
                  const std::string &format, const std::string &filter = {},
                  const std::string &options = {}, const std::string &passphrase = {})
{
    archive *writer = archive_write_new();
    const auto check = [&](int status, const char *what) {
        if (status < ARCHIVE_WARN) {
            const std::string error = std::string(what) + ": " + archive_error_string(writer);
            archive_write_free(writer);
            throw std::runtime_error(error);
        }
    };
    check(archive_write_set_format_by_name(writer, format.c_str()), "format");
    if (!filter.empty())
        check(archive_write_add_filter_by_name(writer, filter.c_str()), "filter");
    if (!options.empty())
        check(archive_write_set_options(writer, options.c_str()), "options");
    if (!passphrase.empty())
        check(archive_write_set_passphrase(writer, passphrase.c_str()), "passphrase");
    check(archive_write_open_filename(writer, path.c_str()), "open");
    for (const Member &member : members) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, member.name.c_str());
        archive_entry_set_filetype(entry, member.type);
        archive_entry_set_perm(entry, member.type == AE_IFDIR ? 0755 : 0644);
        archive_entry_set_mtime(entry, MemberTime, 0);
        if (member.type == AE_IFLNK)
            archive_entry_set_symlink(entry, member.link.c_str());
        else if (!member.link.empty())
            archive_entry_set_hardlink(entry, member.link.c_str());
        if (member.type == AE_IFREG && member.link.empty())
            archive_entry_set_size(entry, la_int64_t(member.contents.size()));
        else
            archive_entry_set_size(entry, 0); // cpio needs a size for every entry
        if (member.sparseSize > la_int64_t(member.contents.size())) {
            archive_entry_set_size(entry, member.sparseSize);
            archive_entry_sparse_add_entry(entry, 0, la_int64_t(member.contents.size()));
        }
        check(archive_write_header(writer, entry), "header");
        if (!member.contents.empty())
            archive_write_data(writer, member.contents.data(), member.contents.size());
        archive_entry_free(entry);
    }
    check(archive_write_close(writer), "close");
    archive_write_free(writer);
}

// Every entry below the folder, as paths relative to it ("a/", "a/b.avi"); none when missing.
inline std::set<std::string> Tree(const std::string &folder, const std::string &prefix = {})
{
    std::set<std::string> entries;
    DIR *dir = ::opendir((folder + prefix).c_str());
    if (!dir)
        return entries;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info;
        if (::lstat((folder + prefix + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            entries.insert(prefix + name + "/");
            const std::set<std::string> below = Tree(folder, prefix + name + "/");
            entries.insert(below.begin(), below.end());
        } else {
            entries.insert(prefix + name);
        }
    }
    ::closedir(dir);
    return entries;
}

} // namespace TestArchives
