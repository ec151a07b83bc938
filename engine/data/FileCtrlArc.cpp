/*
 * Loads the directory of one archive into memory and serves its entries by moving a single open
 * stream to their bytes. SetArchive has to succeed first: it drops the old binding, opens the
 * archive and fills the entry table and a parallel table of damage flags. Open then searches the
 * table and, for reading, sets the current index from which Seek, GetFileSize, GetEntryOffset and
 * GetFileName work. Stream and index are shared by all entries, so opening another entry ends work
 * on the previous one.
 */
#include "engine/data/FileCtrlArc.h"

#include <cstring>
#include <string>

#include "platform/codepage.h"
#include "platform/diag.h"

CFileCtrlArc::CFileCtrlArc() : m_dwFileCount(0), m_nCurrent(-1), m_szArcName{} {}

CFileCtrlArc::~CFileCtrlArc() = default;

void CFileCtrlArc::_Unbind() {
    Close();
    m_pFileInfo.reset();
    m_pBadEntry.reset();
    m_dwFileCount = 0;
    m_nCurrent = -1;
    m_szArcName[0] = '\0';
}

int CFileCtrlArc::SetArchive(const char* pszName) {
    if (!pszName) return 0;
    const size_t len = std::strlen(pszName);
    // Eight characters, ".arc" and the terminator make 13 bytes, the size of m_szArcName. Both
    // argument checks come before _Unbind, so a null or overlong name leaves an existing binding
    // in place.
    if (len > MAX_BASE_NAME) {
        platform::TraceLog("CFileCtrlArc::SetArchive", "設定されたアーカイブ名が長すぎます\n[%s]", pszName);
        return 0;
    }
    // Binding again starts from nothing, so a failure never leaves the old
    // directory paired with a new file.
    _Unbind();
    std::memcpy(m_szArcName, pszName, len);
    std::memcpy(m_szArcName + len, ".arc", 5);

    if (!platform::FileExists(m_szArcName)) {
        platform::TraceLog("CFileCtrlArc::SetArchive", "設定されたアーカイブは存在しません\n[%s]", m_szArcName);
        _Unbind();
        return 0;
    }
    if (!_LoadArcFileInfo()) {
        platform::TraceLog("CFileCtrlArc::SetArchive", "アーカイブ内のファイル情報の読み込みに失敗しました\n[%s]",
                           pszName);
        // Some failure paths of _LoadArcFileInfo return with the stream still open; this closes
        // it.
        _Unbind();
        return 0;
    }
    return 1;
}

int CFileCtrlArc::_LoadArcFileInfo() {
    // The qualified call opens the archive file itself; the unqualified Open would look for an
    // entry of that name.
    if (!CFileCtrl::Open(m_szArcName, MODE_READ)) {
        platform::TraceLog("CFileCtrlArc::_LoadArcFileInfo", "アーカイブのオープンに失敗しました\n[%s]", m_szArcName);
        return 0;
    }
    // The directory is checked against the file's real length before anything in
    // it is trusted.
    if (fseeko(m_fp, 0, SEEK_END) != 0) return 0;
    const off_t fileSize = ftello(m_fp);
    if (fileSize < 0 || fseeko(m_fp, 0, SEEK_SET) != 0) return 0;

    ARCHEADER header;
    if (!Read(&header.dwMagic, sizeof header.dwMagic) || header.dwMagic != ARC_MAGIC) {
        platform::TraceLog("CFileCtrlArc::_LoadArcFileInfo", "このファイルはアーカイブファイルではありません\n[%s]",
                           m_szArcName);
        Close();
        return 0;
    }
    if (!Read(&header.dwCount, sizeof header.dwCount)) return 0;
    // In 64 bits the product cannot wrap, even for the largest count. Three entries give 8 + 3 *
    // 32 = 104, so a file shorter than 104 bytes is refused before anything is allocated.
    const unsigned long long dirEnd = sizeof(ARCHEADER) + sizeof(ARCFILEINFO) * (unsigned long long)header.dwCount;
    if (dirEnd > static_cast<unsigned long long>(fileSize)) return 0;

    auto info = std::make_unique<ARCFILEINFO[]>(header.dwCount);
    if (!Read(info.get(), sizeof(ARCFILEINFO) * header.dwCount)) return 0;
    // One damaged entry (data past the file's end, a name without its terminator)
    // costs only that entry: it is never found, and the rest of the archive stays.
    auto bad = std::make_unique<bool[]>(header.dwCount);
    for (uint32_t i = 0; i < header.dwCount; ++i) {
        ARCFILEINFO& e = info[i];
        const bool named = std::memchr(e.szName, '\0', sizeof e.szName) != nullptr;
        const bool inside =
            static_cast<unsigned long long>(e.dwOffset) + e.dwSize <= static_cast<unsigned long long>(fileSize);
        // The 64-bit sum above keeps offset 0xFFFFFFF0 plus size 0x20 at 0x100000010 instead of
        // wrapping to 0x10. An entry that ends exactly at the file's end passes.
        bad[i] = !named || !inside;
        // Whoever lists the directory still gets a terminated name.
        e.szName[sizeof e.szName - 1] = '\0';
    }
    m_pFileInfo = std::move(info);
    m_pBadEntry = std::move(bad);
    m_dwFileCount = header.dwCount;
    m_nCurrent = -1;
    return 1;
}

