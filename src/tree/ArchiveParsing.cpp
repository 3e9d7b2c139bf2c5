/*
 * Carries one extraction across the parser process boundary. ExtractInParser writes the archive
 * path, the temporary folder, the limit and the ids of the files extracted so far into a request.
 * AnswerExtract, in the parser, reads them back, runs Extract on a fresh reader bound to that
 * folder and answers with the result and the updated ids. Meanwhile TMessageWatch streams progress
 * back. The asking side adopts the ids only if the whole answer decodes. Otherwise it deletes
 * every folder entry that is new or changed since its snapshot. Each Put and Get pair must keep
 * the same field order.
 */
#include "tree/ArchiveParsing.h"

#include "core/DirList.h"
#include "parser/ParserClient.h"
#include "parser/ParserService.h"
#include "parser/Wire.h"
#include "tree/Archive.h"

#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using FileId = TArchiveFile::FileId;
using Clock = std::chrono::steady_clock;

// The first byte of each progress message; the bytes read and the archive's size follow.
enum TMessage : std::uint8_t { mRead = 0, mMemberWritten = 1 };

// The bytes read go to the asking side a few times a second; each member written at once,
// with the bytes read so far.
class TMessageWatch : public TExtractWatch
{
  public:
    explicit TMessageWatch(TParseProgress &progress) : m_progress(progress) {}

    // The parser never stops by itself: the asking side's stop callback ends the whole process
    // instead.
    bool Stopped() const override { return false; } // the asking side kills the process

    void Read(std::int64_t done, std::int64_t total) override
    {
        m_done = done;
        m_total = total;
        const auto now = Clock::now();
        // mRead goes out at most once per 100 ms. MemberWritten is sent without throttling and
        // carries the latest figures.
        if (now - m_lastSent >= std::chrono::milliseconds(100)) {
            m_lastSent = now;
            Send(mRead);
        }
    }

    void MemberWritten() override { Send(mMemberWritten); }

  private:
    void Send(TMessage message)
    {
        m_progress.Send(TWireWriter().Put(std::uint8_t(message)).Put(m_done).Put(m_total).Take());
    }

    TParseProgress &m_progress;
    std::int64_t m_done = 0, m_total = 0;
    // Starting at construction, the first mRead is sent only after 100 ms have passed.
    Clock::time_point m_lastSent = Clock::now();
};

// A count, then four fields per id, each widened to 64 bits so both sides agree on sizes.
void PutIds(TWireWriter &write, const std::set<FileId> &ids)
{
    write.Put(std::uint64_t(ids.size()));
    for (const auto &[device, inode, seconds, nanoseconds] : ids)
        write.Put(std::uint64_t(device))
            .Put(std::uint64_t(inode))
            .Put(std::int64_t(seconds))
            .Put(std::int64_t(nanoseconds));
}

std::set<FileId> GetIds(TWireReader &read)
{
    std::set<FileId> ids;
    // The loop ends at the first failed read, so a count larger than the data present stops early.
    for (auto count = read.Get<std::uint64_t>(); count > 0 && read.Ok(); --count) {
        const auto device = read.Get<std::uint64_t>();
        const auto inode = read.Get<std::uint64_t>();
        const auto seconds = read.Get<std::int64_t>();
        const auto nanoseconds = read.Get<std::int64_t>();
        ids.emplace(dev_t(device), ino_t(inode), time_t(seconds), long(nanoseconds));
    }
    return ids;
}

void PutResult(TWireWriter &write, const TExtractResult &result)
{
    write.Put(std::uint8_t(result.Ending)).Put(result.CutShort);
    write.Put(std::uint64_t(result.LeftOut.size()));
    for (const TMemberLeftOut &member : result.LeftOut)
        write.Put(member.Name).Put(std::uint8_t(member.Why));
    write.Put(std::uint64_t(result.Renamed.size()));
    for (const std::string &name : result.Renamed)
        write.Put(name);
}

TExtractResult GetResult(TWireReader &read)
{
    TExtractResult result;
    const auto ending = read.Get<std::uint8_t>();
    // Out-of-range bytes do not become invalid enumerators. An unknown ending is read as
    // ReaderFailed and an unknown reason as Damaged. Both checks rely on Stopped and NotReached
    // being the last values.
    result.Ending = ending <= TExtractResult::Stopped ? TExtractResult::End(ending)
                                                      : TExtractResult::ReaderFailed;
    result.CutShort = read.GetString();
    for (auto count = read.Get<std::uint64_t>(); count > 0 && read.Ok(); --count) {
        std::string name = read.GetString();
        const auto why = read.Get<std::uint8_t>();
        result.LeftOut.push_back({std::move(name), why <= TMemberLeftOut::NotReached
                                                       ? TMemberLeftOut::Reason(why)
                                                       : TMemberLeftOut::Damaged});
    }
    for (auto count = read.Get<std::uint64_t>(); count > 0 && read.Ok(); --count)
        result.Renamed.push_back(read.GetString());
    return result;
}

