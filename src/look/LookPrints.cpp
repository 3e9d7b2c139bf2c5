/*
 * Builds the prints of a list of paths in three passes. It stats each path and keys it by its
 * identity, then takes what the cache holds for those keys. The remaining files are read in
 * parallel with one parser per worker, and only prints whose files the parser finished are stored
 * back. Progress counters advance from the worker threads as files complete.
 */
#include "look/LookPrints.h"

#include "core/FileIdentity.h"
#include "core/ParallelFor.h"
#include "look/LookParsing.h"
#include "parser/ParserClient.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <sys/stat.h>

namespace {

TLookPrint Unreadable(std::string reason)
{
    TLookPrint print;
    print.Kind = TLookPrint::Unreadable;
    print.Reason = std::move(reason);
    return print;
}

} // namespace

std::vector<TLookPrint> ReadLookPrints(const std::vector<std::string> &paths,
                                       const TLookReadOptions &options, TLookProgress &progress,
                                       const std::atomic<bool> &cancel)
{
    std::vector<TLookPrint> prints(paths.size());
    progress.FilesToRead = std::uint32_t(paths.size());
    std::vector<TFileKey> keys(paths.size());
    std::vector<bool> present(paths.size(), false);
    // stat follows symbolic links. A failing path keeps a default key, and its cache answer is
    // ignored because present is false.
    for (size_t i = 0; i < paths.size(); ++i) {
        struct stat st;
        if (::stat(paths[i].c_str(), &st) != 0)
            prints[i] = Unreadable(std::strerror(errno));
        else if (!S_ISREG(st.st_mode))
            prints[i] = Unreadable("not a regular file");
        else {
            keys[i] = {paths[i], IdentityOf(st)};
            present[i] = true;
        }
    }
    // Without an open cache every cached entry stays empty, so each present file is read.
    TFileFactCache *cache = options.Cache && options.Cache->IsOpen() ? options.Cache : nullptr;
    std::vector<std::optional<TLookPrint>> cached(paths.size());
    if (cache)
        cached = cache->LookUpLookPrints(keys);
    std::vector<size_t> toRead;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (present[i] && cached[i])
            prints[i] = std::move(*cached[i]);
        else if (present[i])
            toRead.push_back(i);
        // Missing and cached files count as done at once, and the workers count the rest.
        if (!present[i] || cached[i])
            ++progress.FilesDone;
    }

    // Chars rather than std::vector<bool>, whose packed bits would make concurrent writes to
    // neighbouring elements a data race.
    std::vector<char> read(toRead.size(), 0); // bytes: each worker writes its own
    // One parser a worker, kept from file to file; a file that ends it starts another.
    const auto startParser = [](unsigned) { return TParserClient(); };
    ParallelFor(
        toRead.size(), startParser,
        [&](size_t n, TParserClient &parser) {
            bool answered = false;
            TLookPrint print =
                AskLookPrint(parser, paths[toRead[n]], options.Limits, cancel, &answered);
            // After a cancel the answer is dropped. The file keeps its default print and is not
            // counted, and its read byte stays 0, so nothing of it is stored.
            if (cancel)
                return;
            prints[toRead[n]] = std::move(print);
            // A file the parser could not finish (a crash, the time limit) is read again next
            // time: the machine may only have been busy.
            read[n] = answered;
            ++progress.FilesDecoded;
            ++progress.FilesDone;
        },
        TCancel(cancel));
    if (cache) {
        std::vector<std::pair<TFileKey, TLookPrint>> learned;
        for (size_t n = 0; n < toRead.size(); ++n) {
            if (read[n])
                learned.emplace_back(keys[toRead[n]], prints[toRead[n]]);
        }
        cache->StoreLookPrints(learned);
    }
    return prints;
}

bool IsLookCandidate(const std::string &name)
{
    static constexpr std::string_view extensions[] = {
        "jpg", "jpeg", "jpe", "jfif", "png", "webp", "gif", "bmp", "tif", "tiff",
        "mp4", "m4v",  "mov", "3gp",  "3g2", "mkv",  "webm", "avi", "mpg", "mpeg",
        "mpe", "vob",  "ts",  "m2ts", "mts", "wmv",  "asf",  "flv", "ogv", "divx"};
    // The extension is what follows the last dot. A name with no dot, or only a leading one
    // (".jpg"), is no candidate. "Photo.JPG" becomes "jpg", since only ASCII capitals are lowered.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return false;
    std::string extension = name.substr(dot + 1);
    for (char &c : extension)
        c = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    return std::find(std::begin(extensions), std::end(extensions), extension) !=
           std::end(extensions);
}
