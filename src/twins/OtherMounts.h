#pragma once

// Who a file is, for the twin rules: hard links are one file (one device and inode), and a
// file seen through another mount of its folder (bindfs, a FUSE mirror) shows the inode
// number, size and modification time it has on its own device, on another device.

#include "core/FileIdentity.h"

#include <cstddef>
#include <vector>

// For each of the files (each its own device and inode), whether another of them lies on
// another device with the same inode number, size and modification time: maybe the same
// file through another mount, which no proof of equal bytes makes a copy.
std::vector<bool> MaybeSameFiles(const std::vector<TFileIdentity> &files);

// How many of the files (each its own device and inode) may be distinct: those that are maybe the
// same file count once together. Deleting all but one of a group frees the space of this many less
// one.
std::size_t DistinctFiles(const std::vector<TFileIdentity> &files);
