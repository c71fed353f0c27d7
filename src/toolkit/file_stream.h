// A stream over a file of the file port, for the decoders.
#pragma once

#include "toolkit/file_port.h"
#include "toolkit/graphics/stream.h"

class CFileStream final : public gfx::Stream {
public:
    explicit CFileStream(const char* name) : file{OpenPortFileForRead(name)} {}
    ~CFileStream() override { ClosePortFile(file); }
    CFileStream(const CFileStream&) = delete;
    CFileStream& operator=(const CFileStream&) = delete;

    bool IsOpen() const { return file != nullptr; }
    size_t Read(void* buffer, size_t length) override { return ReadPortFile(file, buffer, length); }
    bool Rewind() override { return file && !EFI_ERROR(SeekPortFile(file, 0, 0)); }
    size_t Length() const override { return PortFileSize(file); }

private:
    PORT_FILE* file;
};
