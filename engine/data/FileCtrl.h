// A C stdio file with a remembered path; the base of the archive reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

class CFileCtrl {
public:
    // Open modes.
    static constexpr uint32_t MODE_EXIST = 0;           // existence test only
    static constexpr uint32_t MODE_READ = 0x80000000u;  // "rb"
    static constexpr uint32_t MODE_WRITE = 0x40000000u; // "wb"

    static constexpr size_t PATH_SIZE = 260;

    CFileCtrl();
    virtual ~CFileCtrl();
    CFileCtrl(const CFileCtrl&) = delete;
    CFileCtrl& operator=(const CFileCtrl&) = delete;

    // Binds an archive; plain files have none (0).
    virtual int SetArchive(const char* pszName);
    // Copies the lower-cased path into the buffer (cut to fit, always terminated) and
    // returns the path's length + 1.
    virtual int GetFileName(char* pszBuffer, size_t nBufferSize);
    template <size_t N>
    int GetFileName(char (&szBuffer)[N]) { return GetFileName(szBuffer, N); }

    // Lower-cases the name; MODE_READ / MODE_WRITE open it (closing the previous file
    // only once the new one is open), MODE_EXIST reports whether it exists. 1 or 0.
    int Open(const char* pszName, uint32_t dwMode);
    void Close();
    // 1 when all nSize bytes were read from the current position, else 0.
    int Read(void* pBuffer, size_t nSize);
    // stdio seek (origin 0 start, 1 current, 2 end); 1 on success.
    int Seek(long nOffset, int nOrigin);

    // The open stream (null when closed), for libraries that read a FILE* themselves.
    FILE* GetStream() const { return m_fp; }
    uint32_t GetMode() const { return m_dwMode; }

protected:
    char m_szFileName[PATH_SIZE];  // lower case, empty when closed
    FILE* m_fp;
    uint32_t m_dwMode;             // MODE_READ, MODE_WRITE or 0 when closed
};
