#include "core/document/DocumentCore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/document/MappedFile.h"
#include "core/writer/DbcWriter.h"
#include "core/writer/KeepLayout.h"

namespace kestrel {

namespace {

std::string ErrnoText(int error) {
    return std::strerror(error);
}

// Closes a file descriptor when it goes out of scope.
class CFileDescriptor {
  public:
    explicit CFileDescriptor(int fd) : m_fd(fd) {}
    ~CFileDescriptor() { Close(); }
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;
    int Get() const { return m_fd; }
    // Returns the errno of a failed close, 0 on success.
    int Close() {
        if (m_fd < 0) return 0;
        const int result = ::close(m_fd);
        m_fd = -1;
        return result == 0 ? 0 : errno;
    }

  private:
    int m_fd;
};

// Writes every byte, going on after short writes and interruptions; returns
// the errno of a failure, 0 on success.
int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

// The file a save replaces: the target of a symbolic link, so that saving
// through a link updates the file it points to instead of replacing the link.
std::filesystem::path SaveTarget(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path given(path);
    if (!std::filesystem::is_symlink(given, ec)) return given;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(given, ec);
    return ec ? given : resolved;
}

}  // namespace

int OpenRegularFile(const std::string& path, std::string* error) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (error) *error = "Cannot open " + path + ": " + ErrnoText(errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int statError = errno;
        ::close(fd);
        if (error) *error = "Cannot open " + path + ": " + ErrnoText(statError);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        if (error) {
            *error = "Cannot open " + path + ": " +
                     (S_ISDIR(info.st_mode) ? "it is a folder, not a regular file"
                                            : "not a regular file");
        }
        return -1;
    }
    // Reads of a regular file never block; clear the flag all the same.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool ReadFileBytes(const std::string& path, std::string& bytes, std::string* error) {
    bytes.clear();
    const int raw = OpenRegularFile(path, error);
    if (raw < 0) return false;
    CFileDescriptor fd(raw);
    struct stat info {};
    if (::fstat(fd.Get(), &info) == 0 && info.st_size > 0) {
        bytes.reserve(static_cast<size_t>(info.st_size));
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (error) *error = "Cannot read " + path + ": " + ErrnoText(errno);
            bytes.clear();
            return false;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

EOpenResult OpenDatabaseBytes(std::string_view bytes, CDBCFileOperate& db, IMessageSink& sink,
                              IReadProgress* progress, const CReadOptions& options) {
    const int loaded = options.m_bTolerant ? db.LoadTolerant(bytes, sink, progress)
                                           : db.Load(bytes, sink, progress);
    if (loaded != 1) {
        // What the reader built up to the failing line is no database to save.
        db.m_bHasNodes = 0;
        return EOpenResult::kRefused;
    }
    db.m_bHasNodes = 1;
    CheckMessageLayouts(db, sink);
    AssignElementKeys(db);
    return EOpenResult::kOpened;
}

EOpenResult OpenDatabase(const std::string& path, CDBCFileOperate& db, IMessageSink& sink,
                         std::string* ioError, const CReadOptions& options) {
    if (options.m_pKeepLayout != nullptr) {
        // The bytes stay in memory for the save, so they are read whole.
        CKeptLayout& layout = *options.m_pKeepLayout;
        layout.Reset();
        std::string bytes;
        if (!ReadFileBytes(path, bytes, ioError)) {
            db.Clear();
            db.m_bHasNodes = 0;
            return EOpenResult::kIoError;
        }
        const EOpenResult result = OpenDatabaseBytes(bytes, db, sink, nullptr, options);
        if (result == EOpenResult::kOpened && options.m_bLayoutTextNow)
            layout.SetOriginal(std::move(bytes), options.m_bTolerant, db);
        else if (result == EOpenResult::kOpened)
            layout.SetOriginal(std::move(bytes), options.m_bTolerant);
        return result;
    }
    CMappedFile file;
    if (!file.Open(path, ioError)) {
        db.Clear();
        db.m_bHasNodes = 0;
        return EOpenResult::kIoError;
    }
    // Pages already read are dropped, so a large file and the database built
    // from it are not held in memory together.
    struct CRelease final : IReadProgress {
        explicit CRelease(CMappedFile& f) : mapped(f) {}
        void Consumed(size_t offset) override { mapped.Release(offset); }
        CMappedFile& mapped;
    } release(file);
    return OpenDatabaseBytes(file.Bytes(), db, sink, &release, options);
}

std::string OverlapDetails(const CMSGData& message) {
    std::string details = "Overlapping signals of " + message.m_szName + ":";
    const char* separator = " ";
    for (const auto& signal : message.m_arrSignals) {
        if (signal->m_bOverlapped != 0) {
            details += separator;
            details += signal->m_szName;
            separator = ", ";
        }
    }
    return details;
}

void CheckMessageLayouts(CDBCFileOperate& db, IMessageSink& sink) {
    sink.BeginGroup();
    for (const auto& node : db.m_arrNodes) {
        for (const auto& message : node->m_arrMessages) {
            message->SortSignals();
            if (message->MarkOverlaps()) {
                sink.ShowMessageWithDetails("Message   " + message->m_szName + " is Overlaped",
                                            OverlapDetails(*message));
            }
        }
    }
    sink.EndGroup();
}

void AssignElementKeys(CDBCFileOperate& db) {
    const int maxMessages = db.CountMaxMessages();
    db.m_keyLayout =
        CDBCFileOperate::ComputeKeyLayout(static_cast<int>(db.m_arrNodes.size()), maxMessages);
    db.AssignKeys();
}

ESaveResult SaveDatabase(const CDBCFileOperate& db, const std::string& path, std::string* error,
                         CKeptLayout* layout) {
    if (db.m_bHasNodes == 0) {
        if (error) *error = "The database has no nodes; nothing was saved.";
        return ESaveResult::kNothingToSave;
    }
    // The model's text is already in the file's code page, byte for byte, so
    // the built text is written as it stands.
    std::string text;
    if (layout != nullptr && layout->HasOriginal()) {
        text = layout->BuildText(db);
    } else {
        BuildDbcText(db, text);
    }

    const std::filesystem::path target = SaveTarget(path);
    auto fail = [&](const std::string& what, int errorNumber) {
        if (error) *error = "Cannot save " + path + ": " + what + ErrnoText(errorNumber);
        return ESaveResult::kWriteFailed;
    };

    // A new file beside the target, renamed over it once every byte is on disk.
    // It is created with the permissions of any new file and then given those
    // of the file it replaces.
    std::string tempName;
    int raw = -1;
    for (unsigned attempt = 0; raw < 0 && attempt < 100; ++attempt) {
        tempName =
            target.string() + ".save-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        raw = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (raw < 0 && errno != EEXIST) break;
    }
    if (raw < 0) return fail("cannot create a file in its folder: ", errno);
    CFileDescriptor fd(raw);
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        ::fchmod(fd.Get(), info.st_mode & 07777);
    }

    int result = WriteAll(fd.Get(), text);
    if (result == 0 && ::fsync(fd.Get()) != 0) result = errno;
    if (result == 0) result = fd.Close();
    if (result != 0) {
        ::unlink(tempName.c_str());
        return fail("", result);
    }
    if (::rename(tempName.c_str(), target.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(tempName.c_str());
        return fail("", renameError);
    }
    if (layout != nullptr && layout->HasOriginal()) layout->Saved(std::move(text));
    return ESaveResult::kSaved;
}

}  // namespace kestrel
