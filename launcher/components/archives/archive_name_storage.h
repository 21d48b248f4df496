// Entry names as the bytes archives keep them. A zip keeps any bytes, with a
// flag saying whether they are UTF-8; a 7z keeps UTF-16, so only UTF-8 names
// go in. A name must also unpack to the same path again, or the file would
// come back elsewhere (or not at all) on the next run.
#pragma once

#include <string>
#include <string_view>

#include "launcher/components/archives/archive_reader.h"

namespace launcher {

// Whether a file the emulator added, `relative_path` below the unpacked
// folder ("/" between parts, as FindChanges lists it), can be written back
// into an archive of `format` (as a plain zip when `legacy`). RewriteArchive
// refuses to write anything when handed an added file this says no to.
bool CanStoreAddedName(ArchiveFormat format, bool legacy, const std::string& relative_path);

// Whether a zip entry named so is flagged UTF-8 when no stored flag says
// otherwise: when the name is UTF-8 beyond plain ASCII.
bool ZipNameIsUtf8(std::string_view name);

// The name for messages and boxes: control characters and bytes that are not
// UTF-8 appear as \xNN.
std::string PrintableName(std::string_view name);
// The same in double quotes.
std::string QuotedName(std::string_view name);

}  // namespace launcher
