// libarchive, loaded the first time a game file looks like an archive.
// Linking it would load it and the dozen libraries it needs (XML, ICU,
// compressors, crypto) at every start, several milliseconds of each launch,
// although most games are not archives. Where it is linked statically
// (LIBARCHIVE_STATIC, the Windows build) the table holds its own functions.
#pragma once

#include <archive.h>
#include <archive_entry.h>
#ifdef _WIN32
// archive_entry.h includes windows.h: its macros must not rename our names.
#include "platform/windows_api.h"
#endif

#include <string>

namespace launcher {

// The one list behind both the table and its filling: LibarchiveApi expands it into members, and
// Load() expands it again to bind or look up each one. To call another libarchive function, add
// its line here, with a backslash on every line but the last. The spelling must be the library's
// own, since it serves as the declared function, the member's name and, through #name, the symbol
// looked up. No entry is optional: a loaded library that lacks a single one makes Libarchive()
// return nullptr, so adding a function that only newer releases have makes the whole table
// unavailable with an older one.
#define LAUNCHER_LIBARCHIVE_FUNCTIONS(X)                                                                      \
  X(archive_errno)                                                                                            \
  X(archive_error_string)                                                                                     \
  X(archive_format)                                                                                           \
  X(archive_read_new)                                                                                         \
  X(archive_read_free)                                                                                        \
  X(archive_read_support_format_zip)                                                                          \
  X(archive_read_support_format_7zip)                                                                         \
  X(archive_read_support_format_lha)                                                                          \
  X(archive_read_support_format_rar)                                                                          \
  X(archive_read_support_format_rar5)                                                                         \
  X(archive_read_set_format_option)                                                                           \
  X(archive_read_open_filename)                                                                               \
  X(archive_read_open_filename_w)                                                                             \
  X(archive_read_next_header)                                                                                 \
  X(archive_read_data)                                                                                        \
  X(archive_write_new)                                                                                        \
  X(archive_write_free)                                                                                       \
  X(archive_write_set_format_7zip)                                                                            \
  X(archive_write_set_bytes_per_block)                                                                        \
  X(archive_write_open)                                                                                       \
  X(archive_write_header)                                                                                     \
  X(archive_write_data)                                                                                       \
  X(archive_write_finish_entry)                                                                               \
  X(archive_write_close)                                                                                      \
  X(archive_entry_new)                                                                                        \
  X(archive_entry_free)                                                                                       \
  X(archive_entry_pathname)                                                                                   \
  X(archive_entry_pathname_w)                                                                                 \
  X(archive_entry_hardlink)                                                                                   \
  X(archive_entry_filetype)                                                                                   \
  X(archive_entry_size_is_set)                                                                                \
  X(archive_entry_size)                                                                                       \
  X(archive_entry_mtime_is_set)                                                                               \
  X(archive_entry_mtime)                                                                                      \
  X(archive_entry_perm)                                                                                       \
  X(archive_entry_is_encrypted)                                                                               \
  X(archive_entry_set_pathname)                                                                               \
  X(archive_entry_copy_pathname_w)                                                                            \
  X(archive_entry_set_filetype)                                                                               \
  X(archive_entry_set_perm)                                                                                   \
  X(archive_entry_set_size)                                                                                   \
  X(archive_entry_set_mtime)                                                                                  \
  X(archive_entry_update_pathname_utf8)

// The functions the launcher uses, under their own names.
struct LibarchiveApi {
// Each member takes its type from the header's own declaration, so a call through the table is
// checked like a direct one: archive_errno becomes a pointer of type int (*)(struct archive*)
// named archive_errno. The leading :: is needed because the member has the function's name;
// without it the name would mean the global function first and the member afterwards, which a
// class may not do. The operand of decltype is not evaluated, so declaring the table refers to no
// libarchive symbol, and the build that loads the library at run time needs nothing to link
// against.
#define LAUNCHER_LIBARCHIVE_MEMBER(name) decltype(&::name) name = nullptr;
  // No semicolon follows because the macro brings its own. The members start null and stay so when
  // the library cannot be opened; when only some symbols are missing, the rest are filled. Neither
  // table reaches a caller, since Libarchive() returns it only while the error is empty, so code
  // holding the pointer may call members without testing them. The first missing name is the one
  // reported: without archive_read_support_format_rar5 the reason is "the archive library has no
  // archive_read_support_format_rar5". A failure is kept as well, so later calls repeat it instead
  // of trying again.
  LAUNCHER_LIBARCHIVE_FUNCTIONS(LAUNCHER_LIBARCHIVE_MEMBER)
#undef LAUNCHER_LIBARCHIVE_MEMBER
};

// Loaded once and kept; nullptr with the reason in *error when the library
// or one of its functions cannot be found.
const LibarchiveApi* Libarchive(std::string* error);

}  // namespace launcher
