#include "Trash.h"

#include "FileNames.h"
#include "PathParts.h"
#include "Volumes.h"
#include "core/StrLibs.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

using PathParts::BaseName;
using PathParts::ParentFolder;
using PathParts::WithoutTrailingSlashes;
using PathParts::WithSlash;

constexpr std::string_view kInfoSuffix = ".trashinfo";
// Names tried before giving up when the trash already holds the file's name and its numbered
// variants.
constexpr int kMaxNumbers = 10000;

std::error_code lastError()
{
    return std::error_code(errno, std::generic_category());
}

std::error_code errorOf(std::errc code)
{
    return std::make_error_code(code);
}

std::string dataHome()
{
    // A relative XDG_DATA_HOME is to be ignored.
    const char *xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return WithSlash(xdg);
    const char *home = std::getenv("HOME");
    std::string homeFolder = home && *home ? home : "";
    if (homeFolder.empty())
        if (const passwd *user = ::getpwuid(::getuid()))
            homeFolder = user->pw_dir;
    return WithSlash(homeFolder) + ".local/share/";
}

// The folder with links resolved, ending with "/"; empty on failure (errno set).
std::string resolvedFolder(const std::string &folder)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(folder.c_str(), nullptr),
                                                         &std::free);
    return resolved ? WithSlash(resolved.get()) : std::string();
}

std::error_code writable(const std::string &folder)
{
    return ::access(folder.c_str(), W_OK | X_OK) == 0 ? std::error_code() : lastError();
}

// The folders of a path (ending with "/") that do not exist yet, outermost first.
std::vector<std::string> missingFolders(const std::string &folder)
{
    std::vector<std::string> missing;
    std::string dir = folder;
    struct stat st;
    while (dir.size() > 1 && ::stat(dir.c_str(), &st) != 0 && errno == ENOENT) {
        missing.insert(missing.begin(), dir);
        dir = ParentFolder(dir);
    }
    return missing;
}

// A folder, or its nearest ancestor that exists.
std::string existingFolder(const std::string &folder)
{
    const std::vector<std::string> missing = missingFolders(folder);
    return missing.empty() ? folder : ParentFolder(missing.front());
}

// The device of a folder, or of its nearest ancestor that exists.
dev_t deviceOf(const std::string &folder)
{
    struct stat st = {};
    ::stat(existingFolder(folder).c_str(), &st);
    return st.st_dev;
}

// Whether a rename can take an entry of the (resolved) folder into the trash: one device is
// not enough, as a bind mount shows the same device under another mount, and rename(2)
// between two mounts fails with EXDEV.
bool onTheSameMount(const std::string &folder, const std::string &trash)
{
    const std::vector<MountEntry> mounts = ReadMounts();
    return MountPointOf(folder, mounts) ==
           MountPointOf(resolvedFolder(existingFolder(trash)), mounts);
}

// Checks one folder of a trash, or makes it with mode 0700 when `create`. An existing one must
// be a folder we may write in; `ours` also wants it owned by us and no link (a volume's
// per-user trash, which someone else could have made in our place). In a query, a missing
// folder counts when its parent lets us make it, and sets `missing` so that the folders inside
// it are taken as makeable too.
std::error_code checkFolder(const std::string &folder, bool create, bool ours, bool &missing)
{
    if (missing)
        return {};
    // Without its trailing slash, or lstat would follow a link.
    const std::string entry = WithoutTrailingSlashes(folder);
    struct stat st;
    const int found = ours ? ::lstat(entry.c_str(), &st) : ::stat(entry.c_str(), &st);
    if (found == 0) {
        if (!S_ISDIR(st.st_mode))
            return errorOf(std::errc::not_a_directory);
        if (ours && st.st_uid != ::getuid())
            return errorOf(std::errc::permission_denied);
        return writable(folder);
    }
    if (errno != ENOENT)
        return lastError();
    if (create)
        return ::mkdir(folder.c_str(), 0700) == 0 ? std::error_code() : lastError();
    missing = true;
    return writable(ParentFolder(folder));
}

// Checks, or makes, a trash folder with its files/ and info/.
std::error_code checkTrash(const std::string &trash, bool create, bool ours, bool missing = false)
{
    for (const std::string &folder : {trash, trash + "files/", trash + "info/"})
        if (std::error_code error = checkFolder(folder, create, ours && folder == trash, missing))
            return error;
    return {};
}

std::string localTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

std::error_code writeAndClose(int fd, const std::string &data)
{
    std::error_code error;
    for (size_t done = 0; done < data.size() && !error;) {
        const ssize_t written = ::write(fd, data.data() + done, data.size() - done);
        if (written < 0 && errno != EINTR)
            error = lastError();
        else if (written > 0)
            done += size_t(written);
    }
    if (::close(fd) != 0 && !error)
        error = lastError();
    return error;
}

class TrashCategory : public std::error_category
{
  public:
    const char *name() const noexcept override { return "trash"; }
    std::string message(int) const override
    {
        return "the trash holds another file under this name now";
    }
};

// Whether the entry in the trash is the one moved there.
bool SameEntry(const TFileIdentity &now, const TFileIdentity &trashed, bool folder)
{
    if (folder)
        return now.Device == trashed.Device && now.Inode == trashed.Inode;
    return now == trashed;
}

} // namespace

