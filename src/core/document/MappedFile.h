#pragma once
// A file mapped into memory for one front-to-back read. Pages already read can
// be dropped, so reading a large file does not hold the whole file and the
// database built from it at the same time.

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrel {

class CMappedFile {
  public:
    CMappedFile() = default;
    ~CMappedFile();
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    // Maps a regular file (or reads it whole when it cannot be mapped); any
    // other kind of file (a folder, a FIFO, a device) is refused.
    // Returns false and sets *error (a sentence for the user) on failure.
    bool Open(const std::string& path, std::string* error);
    std::string_view Bytes() const { return m_bytes; }
    // Drops from memory the pages that lie wholly before offset; reading them
    // again still works.
    void Release(size_t offset);

  private:
    void* m_pMap = nullptr;
    size_t m_nMapSize = 0;
    size_t m_nReleased = 0;
    std::string m_copy;  // used when the file cannot be mapped
    std::string_view m_bytes;
};

}  // namespace kestrel