// The entries of the folder by name, each with the id it has now.
std::map<std::string, FileId> Entries(int folderFd)
{
    std::map<std::string, FileId> entries;
    TDirNames names(folderFd);
    while (const dirent *entry = names.Next()) {
        struct stat info;
        // AT_SYMLINK_NOFOLLOW identifies a link by itself. An entry gone between the listing and
        // the stat is skipped. Because the change time is in the id, a file rewritten in place
        // counts as changed.
        if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0)
            entries.emplace(entry->d_name, FileId{info.st_dev, info.st_ino, info.st_ctim.tv_sec,
                                                  info.st_ctim.tv_nsec});
    }
    return entries;
}

} // namespace

bool TArchiveFile::UseTempFolder(const std::string &folder)
{
    // A reader takes one folder only, and the path must end with "/" as TempFolder() does.
    // O_NOFOLLOW refuses a symbolic link as the last component.
    if (FTempFd >= 0 || folder.empty() || folder.back() != '/')
        return false;
    FTempFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (FTempFd < 0)
        return false;
    FTempFolder = folder;
    FOwnsTempFolder = false;
    return true;
}

TExtractResult TArchiveFile::ExtractInParser(const std::string &archivePath, TExtractWatch *watch)
{
    TExtractResult result;
    result.Ending = TExtractResult::NotOpened;
    if (!MakeTempFolder())
        return result;
    // This snapshot is what separates files the parser makes from those already present.
    const std::map<std::string, FileId> before = Entries(FTempFd);
    TWireWriter request;
    request.Put(archivePath).Put(FTempFolder).Put(std::int64_t(FExtractLimit));
    PutIds(request, FExtracted);
    if (!FParser)
        FParser = std::make_unique<TParserClient>();
    const TParseReply reply = FParser->Ask(
        TParseKind::Extract, request.Take(), [watch] { return watch && watch->Stopped(); },
        [watch](std::string_view message) {
            TWireReader read(message);
            const auto kind = read.Get<std::uint8_t>();
            const auto done = read.Get<std::int64_t>();
            const auto total = read.Get<std::int64_t>();
            // All three values are read before checking, and a short or malformed message is
            // dropped.
            if (!watch || !read.Ok())
                return;
            watch->Read(done, total);
            if (kind == mMemberWritten)
                watch->MemberWritten();
        });
    std::string failure =
        reply.Result == TParseReply::TooSlow ? "reading it took too long" : reply.Reason;
    if (reply.Result == TParseReply::Answered) {
        TWireReader read(reply.Data);
        TExtractResult answered = GetResult(read);
        std::set<FileId> extracted = GetIds(read);
        // Both the result and the id set must decode; a partial answer falls through to the
        // cleanup below.
        if (read.Ok()) {
            FExtracted = std::move(extracted);
            return answered;
        }
        failure = "the reader answered nonsense";
    }
    // Whatever the parser made before it was stopped, killed or crashed goes: a member
    // half-written must never show as a file.
    for (const auto &[name, id] : Entries(FTempFd)) {
        const auto found = before.find(name);
        if (found == before.end() || found->second != id)
            ::unlinkat(FTempFd, name.c_str(), 0);
    }
    // A stop carries no CutShort; a crash, timeout or undecodable answer carries its reason.
    result.Ending = reply.Result == TParseReply::Stopped ? TExtractResult::Stopped
                                                         : TExtractResult::ReaderFailed;
    if (reply.Result != TParseReply::Stopped)
        result.CutShort = failure;
    return result;
}

std::string AnswerExtract(std::string_view request, TParseProgress &progress)
{
    TWireReader read(request);
    const std::string archivePath = read.GetString();
    const std::string folder = read.GetString();
    const auto limit = read.Get<std::int64_t>();
    std::set<FileId> extracted = GetIds(read);
    // The fresh reader is seeded with the earlier ids, so its Extract may replace files a previous
    // extraction made instead of renaming around them.
    TArchiveFile reader;
    reader.SetExtractedFiles(std::move(extracted));
    TExtractResult result;
    // This stays NotOpened when the request does not decode or the folder is refused.
    result.Ending = TExtractResult::NotOpened;
    if (read.Ok() && reader.UseTempFolder(folder)) {
        reader.SetExtractLimit(limit);
        TMessageWatch watch(progress);
        result = reader.Extract(archivePath, &watch);
    }
    TWireWriter answer;
    PutResult(answer, result);
    // The ids after extraction go back, so the asking side knows which files it may later remove.
    PutIds(answer, reader.ExtractedFiles());
    return answer.Take();
}