// A miss clears the current entry even in MODE_EXIST, while MODE_WRITE returns before touching it.
int CFileCtrlArc::Open(const char* pszName, uint32_t dwMode) {
    if (dwMode == MODE_WRITE) return 0;
    int found = -1;
    if (pszName && m_pFileInfo && (dwMode == MODE_EXIST || dwMode == MODE_READ)) {
        const std::string name = platform::ToLower(pszName);
        for (uint32_t i = 0; i < m_dwFileCount; ++i) {
            if (name == m_pFileInfo[i].szName) {
                found = static_cast<int>(i);
                break;
            }
        }
    }
    if (found >= 0 && m_pBadEntry[found]) {
        platform::TraceLog("CFileCtrlArc::Open", "damaged archive entry\n[%s]", pszName);
        found = -1;
    }
    if (found < 0) {
        m_nCurrent = -1;
        return 0;
    }
    if (dwMode == MODE_EXIST) return 1;
    if (fseeko(m_fp, static_cast<off_t>(m_pFileInfo[found].dwOffset), SEEK_SET) != 0) {
        m_nCurrent = -1;
        return 0;
    }
    m_nCurrent = found;
    return 1;
}

int CFileCtrlArc::Seek(long nOffset, int nOrigin) {
    if (m_nCurrent < 0 || !m_fp) return 0;
    const ARCFILEINFO& e = m_pFileInfo[m_nCurrent];
    const long long start = e.dwOffset;
    const long long end = start + e.dwSize;
    // Any offset beyond 2^33 lands on an end anyway; bounding it keeps the sums exact.
    const long long limit = 1LL << 33;
    const long long offset = nOffset > limit ? limit : nOffset < -limit ? -limit : nOffset;
    long long pos;
    switch (nOrigin) {
    case 0: pos = start + offset; break;
    case 1: {
        const off_t here = ftello(m_fp);
        if (here < 0) return 0;
        // Read may have carried the stream past the entry; the bounds below bring the result back
        // inside.
        pos = static_cast<long long>(here) + offset;
        break;
    }
    // From the end, a positive offset moves backwards: for an entry at 1000 with size 200, offset
    // 50 gives 1200 - 50 = 1150.
    case 2: pos = end - offset; break;
    default: return 0;
    }
    // Never outside the entry, whichever way the offset points.
    if (pos > end) pos = end;
    if (pos < start) pos = start;
    return fseeko(m_fp, static_cast<off_t>(pos), SEEK_SET) == 0 ? 1 : 0;
}

long CFileCtrlArc::GetFileSize() const {
    return m_nCurrent < 0 ? -1 : static_cast<long>(m_pFileInfo[m_nCurrent].dwSize);
}

long CFileCtrlArc::GetEntryOffset() const {
    return m_nCurrent < 0 ? -1 : static_cast<long>(m_pFileInfo[m_nCurrent].dwOffset);
}

// A null or zero-sized buffer still returns 0 when an entry is current.
int CFileCtrlArc::GetFileName(char* pszBuffer, size_t nBufferSize) {
    if (m_nCurrent < 0) return -1;
    const char* name = m_pFileInfo[m_nCurrent].szName;
    if (pszBuffer && nBufferSize > 0) {
        const size_t len = std::strlen(name);
        const size_t n = len < nBufferSize ? len : nBufferSize - 1;
        std::memcpy(pszBuffer, name, n);
        pszBuffer[n] = '\0';
    }
    return 0;
}

const ARCFILEINFO* CFileCtrlArc::GetEntry(uint32_t dwIndex) const {
    // Damaged entries are returned too. The pointer is valid until the archive is bound again.
    return m_pFileInfo && dwIndex < m_dwFileCount ? &m_pFileInfo[dwIndex] : nullptr;
}
