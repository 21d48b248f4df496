// A 7z archive written by libarchive, into a file
// the caller opened.
#pragma once

#include <memory>

#include "launcher/components/archives/archive_reader.h"
#include "launcher/components/archives/archive_sink.h"
#include "platform/file_stream.h"

namespace launcher {

// nullptr with the reason in *error for a format libarchive cannot write.
// `out` outlives the sink.
std::unique_ptr<ArchiveSink> OpenLibarchiveSink(ArchiveFormat format, platform::OutputFile* out, std::string* error);

}  // namespace launcher
