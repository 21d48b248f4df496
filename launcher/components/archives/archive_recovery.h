// Where what a game changed goes when it cannot go back into its archive
// (the archive could not be written, changed meanwhile, or the run ended
// before writing back): a new folder named after the archive and the time,
// in "Recovered" inside the user's own folder under the temporary folder,
// holding the files under their paths in the archive, so that putting them
// back is copying them into the unpacked game or the archive. Beside each
// folder a short note of the same name with ".txt" says which archive the
// files belong to, when and why they were kept, for a user without the log.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace launcher {

// Moves `paths` (below `content`, the game's files in the unpack folder
// `unpack_folder`; "/" between parts) into a new folder "<archive name>
// <date> <time>" in "Recovered" beside the unpack folder, in the user's own
// folder; `why` is why they did not go back. Its host path; nullopt with the
// reason in *error when it cannot be made or none of the files could be moved
// (then no folder is left). When only some files cannot be moved (they stay
// where they were), the path with the reason in *error.
std::optional<std::string> KeepChanges(const std::string& unpack_folder, const std::string& archive,
                                       const std::string& content, const std::vector<std::string>& paths,
                                       const std::string& why, std::string* error);

}  // namespace launcher
