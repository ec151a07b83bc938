// Read access to one archive file ("<base>.arc"): a directory of named entries.
// The reader keeps the archive open while it lives; an entry made current by Open
// is then read with Read and moved in with Seek.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/data/FileCtrl.h"

#pragma pack(push, 1)
struct ARCHEADER {
    uint32_t dwMagic;  // 'D' 'A' 'F' 0x1A
    uint32_t dwCount;  // number of directory entries
};
struct ARCFILEINFO {
    uint32_t dwOffset;  // from the start of the archive file
    uint32_t dwSize;
    char szName[24];    // NUL-terminated, lower case
};
#pragma pack(pop)
static_assert(sizeof(ARCHEADER) == 8);
static_assert(offsetof(ARCHEADER, dwMagic) == 0 && offsetof(ARCHEADER, dwCount) == 4);
static_assert(sizeof(ARCFILEINFO) == 32);
static_assert(offsetof(ARCFILEINFO, dwOffset) == 0 && offsetof(ARCFILEINFO, dwSize) == 4 &&
              offsetof(ARCFILEINFO, szName) == 8);

class CFileCtrlArc : public CFileCtrl {
public:
    static constexpr uint32_t ARC_MAGIC = 0x1A464144u;
    static constexpr size_t MAX_BASE_NAME = 8;   // characters of the base name
    static constexpr size_t MAX_ENTRY_NAME = 23; // characters of an entry name

    CFileCtrlArc();
    ~CFileCtrlArc() override;

    // Binds the reader to "<name>.arc" in the current directory and loads its
    // directory. 1 on success; on failure 0 and the reader is left unbound.
    int SetArchive(const char* pszName) override;

    // Finds an entry by name (lower-cased; the first match wins, and a damaged first
    // match is not found). MODE_EXIST only
    // tests (the current entry stays); MODE_READ makes it current and positions the
    // stream at its first byte; MODE_WRITE is refused. 1 found, 0 not.
    int Open(const char* pszName, uint32_t dwMode);
    // Reads from the stream's current position (not limited to the entry).
    using CFileCtrl::Read;
    // Moves inside the current entry (origin 0 start, 1 current, 2 end; the result
    // is kept between the entry's first byte and its end). 1 on success.
    int Seek(long nOffset, int nOrigin);
    // The current entry's size, or -1 without one.
    long GetFileSize() const;
    // Copies the current entry's name (cut to fit, terminated) and returns 0, or -1
    // without a current entry.
    int GetFileName(char* pszBuffer, size_t nBufferSize) override;
    using CFileCtrl::GetFileName;

    // Helpers beyond the reader's own operations.
    bool IsBound() const { return m_pFileInfo != nullptr; }
    const char* GetArchiveName() const { return m_szArcName; }  // "<base>.arc" or ""
    uint32_t GetEntryCount() const { return m_dwFileCount; }
    const ARCFILEINFO* GetEntry(uint32_t dwIndex) const;
    int GetCurrentIndex() const { return m_nCurrent; }
    // Stream position of the current entry's first byte, or -1 without one.
    long GetEntryOffset() const;

private:
    int _LoadArcFileInfo();
    void _Unbind();

    uint32_t m_dwFileCount;
    std::unique_ptr<ARCFILEINFO[]> m_pFileInfo;
    std::unique_ptr<bool[]> m_pBadEntry;  // per entry: damaged, never opened
    int32_t m_nCurrent;  // -1 when none
    char m_szArcName[13];
};
