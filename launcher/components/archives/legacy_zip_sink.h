// A zip archive in the form the oldest unzip tools read: deflate only, sizes
// and checksums in the local headers (no data descriptors), no zip64, no extra
// fields, DOS attributes. Entries or archives beyond 4 GB, or more than 65535
// entries, are refused rather than written in another form.
#pragma once

#include <memory>

#include "launcher/components/archives/archive_sink.h"
#include "platform/file_stream.h"

namespace launcher {

// `out` is empty and outlives the sink.
std::unique_ptr<ArchiveSink> OpenLegacyZipSink(platform::OutputFile* out);

}  // namespace launcher
