#pragma once

// Taking absolute paths apart as byte strings: folders end with "/", entries do not.

#include <string>

namespace PathParts {

// "/a/b" -> "/a/b/"; a path that ends with "/" stays as it is.
std::string WithSlash(std::string path);
// "/a/b//" -> "/a/b"; "/" stays "/".
std::string WithoutTrailingSlashes(std::string path);
// The last part: "/a/b.mp4" -> "b.mp4", "/a/b/" -> "b".
std::string BaseName(const std::string &path);
// The folder holding an entry or a folder: "/a/b.mp4" and "/a/b/" -> "/a/"; "/x" -> "/".
std::string ParentFolder(const std::string &path);

} // namespace PathParts