std::error_code NotTheEntryTrashed()
{
    static const TrashCategory category;
    return {1, category};
}

std::string PercentEncodePath(const std::string &bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') ||
            std::string_view("/-_.~").find(c) != std::string::npos) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

// Where an entry goes: the trash folder, and the top folder its Path= is relative to (empty
// for the home trash, whose Path= is absolute).
struct Trash::Place
{
    std::string trashFolder;
    std::string topFolder;
    std::string resolvedPath; // the entry's path with the links of its folders resolved
};

Trash::Trash() : m_homeTrash(dataHome() + "Trash/") {}

void Trash::setTestHooks(TrashTestHooks hooks)
{
    m_hooks = std::move(hooks);
}

std::error_code Trash::locate(const std::string &path, bool create, Place &place) const
{
    const std::string entryPath = WithoutTrailingSlashes(path);
    const std::string name = BaseName(entryPath);
    if (entryPath.empty() || entryPath[0] != '/' || !FileNames::IsValidName(name))
        return errorOf(std::errc::invalid_argument);
    struct stat entry;
    if (::lstat(entryPath.c_str(), &entry) != 0)
        return lastError();
    const std::string folder = resolvedFolder(ParentFolder(entryPath));
    if (folder.empty())
        return lastError();
    place.resolvedPath = folder + name;
    struct statvfs volume;
    if (::statvfs(folder.c_str(), &volume) == 0 && (volume.f_flag & ST_RDONLY))
        return errorOf(std::errc::read_only_file_system);

    if (!m_hooks.homeOnOtherDevice && entry.st_dev == deviceOf(m_homeTrash) &&
        onTheSameMount(folder, m_homeTrash)) {
        place.trashFolder = m_homeTrash;
        place.topFolder.clear();
        bool missing = false;
        for (const std::string &parent : missingFolders(ParentFolder(m_homeTrash)))
            if (std::error_code error = checkFolder(parent, create, false, missing))
                return error;
        return checkTrash(m_homeTrash, create, false, missing);
    }
    place.topFolder =
        m_hooks.topFolderOf ? m_hooks.topFolderOf(folder) : MountPointOf(folder, ReadMounts());
    if (place.topFolder.empty() || !place.resolvedPath.starts_with(place.topFolder))
        return errorOf(std::errc::no_such_device);
    return locateOnVolume(place.topFolder, create, place.trashFolder);
}

std::error_code Trash::locateOnVolume(const std::string &topFolder, bool create,
                                      std::string &trashFolder) const
{
    const std::string uid = std::to_string(::getuid());
    // The administrator's shared trash counts only as a real folder with the sticky bit, so no
    // user can swap or empty another's trash.
    const std::string shared = topFolder + ".Trash/";
    struct stat st;
    if (::lstat(WithoutTrailingSlashes(shared).c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
        (st.st_mode & S_ISVTX)) {
        trashFolder = shared + uid + "/";
        if (!checkTrash(trashFolder, create, true))
            return {};
    }
    trashFolder = topFolder + ".Trash-" + uid + "/";
    return checkTrash(trashFolder, create, true);
}

std::error_code Trash::CanTrash(const std::string &path) const
{
    Place place;
    return locate(path, false, place);
}

Trash::Outcome Trash::MoveToTrash(const std::string &path) const
{
    Place place;
    if (std::error_code error = locate(path, true, place))
        return {{}, error};
    const std::string entryPath = WithoutTrailingSlashes(path);
    const std::string recordedPath = place.topFolder.empty()
                                         ? place.resolvedPath
                                         : place.resolvedPath.substr(place.topFolder.size());
    const std::string info = "[Trash Info]\nPath=" + PercentEncodePath(recordedPath) +
                             "\nDeletionDate=" + localTimeNow() + "\n";
    for (int number = 1; number <= kMaxNumbers; ++number) {
        const std::string name = NumberedName(BaseName(entryPath), number, kInfoSuffix.size());
        TrashedFile file{entryPath, place.trashFolder + "files/" + name,
                         place.trashFolder + "info/" + name + std::string(kInfoSuffix)};
        // The .trashinfo claims the name: made only when no other has it.
        const int fd = ::open(file.infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return {{}, lastError()};
        }
        std::error_code error = writeAndClose(fd, info);
        if (!error)
            error = FileNames::RenameNoReplace(entryPath, file.trashedPath);
        if (!error) {
            // Taken after the move, which changes the entry's change time.
            if (const std::optional<TFileIdentity> identity = IdentityOf(file.trashedPath))
                file.identity = *identity;
            return {file, {}};
        }
        ::unlink(file.infoPath.c_str());
        // files/ can hold the name without its .trashinfo (left by another program).
        if (error != std::errc::file_exists)
            return {{}, error};
    }
    return {{}, errorOf(std::errc::file_exists)};
}

std::error_code Trash::Restore(const TrashedFile &file)
{
    struct stat st;
    if (::lstat(file.trashedPath.c_str(), &st) != 0)
        return lastError();
    if (!SameEntry(IdentityOf(st), file.identity, S_ISDIR(st.st_mode)))
        return NotTheEntryTrashed();
    if (std::error_code error = FileNames::RenameNoReplace(file.trashedPath, file.originalPath))
        return error;
    ::unlink(file.infoPath.c_str());
    return {};
}
