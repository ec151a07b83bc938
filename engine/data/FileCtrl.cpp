/*
 * Wraps one stdio stream together with its lower-cased path and open mode, and reports results as
 * 1 or 0. Reading and seeking need an open file that was not opened for writing. The three fields
 * change together in Open and Close.
 */
#include "engine/data/FileCtrl.h"

#include <cstring>
#include <string>

#include "platform/codepage.h"
#include "platform/diag.h"
#include "platform/files.h"

CFileCtrl::CFileCtrl() : m_szFileName{}, m_fp(nullptr), m_dwMode(0) {}

CFileCtrl::~CFileCtrl() { Close(); }

int CFileCtrl::SetArchive(const char*) { return 0; }

int CFileCtrl::GetFileName(char* pszBuffer, size_t nBufferSize) {
    const size_t len = std::strlen(m_szFileName);
    if (pszBuffer && nBufferSize > 0) {
        const size_t n = len < nBufferSize ? len : nBufferSize - 1;
        std::memcpy(pszBuffer, m_szFileName, n);
        pszBuffer[n] = '\0';
    }
    // The full length is returned even when the copy was cut, so a caller can size its buffer from
    // it; a closed file gives 1.
    return static_cast<int>(len + 1);
}

int CFileCtrl::Open(const char* pszName, uint32_t dwMode) {
    if (!pszName) return 0;
    std::string path = platform::ToLower(pszName);
    // A path may have at most 259 bytes, which leaves room for the terminator copied below.
    if (path.size() >= PATH_SIZE) return 0;
    if (dwMode == MODE_EXIST) return platform::FileExists(path.c_str()) ? 1 : 0;

    const char* how = dwMode == MODE_READ ? "rb" : dwMode == MODE_WRITE ? "wb" : nullptr;
    if (!how) return 0;
    FILE* fp = platform::fs::OpenFile(path, how);
    if (!fp) return 0;
    // Must come before the fields are set, because it clears them.
    Close();
    m_fp = fp;
    m_dwMode = dwMode;
    std::memcpy(m_szFileName, path.c_str(), path.size() + 1);
    return 1;
}

void CFileCtrl::Close() {
    if (m_fp) std::fclose(m_fp);
    m_fp = nullptr;
    m_dwMode = 0;
    m_szFileName[0] = '\0';
}

int CFileCtrl::Read(void* pBuffer, size_t nSize) {
    if (!m_fp || m_dwMode == MODE_WRITE) return 0;
    if (nSize == 0) return 1;
    if (!pBuffer) return 0;
    // A short read gives 0, but the bytes that were there have been copied and the position has
    // moved.
    return std::fread(pBuffer, 1, nSize, m_fp) == nSize ? 1 : 0;
}

int CFileCtrl::Seek(long nOffset, int nOrigin) {
    if (!m_fp || m_dwMode == MODE_WRITE) return 0;
    const int whence = nOrigin == 0 ? SEEK_SET : nOrigin == 1 ? SEEK_CUR : nOrigin == 2 ? SEEK_END : -1;
    if (whence < 0) return 0;
    return fseeko(m_fp, static_cast<off_t>(nOffset), whence) == 0 ? 1 : 0;
}
