/*
 * Opens a file for one front-to-back read. A regular file with a nonzero size is mapped read-only
 * and private; any other readable file is copied into m_copy. Bytes views whichever one holds the
 * data, and Release hands back the mapped pages the reader has already passed.
 */
#include "core/document/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/document/DocumentCore.h"

namespace kestrel {

CMappedFile::~CMappedFile() {
    if (m_pMap) munmap(m_pMap, m_nMapSize);
}

bool CMappedFile::Open(const std::string& path, std::string* error) {
    const int fd = OpenRegularFile(path, error);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        void* map = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            ::close(fd);
            m_pMap = map;
            m_nMapSize = static_cast<size_t>(info.st_size);
            madvise(m_pMap, m_nMapSize, MADV_SEQUENTIAL);
            m_bytes = std::string_view(static_cast<const char*>(m_pMap), m_nMapSize);
            return true;
        }
    }
    ::close(fd);
    // Empty or unmappable files (those of /proc say they are empty): read them
    // the ordinary way.
    if (!ReadFileBytes(path, m_copy, error)) return false;
    m_bytes = m_copy;
    return true;
}

void CMappedFile::Release(size_t offset) {
    if (!m_pMap) return;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Rounds down to a page boundary: with 4096-byte pages, offset 10000 releases up to 8192.
    // m_nReleased only grows, so a page is advised away once.
    const size_t end = offset / page * page;
    if (end <= m_nReleased) return;
    madvise(static_cast<char*>(m_pMap) + m_nReleased, end - m_nReleased, MADV_DONTNEED);
    m_nReleased = end;
}

}  // namespace kestrel
