#pragma once

// The user's folder list: target folders with filter, round size and recursion switch.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// An extension filter that takes the common video, audio and picture files: what a new
// entry needs when its folder holds more than one kind of media.
inline constexpr const char *AllMediaExtensions =
    ".mp4 .m4v .mkv .webm .avi .mov .wmv .asf .mpg .mpeg .vob .ts .m2ts .mts .3gp .flv .ogv "
    ".mp3 .m4a .aac .flac .ogg .opus .wav .wma "
    ".jpg .jpeg .png .gif .webp .heic .heif .tif .tiff .bmp";

struct TFolderRec
{
    std::string Path; // one or more folders ending in "/", joined by commas
    bool Recursive = false;
    std::string ExtFilter; // empty: every file
    std::int32_t RoundSize = 0;
    bool operator==(const TFolderRec &) const = default;
};

class TFolderLists
{
  public:
    // Index of the record with exactly this Path (left unchanged), or of a new record.
    // Linear in the number of records (commands may change a Path in place, so no index of
    // the paths is kept between calls).
    int AddFolder(const std::string &path, bool recursive, std::int32_t roundSize,
                  const std::string &extFilter);
    // Removes and frees this very record; nothing when the list does not hold it.
    void Remove(const TFolderRec *rec);
    void Clear();

    int Count() const { return int(m_items.size()); }
    TFolderRec *Get(int index) const;
    // Copies of the records, in list order.
    std::vector<TFolderRec> Records() const;

    // Missing file: empty list. Reading stops at the first line without four fields, whose
    // number (from 1) is returned, 0 when every line was read; of two lines with the same Path
    // the first wins. Linear in the size of the file. Removes the temporaries a killed save
    // left beside the file first. Throws std::runtime_error naming the file and the reason
    // when it cannot be read; that file is then never replaced by SaveToFile (see
    // ReadWholeFile).
    int LoadFromFile(const std::string &fileName);
    // Writes to a new file beside it and renames it over the old one, so a failed write
    // leaves the previous file whole. Throws std::runtime_error naming the file and reason,
    // also for a file that LoadFromFile could not read.
    void SaveToFile(const std::string &fileName) const;

  private:
    void Append(TFolderRec rec);

    std::vector<std::unique_ptr<TFolderRec>> m_items;
};
